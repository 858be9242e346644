// The last step of `make run` (tools/run_example.sh) on a pseudo-terminal: a terminal too
// small for the window is said in one line before orvcat starts, and the example runs on a
// fresh copy of itself; without a terminal the last line names the catalog and its size.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "support/case_name.h"
#include "support/pty_screen.h"
#include "support/run_binary.h"

namespace orvcat::testing {
namespace {

const std::string kScript = std::string(ORVCAT_SOURCE_DIR) + "/tools/run_example.sh";
const std::string kExamples = std::string(ORVCAT_SOURCE_DIR) + "/examples";

StartOptions RunExample(const std::string& work) {
  return {.arguments = {ORVCAT_BINARY, kExamples, work}};
}

struct SmallTerminal {
  const char* name;
  int rows;
  int cols;
  const char* line;
};

class MakeRunOnASmallTerminal : public ::testing::TestWithParam<SmallTerminal> {};

TEST_P(MakeRunOnASmallTerminal, SaysTheSizeAndHowToGrowItAndFails) {
  const SmallTerminal& c = GetParam();
  TempDir dir;
  PtyScreen screen(c.rows, c.cols);
  ASSERT_TRUE(screen.Start(kScript, dir.path(), RunExample(dir.File("example"))));
  EXPECT_EQ(screen.WaitForExit(), 1);
  const std::string line = c.line;
  EXPECT_EQ(screen.Row(0), line + std::string(c.cols - line.size(), ' '));
  EXPECT_EQ(screen.Row(1), std::string(c.cols, ' '));
  // orvcat never started: nothing was copied or built.
  EXPECT_FALSE(std::filesystem::exists(dir.File("example")));
}

INSTANTIATE_TEST_SUITE_P(
    Sizes, MakeRunOnASmallTerminal,
    ::testing::Values(
        SmallTerminal{"Rows24", 24, 80,
                      "orvcat needs 80x25, this terminal is 80x24: resize -s 25 80 or make it "
                      "larger"},
        SmallTerminal{"Cols79Rows40", 40, 79,
                      "orvcat needs 80x25, this terminal is 79x40: resize -s 40 80 or make it "
                      "larger"}),
    NameFrom<&SmallTerminal::name>());

TEST(MakeRun, RunsOnAFreshCopyOfTheExampleOnATerminalOfTheWindowsSize) {
  TempDir dir;
  const std::string work = dir.File("example");
  // A catalog of an earlier run is gone, so no overwrite question comes.
  std::filesystem::create_directory(work);
  WriteFileBytes(work + "/HELP.cat", "old");
  PtyScreen screen(25, 80);
  ASSERT_TRUE(screen.Start(kScript, dir.path(), RunExample(work)));
  ASSERT_TRUE(screen.WaitForTextAt(2, 10, "ENTER TEXT FILE DOS NAME")) << screen.Dump();
  ASSERT_TRUE(screen.WaitUntil([&] {
    return screen.Cursor() == ScreenPos{2, 38};
  })) << screen.Dump();
  screen.Type("HELP.TXT\r");
  ASSERT_TRUE(screen.WaitForTextAt(15, 10, "Processing Completed.")) << screen.Dump();
  EXPECT_EQ(screen.WaitForExit(), 0);
  EXPECT_EQ(ReadFileBytes(work + "/HELP.TXT"), ReadFileBytes(kExamples + "/HELP.TXT"));
  EXPECT_EQ(std::filesystem::file_size(work + "/HELP.cat"), 307u);
}

// Without a terminal orvcat draws nothing, and a completed run prints nothing: the script's
// last line says what the run left, after whatever orvcat printed, byte for byte.
struct PipedRun {
  const char* name;
  const char* text;  // the example's HELP.TXT
  int status;
  const char* printed;  // standard output, WORK standing for the work folder
};

class MakeRunWithoutATerminal : public ::testing::TestWithParam<PipedRun> {};

TEST_P(MakeRunWithoutATerminal, EndsWithALineNamingTheCatalogAndItsSize) {
  const PipedRun& c = GetParam();
  TempDir dir;
  const std::string examples = dir.File("examples");
  std::filesystem::create_directory(examples);
  WriteFileBytes(examples + "/HELP.TXT", c.text);
  const std::string work = dir.File("example");
  const BinaryRun run = RunBinary(kScript, dir.path(), "", {ORVCAT_BINARY, examples, work});
  EXPECT_EQ(run.status, c.status) << run.err;
  std::string printed = c.printed;
  printed.replace(printed.find("WORK"), 4, work);
  EXPECT_EQ(run.out, printed);
  EXPECT_EQ(run.err, "");
}

INSTANTIATE_TEST_SUITE_P(
    Runs, MakeRunWithoutATerminal,
    ::testing::Values(PipedRun{"Completed", "|T|Start|\r\n|M|Next|\r\n", 0,
                               "Catalog written: WORK/HELP.cat, 57 bytes\n"},
                      PipedRun{"Stopped",
                               "|T|a|\r\n|T|b|\r\n|T|c|\r\n|T|d|\r\n|T|e|\r\n|T|f|\r\n|T|g|\r\n", 0,
                               "\n Too many top menu items (T + A > 6). 0, 7"
                               "\n Program terminated abnormally because of error"
                               "\norvcat stopped (status 1): WORK/HELP.cat holds 0 bytes\n"}),
    NameFrom<&PipedRun::name>());

// The README's viewer steps, as written, from a top folder whose build/ holds what `make run`
// leaves: the programs and the example with its catalog.
TEST(MakeRun, TheReadmesViewerStepsRunAsWrittenAfterIt) {
  const std::string readme = ReadFileBytes(std::string(ORVCAT_SOURCE_DIR) + "/README.md");
  std::vector<std::string> steps;
  for (size_t at = readme.find("`build/orvcat-view "); at != std::string::npos;
       at = readme.find("`build/orvcat-view ", at + 1)) {
    steps.push_back(readme.substr(at + 1, readme.find('`', at + 1) - at - 1));
  }
  ASSERT_EQ(steps.size(), 2u) << "the reading step and the web pages step";
  TempDir top;
  const std::string build = top.File("build");
  std::filesystem::create_directory(build);
  std::filesystem::create_symlink(ORVCAT_VIEW_BINARY, build + "/orvcat-view");
  const BinaryRun example =
      RunBinary(kScript, top.path(), "", {ORVCAT_BINARY, kExamples, build + "/example"});
  ASSERT_EQ(example.status, 0) << example.err;
  for (const std::string& step : steps) {
    SCOPED_TRACE(step);
    const BinaryRun run = RunBinary("/bin/sh", top.path(), "", {"-c", step});
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.err, "");
  }
  EXPECT_NE(ReadFileBytes(top.File("site/index.html")).find(">Welcome</a>"), std::string::npos);
}

}  // namespace
}  // namespace orvcat::testing
