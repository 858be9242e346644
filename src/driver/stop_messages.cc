#include "driver/stop_messages.h"

#include <cstdio>

namespace orvcat {
namespace {

constexpr char kTerminated[] = "\n Program terminated abnormally because of error";

void PrintLimit(Console& console, const char* first) {
  PrintText(console, first);
  PrintText(console, kTerminated);
}

}  // namespace

void PrintStopMessage(Console& console, const RunOutcome& outcome, const char* typed_name) {
  char text[128];
  switch (outcome.stop) {
    case RunStop::kCompleted:
    case RunStop::kCancelled:
      return;
    case RunStop::kCantOpenOutput:
      PrintText(console, "\nCan't open output file.");
      return;
    case RunStop::kCantOpenText:
      std::snprintf(text, sizeof text, "\nCant open file '%s'\n", typed_name);
      PrintText(console, text);
      return;
    case RunStop::kCantReadText:
      std::snprintf(text, sizeof text, "\nCan't read file '%s'\n", typed_name);
      PrintText(console, text);
      return;
    case RunStop::kGroupLimit:
      PrintLimit(console, "\n Exceeded max. number (89) of items for one main menu");
      return;
    case RunStop::kNLimit:
      PrintLimit(console, "\n Max. number (99) N type menu items exceeded");
      return;
    case RunStop::kTopLimitAtT:
      std::snprintf(text, sizeof text, "\n Too many top menu items (T + A > 6). %d, %d",
                    static_cast<int>(outcome.aCount), static_cast<int>(outcome.tCount));
      PrintLimit(console, text);
      return;
    case RunStop::kAcLimit:
      PrintLimit(console, "\n Too many top menu items (A + C > 19).");
      return;
    case RunStop::kTopLimitAtA:
      std::snprintf(text, sizeof text, "\n Too many top menu items (T + A > 6)2. %d, %d",
                    static_cast<int>(outcome.aCount), static_cast<int>(outcome.tCount));
      PrintText(console, text);
      PrintText(console, "\n Program terminated abnormally because of error.");
      return;
    case RunStop::kMenuLimit:
      PrintLimit(console, "\n Max. number of main menu items exceeded (398).");
      PrintText(console, outcome.menuName);
      return;
    case RunStop::kCsaFull:
      PrintLimit(console, "\n Max. number of C, S and A items exceeded (400).");
      return;
    case RunStop::kTextTooLarge:
      PrintLimit(console, "\n Text file too large for a catalog (over 2147483647 bytes).");
      return;
    case RunStop::kCantWriteOutput:
      PrintText(console, "\nCan't write output file.");
      return;
  }
}

}  // namespace orvcat
