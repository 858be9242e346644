// The Messages table of README.md against what the program prints: the texts of each row,
// placeholders filled in, are byte for byte what a run that ends that way writes.

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "console/console.h"
#include "driver/stop_messages.h"
#include "run/catalog_run.h"
#include "support/run_binary.h"
#include "support/scripted_backend.h"

namespace orvcat::testing {
namespace {

// The code spans of a piece of markdown, with `\n` read as a line feed.
std::vector<std::string> CodeSpans(const std::string& markdown) {
  std::vector<std::string> spans;
  for (size_t open = markdown.find('`'); open != std::string::npos;) {
    const size_t close = markdown.find('`', open + 1);
    if (close == std::string::npos) break;
    std::string span = markdown.substr(open + 1, close - open - 1);
    for (size_t at = span.find("\\n"); at != std::string::npos; at = span.find("\\n", at + 1)) {
      span.replace(at, 2, "\n");
    }
    spans.push_back(span);
    open = markdown.find('`', close + 1);
  }
  return spans;
}

std::string Replaced(std::string text, const std::string& from, const std::string& to) {
  for (size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size())) {
    text.replace(at, from.size(), to);
  }
  return text;
}

// The Messages section of the README: each table row's first cell as its code spans, and the
// text that follows every limit message.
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
  std::ifstream in(std::string(ORVCAT_SOURCE_DIR) + "/README.md");
  std::stringstream whole;
  whole << in.rdbuf();
  const std::string readme = whole.str();
  const size_t start = readme.find("\n### Messages\n");
  const size_t end = readme.find("\n### ", start + 1);
  MessagesSection section;
  if (start == std::string::npos) return section;
  std::istringstream lines(readme.substr(start, end - start));
  std::string line;
  std::string after_table;
  while (std::getline(lines, line)) {
    if (line.rfind("| `", 0) == 0) {
      // The first cell ends at the first cell border after a code span.
      section.rows.push_back(CodeSpans(line.substr(0, line.find("` |") + 1)));
    } else if (!section.rows.empty()) {
      after_table += line + " ";
    }
  }
  for (const std::string& text : CodeSpans(after_table)) {
    if (text.rfind("\n Program terminated", 0) == 0) section.terminated = text;
  }
  return section;
}

class ReadmeMessages : public ::testing::Test {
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
    PrintStopMessage(console, outcome, "NAME.TXT");
    return backend.printed;
  }

  const MessagesSection readme_ = ReadMessagesSection();
};

TEST_F(ReadmeMessages, TheTableHoldsEveryMessageAndNoOther) {
  // The question, its two answers and the twelve stops.
  EXPECT_EQ(readme_.rows.size(), 15u);
  EXPECT_EQ(readme_.terminated, "\n Program terminated abnormally because of error");
}

struct StopRow {
  RunStop stop;
  const char* start;  // how its row's first text begins
  bool limit;         // the second text of a limit follows
  const char* tail;   // and then these bytes
};

TEST_F(ReadmeMessages, EachStopPrintsItsRowExactly) {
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
        readme_.Row(row.start, "NAME.TXT") + (row.limit ? readme_.terminated : "") + row.tail;
    EXPECT_EQ(expected, Printed(row.stop)) << row.start;
  }
}

// The overwrite question and its answers, as the program asks them without a terminal.
TEST_F(ReadmeMessages, TheQuestionAndItsAnswersPrintTheirRowsExactly) {
  TempDir dir;
  WriteFileBytes(dir.File("T.TXT"), "|T|Start|\r\n");
  WriteFileBytes(dir.File("T.cat"), "");
  const std::string question = readme_.Row("\nFile NAME.cat", "T");
  const BinaryRun no = RunBinary(ORVCAT_BINARY, dir.path(), "T.TXT\rn\r");
  EXPECT_EQ(no.out, question + readme_.Row("\nProgram cancelled"));
  EXPECT_EQ(no.status, 1);
  // Before "Processing continues." the question and the answer are blanked with blanks.
  std::string blanking = "\n ";
  for (int i = 0; i < 4; ++i) blanking += "\n" + std::string(44, ' ');
  const BinaryRun yes = RunBinary(ORVCAT_BINARY, dir.path(), "T.TXT\ry\r");
  EXPECT_EQ(yes.out, question + blanking + readme_.Row("\n   Processing continues."));
  EXPECT_EQ(yes.status, 0);
}

}  // namespace
}  // namespace orvcat::testing
