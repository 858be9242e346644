// orvcat-dump as a command-line tool: its options, its messages about files, and its
// statuses.

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "support/dump_runs.h"
#include "support/usage_errors.h"

namespace orvcat::testing {
namespace {

TEST(DumpCli, HelpAndVersion) {
  TempDir dir;
  const BinaryRun help = RunDump(dir, {"--help"});
  EXPECT_EQ(help.status, 0);
  EXPECT_EQ(help.err, "");
  // Searching backwards from position 0 can only match at the very start, so this is a prefix
  // test: the usage line must come first, while the rest of the help may change freely.
  EXPECT_EQ(help.out.rfind("Usage: orvcat-dump [OPTION]... CATALOG [TEXT]\n", 0), 0u) << help.out;
  EXPECT_NE(help.out.find("--json"), std::string::npos);
  EXPECT_NE(help.out.find("Exit status:"), std::string::npos);

  const BinaryRun version = RunDump(dir, {"--version"});
  EXPECT_EQ(version.status, 0);
  // Only the start is compared, so a new version number does not break the test.
  EXPECT_EQ(version.out.rfind("orvcat-dump (orvcat) ", 0), 0u) << version.out;
  // --help acts where it stands, before operands are even looked at.
  EXPECT_EQ(RunDump(dir, {"a", "b", "c", "--help"}).status, 2);
  EXPECT_EQ(RunDump(dir, {"--help", "a", "b", "c"}).status, 0);
}

// An option is no operand, so --json alone still lacks its catalog; CATALOG and TEXT are the most
// the tool takes, so the third operand is the one named.
TEST(DumpCli, WrongCommandLinesSayWhatAndHowToGetHelp) {
  ExpectUsageErrors(ORVCAT_DUMP_BINARY, "orvcat-dump",
                    {
                        {{}, "missing catalog operand"},
                        {{"--json"}, "missing catalog operand"},
                        {{"a.cat", "a.txt", "more"}, "extra operand 'more'"},
                        {{"--bogus", "a.cat"}, "unrecognized option '--bogus'"},
                        {{"-x", "a.cat"}, "invalid option -- 'x'"},
                        {{"--json=yes", "a.cat"}, "option '--json' doesn't allow an argument"},
                    });
}

TEST(DumpCli, DoubleDashEndsTheOptions) {
  TempDir dir;
  const std::string stored = BuildCatalog(dir, "D.TXT", "|T|a|\n");
  // The catalog's bytes are stored again under a name with a leading dash, which without the --
  // before it would be read as an option.
  WriteFileBytes(dir.File("-d.cat"), stored);
  const BinaryRun run = RunDump(dir, {"--", "-d.cat"});
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.out.rfind("Catalog -d.cat, ", 0), 0u) << run.out;
}

TEST(DumpCli, FilesThatCannotBeReadGiveStatus2) {
  TempDir dir;
  // F.cat is a good catalog, so the cases with two operands can fail only on their text.
  BuildCatalog(dir, "F.TXT", "|T|a|\n");
  ::mkdir(dir.File("adir").c_str(), 0755);
  // Neither FIFO ever gets a writer, so a plain blocking open for reading would hang.
  ASSERT_EQ(::mkfifo(dir.File("FIFO.cat").c_str(), 0600), 0);
  ASSERT_EQ(::mkfifo(dir.File("FIFO.TXT").c_str(), 0600), 0);
  struct {
    std::vector<std::string> args;
    std::string err;
  } cases[] = {
      {{"nope.cat"}, "orvcat-dump: nope.cat: No such file or directory\n"},
      {{"adir"}, "orvcat-dump: adir: Is a directory\n"},
      {{"F.cat", "NOPE.TXT"}, "orvcat-dump: NOPE.TXT: No such file or directory\n"},
      // A directory opens but cannot be read: a read error, not an empty text.
      {{"F.cat", "adir"}, "orvcat-dump: adir: Is a directory\n"},
      // A FIFO or a device is refused at once, never waited on.
      {{"FIFO.cat"}, "orvcat-dump: FIFO.cat: not a regular file\n"},
      {{"/dev/zero"}, "orvcat-dump: /dev/zero: not a regular file\n"},
      {{"F.cat", "FIFO.TXT"}, "orvcat-dump: FIFO.TXT: not a regular file\n"},
  };
  for (const auto& c : cases) {
    // The alarm ends a run that blocks.
    StartedRun started =
        StartBinary(ORVCAT_DUMP_BINARY, dir.path(), "", RunSetup{[] { ::alarm(5); }}, c.args);
    // A pending alarm survives exec, so a run still blocked after 5 seconds dies of SIGALRM and
    // shows status 128 + 14 = 142 instead of 2.
    const BinaryRun run = FinishBinary(started);
    EXPECT_EQ(run.status, 2) << c.err;
    EXPECT_EQ(run.err, c.err);
    // Even where the catalog itself loads, a text that fails leaves standard output empty.
    EXPECT_EQ(run.out, "");
  }
}

TEST(DumpCli, OutputThatCannotBeWrittenGivesStatus2) {
  TempDir dir;
  BuildCatalog(dir, "W.TXT", "|T|a|\n");
  // The shell is there for the redirection, and exec puts the tool in its place, so the status and
  // message come straight from the tool. Writes to /dev/full fail with ENOSPC.
  const std::string command = std::string("exec '") + ORVCAT_DUMP_BINARY + "' W.cat > /dev/full";
  const BinaryRun run = RunCommand(dir, {"/bin/sh", "-c", command});
  EXPECT_EQ(run.status, 2);
  EXPECT_EQ(run.err, "orvcat-dump: write error: No space left on device\n");
}

}  // namespace
}  // namespace orvcat::testing
