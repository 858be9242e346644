// The MESSAGES section of orvcat(1) against what the program prints: the texts of each
// entry, placeholders filled in, are byte for byte what a run that ends that way writes.

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "console/console.h"
#include "driver/stop_messages.h"
#include "run/catalog_run.h"
#include "support/man_page.h"
#include "support/run_binary.h"
#include "support/scripted_backend.h"

namespace orvcat::testing {
namespace {

std::string Replaced(std::string text, const std::string& from, const std::string& to) {
  for (size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size())) {
    text.replace(at, from.size(), to);
  }
  return text;
}

// A message as the page writes it, with "\n" read as a line feed.
std::string Printable(const std::string& shown) {
  return Replaced(shown, "\\n", "\n");
}

// The MESSAGES section of the page: the texts of each entry's tags (its .TP line and the
// .TQ lines that follow), and the text that follows every limit message.
struct MessagesSection {
  std::vector<std::vector<std::string>> rows;
  std::string terminated;

  // The texts of the row whose first text begins with `start`, joined, with NAME and the
  // counts A, T filled in; "<no row>" when there is none.
  std::string Row(const std::string& start, const std::string& name = "") const {
    for (const std::vector<std::string>& row : rows) {
      if (row[0].rfind(start, 0) != 0) continue;
      std::string joined;
      for (const std::string& text : row) joined += text;
      return Replaced(Replaced(joined, "NAME", name), "A, T", "1, 6");
    }
    return "<no row>";
  }
};

MessagesSection ReadMessagesSection() {
  const std::vector<std::string> lines = ManSection(ManPageSource("orvcat"), "MESSAGES");
  MessagesSection section;
  for (size_t i = 0; i < lines.size(); ++i) {
    const bool new_row = lines[i] == ".TP";
    if ((new_row || (lines[i] == ".TQ" && !section.rows.empty())) && i + 1 < lines.size()) {
      if (new_row) section.rows.emplace_back();
      section.rows.back().push_back(Printable(MacroText(lines[++i])));
    } else if (!section.rows.empty() && lines[i].rfind(".B ", 0) == 0) {
      const std::string text = Printable(MacroText(lines[i]));
      if (text.rfind("\n Program terminated", 0) == 0) section.terminated = text;
    }
  }
  return section;
}

class ManPageMessages : public ::testing::Test {
 protected:
  // What the program prints for a run that stopped as outcome says, the typed name NAME.TXT.
  static std::string Printed(RunStop stop) {
    ScriptedBackend backend;
    Console console;
    OpenConsole(console, backend);
    RunOutcome outcome{};
    outcome.stop = stop;
    outcome.aCount = 1;
    outcome.tCount = 6;
    std::snprintf(outcome.menuName, sizeof outcome.menuName, "M038");
    std::snprintf(outcome.catalogName, sizeof outcome.catalogName, "NAME.cat");
    PrintStopMessage(console, outcome, "NAME.TXT");
    return backend.printed;
  }

  const MessagesSection page_ = ReadMessagesSection();
};

TEST_F(ManPageMessages, TheTableHoldsEveryMessageAndNoOther) {
  // The question, its two answers, the twelve stops and what follows a catalog not emptied.
  EXPECT_EQ(page_.rows.size(), 16u);
  EXPECT_EQ(page_.terminated, "\n Program terminated abnormally because of error");
}

struct StopRow {
  RunStop stop;
  const char* start;  // how its row's first text begins
  bool limit;         // the second text of a limit follows
  const char* tail;   // and then these bytes
};

TEST_F(ManPageMessages, EachStopPrintsItsRowExactly) {
  const std::vector<StopRow> stops = {
      {RunStop::kCantOpenOutput, "\nCan't open output", false, ""},
      {RunStop::kCantOpenText, "\nCant open file", false, ""},
      {RunStop::kCantReadText, "\nCan't read file", false, ""},
      {RunStop::kGroupLimit, "\n Exceeded max. number (89)", true, ""},
      {RunStop::kNLimit, "\n Max. number (99)", true, ""},
      {RunStop::kTopLimitAtT, "\n Too many top menu items (T + A > 6). ", true, ""},
      {RunStop::kTopLimitAtA, "\n Too many top menu items (T + A > 6)2.", true, "."},
      {RunStop::kAcLimit, "\n Too many top menu items (A + C > 19)", true, ""},
      {RunStop::kMenuLimit, "\n Max. number of main menu", true, "M038"},
      {RunStop::kCsaFull, "\n Max. number of C, S and A", true, ""},
      {RunStop::kTextTooLarge, "\n Text file too large", true, ""},
      {RunStop::kCantWriteOutput, "\nCan't write output", false, ""},
  };
  for (const StopRow& row : stops) {
    const std::string expected =
        page_.Row(row.start, "NAME.TXT") + (row.limit ? page_.terminated : "") + row.tail;
    EXPECT_EQ(expected, Printed(row.stop)) << row.start;
  }
  // A catalog that could be neither emptied nor removed: the write error, then its name.
  EXPECT_EQ(page_.Row("\nCan't write output") + page_.Row("\nthe catalog could not", "NAME.cat"),
            Printed(RunStop::kCantEmptyOutput));
}

// The overwrite question and its answers, as the program asks them without a terminal.
TEST_F(ManPageMessages, TheQuestionAndItsAnswersPrintTheirRowsExactly) {
  TempDir dir;
  WriteFileBytes(dir.File("T.TXT"), "|T|Start|\r\n");
  WriteFileBytes(dir.File("T.cat"), "");
  const std::string question = page_.Row("\nFile NAME.cat", "T");
  const BinaryRun no = RunBinary(ORVCAT_BINARY, dir.path(), "T.TXT\rn\r");
  EXPECT_EQ(no.out, question + page_.Row("\nProgram cancelled"));
  EXPECT_EQ(no.status, 1);
  // Before "Processing continues." the question and the answer are blanked with blanks.
  std::string blanking = "\n ";
  for (int i = 0; i < 4; ++i) blanking += "\n" + std::string(44, ' ');
  const BinaryRun yes = RunBinary(ORVCAT_BINARY, dir.path(), "T.TXT\ry\r");
  EXPECT_EQ(yes.out, question + blanking + page_.Row("\n   Processing continues."));
  EXPECT_EQ(yes.status, 0);
}

}  // namespace
}  // namespace orvcat::testing
