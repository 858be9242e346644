#include "driver/overwrite_confirmation.h"

#include <cstdio>

namespace orvcat {
namespace {

constexpr int kAnswerStorage = 2;

}  // namespace

ConsoleOverwriteGuard::ConsoleOverwriteGuard(Console& console, CatalogFiles& files)
    : console_(console), files_(files) {}

Overwrite ConsoleOverwriteGuard::ConfirmOverwrite(const char* catalog_name) {
  // Any directory entry counts, a dangling link or an unreadable file included: such a
  // catalog is asked about rather than destroyed unasked.
  if (!files_.Exists(catalog_name)) return Overwrite::kNothingThere;

  PlaceCursor(console_, 4, 25);
  char question[64];
  std::snprintf(question, sizeof question, "\nFile %s already exists", catalog_name);
  PrintText(console_, question);
  PrintText(console_, "\nNamed file will be DESTROYED if you answer Y");
  PrintText(console_, "\nDo you wish to continue? Y/N");

  PlaceCursor(console_, 7, 30);
  WriteText(console_, 7, 30, " ", 0, 7);
  PlaceCursor(console_, 7, 30);
  SetTextAttribute(console_, console_.current, kAttrReverse);
  char answer[kAnswerStorage];
  ReadField(console_, answer, kAnswerStorage);
  SetTextAttribute(console_, console_.current, kAttrGrey);

  if ((answer[0] == 'Y' || answer[0] == 'y') && answer[1] == '\0') {
    PrintText(console_, "\n ");
    PlaceCursor(console_, 4, 25);
    // Each line blanks columns 0 to 43 of one row: the question, the answer and the line
    // printed after it.
    constexpr char kBlankLine[] = "\n                                            ";
    for (int i = 0; i < 4; ++i) PrintText(console_, kBlankLine);
    PrintText(console_, "\n   Processing continues.                    ");
    return Overwrite::kReplace;
  }
  PrintText(console_, "\nProgram cancelled");
  return Overwrite::kKeep;
}

}  // namespace orvcat
