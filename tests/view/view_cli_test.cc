// orvcat-view's command line: which files it opens, what it says when it cannot, and its exit
// statuses.

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "support/case_name.h"
#include "support/dump_runs.h"
#include "support/view_runs.h"

namespace orvcat::testing {
namespace {

const std::string kText =
    "|T|Welcome|\r\nHello.\r\n|N|Index|\r\nEntries.\r\n|N|Indices|\r\nMore.\r\n";

struct FileCase {
  std::string what;
  std::vector<std::string> files;  // beside the built v1.0/HELP.TXT and v1.0/HELP.cat
  std::vector<std::string> args;
  int status;
  std::string out;  // the topic printed, or the start of the listing
  std::string err;  // a part of the one line on standard error, or empty for none
};

std::vector<FileCase> FileCases() {
  return {
      {"text names its catalog", {}, {"--topic=welcome", "v1.0/HELP.TXT"}, 0, "Hello.\r\n", ""},
      {"catalog names its text", {}, {"--topic=welcome", "v1.0/HELP.cat"}, 0, "Hello.\r\n", ""},
      {"two texts of one base",
       {"v1.0/HELP.BAK"},
       {"v1.0/HELP.cat"},
       2,
       "",
       "2 texts could be that of 'v1.0/HELP.cat': 'v1.0/HELP.BAK' and 'v1.0/HELP.TXT'"},
      {"explicit text settles it",
       {"v1.0/HELP.BAK"},
       {"--text=v1.0/HELP.TXT", "v1.0/HELP.cat"},
       0,
       "Catalog v1.0/HELP.cat of v1.0/HELP.TXT\n",
       ""},
      {"no catalog",
       {"v1.0/OTHER.TXT"},
       {"v1.0/OTHER.TXT"},
       2,
       "",
       "no catalog of 'v1.0/OTHER.TXT': looked for 'v1.0/OTHER.cat'"},
      {"no text",
       {"v1.0/LONE.cat"},
       {"v1.0/LONE.cat"},
       2,
       "",
       "no text of 'v1.0/LONE.cat': looked for 'v1.0/LONE' or 'v1.0/LONE.*'"},
      // The name cut at 12 and the name whole are both catalogs of other texts, never read.
      {"a name orvcat cannot be given",
       {"v1.0/ABCDEFGHIJKLMN.TXT", "v1.0/ABCDEFGHIJKL.cat", "v1.0/ABCDEFGHIJKLMN.cat"},
       {"v1.0/ABCDEFGHIJKLMN.TXT"},
       2,
       "",
       "orvcat cannot catalog 'ABCDEFGHIJKLMN.TXT': its prompt takes a file name of at most 12 "
       "characters, and this one has 18"},
      {"a key byte in the name, shown escaped",
       {"v1.0/A\aB.TXT", "v1.0/A\aB.cat"},
       {"v1.0/A\aB.TXT"},
       2,
       "",
       "orvcat cannot catalog 'A\\x07B.TXT': the name holds the byte 0x07"},
      {"a text orvcat cannot be given is no catalog's text",
       {"v1.0/HELP.LONGEXTENSION"},
       {"--topic=welcome", "v1.0/HELP.cat"},
       0,
       "Hello.\r\n",
       ""},
      {"malformed catalog",
       {"v1.0/BAD.cat", "v1.0/BAD.TXT"},
       {"v1.0/BAD.TXT"},
       2,
       "",
       "v1.0/BAD.cat: byte 0:"},
      {"no such topic",
       {},
       {"--topic=nothing", "v1.0/HELP.TXT"},
       1,
       "",
       "no topic \"nothing\" in v1.0/HELP.cat"},
      {"kind narrows", {}, {"--topic=index", "--kind=T", "v1.0/HELP.TXT"}, 1, "", "no topic"},
      {"bad kind",
       {},
       {"--topic=index", "--kind=S", "v1.0/HELP.TXT"},
       2,
       "",
       "--kind takes T, M, N or C"},
      {"index search by beginning",
       {},
       {"--index-search=indi", "v1.0/HELP.TXT"},
       0,
       "More.\r\n",
       ""},
      {"index search exact first",
       {},
       {"--index-search=index", "v1.0/HELP.TXT"},
       0,
       "Entries.\r\n",
       ""},
      {"index search finds none",
       {},
       {"--index-search=zz", "v1.0/HELP.TXT"},
       1,
       "",
       "no index entry \"zz\""},
      {"text start of a text without T items",
       {},
       {"--topic=", "--kind=T", "v1.0/NOT.TXT"},
       0,
       "Before.\r\n",
       ""},
      {"two modes", {}, {"--check", "--topic=a", "v1.0/HELP.TXT"}, 2, "", "one at a time"},
      {"no file", {}, {}, 2, "", "missing file operand"},
      {"check matches", {}, {"--check", "v1.0/HELP.TXT"}, 0, "", ""},
  };
}

class ViewFiles : public ::testing::TestWithParam<FileCase> {};

TEST_P(ViewFiles, OpensWhatItShouldOrSaysWhy) {
  const FileCase& c = GetParam();
  TempDir dir;
  // A dot in the folder's name is no part of the base.
  ASSERT_EQ(::mkdir(dir.File("v1.0").c_str(), 0777), 0);
  WriteFileBytes(dir.File("v1.0/HELP.TXT"), kText);
  ASSERT_EQ(RunBinary(ORVCAT_BINARY, dir.File("v1.0"), "HELP.TXT\r").status, 0);
  WriteFileBytes(dir.File("v1.0/NOT.TXT"), "Before.\r\n|M|m|\r\n");
  ASSERT_EQ(RunBinary(ORVCAT_BINARY, dir.File("v1.0"), "NOT.TXT\r").status, 0);
  for (const std::string& file : c.files) WriteFileBytes(dir.File(file), "x\r\n");
  const BinaryRun run = RunView(dir, c.args);
  EXPECT_EQ(run.status, c.status) << run.err;
  EXPECT_EQ(run.out.substr(0, c.out.size()), c.out);
  if (c.err.empty()) {
    EXPECT_EQ(run.err, "");
  } else {
    EXPECT_EQ(run.err.rfind("orvcat-view: ", 0), 0u) << run.err;
    EXPECT_NE(run.err.find(c.err), std::string::npos) << run.err;
  }
}

INSTANTIATE_TEST_SUITE_P(Cases, ViewFiles, ::testing::ValuesIn(FileCases()),
                         NameFrom<&FileCase::what>());

// A FIFO or a device named as the text or the catalog is refused at once, never waited on:
// the alarm ends a run that blocks.
TEST(ViewFiles, NeverWaitsOnAFifoOrADevice) {
  TempDir dir;
  BuildCatalog(dir, "HELP.TXT", kText);
  WriteFileBytes(dir.File("F.cat"), ReadFileBytes(dir.File("HELP.cat")));
  ASSERT_EQ(::mkfifo(dir.File("F.TXT").c_str(), 0600), 0);
  ASSERT_EQ(::mkfifo(dir.File("G.cat").c_str(), 0600), 0);
  WriteFileBytes(dir.File("B.TXT"), kText);
  ASSERT_EQ(::mkfifo(dir.File("B.cat").c_str(), 0600), 0);
  struct {
    std::vector<std::string> args;
    std::string err;
  } cases[] = {
      {{"--check", "F.TXT"}, "orvcat-view: F.TXT: not a regular file\n"},
      {{"--check", "--catalog=G.cat", "HELP.TXT"}, "orvcat-view: G.cat: not a regular file\n"},
      {{"--check", "B.TXT"},
       "orvcat-view: no catalog of 'B.TXT': looked for 'B.cat' (build it with orvcat, or name it "
       "with --catalog)\n"},
      {{"--check", "--catalog=/dev/zero", "HELP.TXT"},
       "orvcat-view: /dev/zero: not a regular file\n"},
      {{"--topic=welcome", "--text=/dev/zero", "HELP.cat"},
       "orvcat-view: /dev/zero: not a regular file\n"},
  };
  for (const auto& c : cases) {
    StartedRun started =
        StartBinary(ORVCAT_VIEW_BINARY, dir.path(), "", RunSetup{[] { ::alarm(5); }}, c.args);
    const BinaryRun run = FinishBinary(started);
    EXPECT_EQ(run.status, 2) << c.err;
    EXPECT_EQ(run.err, c.err);
  }
}

// --check is orvcat-dump's check: the same findings and status on an edited text.
TEST(ViewCheck, SaysWhatOrvcatDumpSays) {
  TempDir dir;
  BuildCatalog(dir, "HELP.TXT", kText);
  WriteFileBytes(dir.File("HELP.TXT"), "moved\r\n" + kText + "|C|new|\r\n");
  const BinaryRun view = RunView(dir, {"--check", "HELP.TXT"});
  const BinaryRun dump = RunDump(dir, {"HELP.cat", "HELP.TXT"});
  EXPECT_EQ(view.status, 1);
  EXPECT_EQ(view.status, dump.status);
  EXPECT_EQ(view.out, dump.out);
  EXPECT_NE(view.out.find("build the catalog again"), std::string::npos) << view.out;
}

// A topic written to a terminal shows every byte as a screen symbol; into a pipe its bytes
// stay as they are.
TEST(ViewTopicOutput, PipeGetsRawBytes) {
  TempDir dir;
  BuildCatalog(dir, "E.TXT",
               "|T|esc|\r\n\x1B[2J\x07"
               "bell\r\n");
  const BinaryRun run = RunView(dir, {"--topic=esc", "E.TXT"});
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.out,
            "\x1B[2J\x07"
            "bell\r\n");
}

}  // namespace
}  // namespace orvcat::testing
