// orvcat-lint as a command-line tool: its options, several texts at once, --summary, --json,
// texts that cannot be read, and texts no catalog can be made of.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "support/json_document.h"
#include "support/lint_runs.h"
#include "support/marker_lines.h"
#include "support/usage_errors.h"

namespace orvcat::testing {
namespace {

TEST(LintCli, HelpAndVersion) {
  TempDir dir;
  const BinaryRun help = RunLint(dir, {"--help"});
  EXPECT_EQ(help.status, 0);
  EXPECT_EQ(help.err, "");
  EXPECT_EQ(help.out.rfind("Usage: orvcat-lint [OPTION]... TEXT...\n", 0), 0u) << help.out;
  for (const char* option : {"--summary", "--json", "Exit status:"}) {
    EXPECT_NE(help.out.find(option), std::string::npos) << option;
  }
  const BinaryRun version = RunLint(dir, {"--version"});
  EXPECT_EQ(version.status, 0);
  EXPECT_EQ(version.out.rfind("orvcat-lint (orvcat) ", 0), 0u) << version.out;
  // An option may be shortened to any prefix that names it alone, as in other GNU tools.
  EXPECT_EQ(RunLint(dir, {"--vers"}).out, version.out);
  // --help acts where it stands, before the texts are even looked at.
  EXPECT_EQ(RunLint(dir, {"absent", "--help"}).status, 0);
}

TEST(LintCli, WrongCommandLinesSayWhatAndHowToGetHelp) {
  ExpectUsageErrors(ORVCAT_LINT_BINARY, "orvcat-lint",
                    {
                        {{}, "missing text operand"},
                        {{"--summary", "--json"}, "missing text operand"},
                        {{"--bogus", "a.txt"}, "unrecognized option '--bogus'"},
                        {{"-x", "a.txt"}, "invalid option -- 'x'"},
                        {{"--summary=no", "a.txt"}, "option '--summary' doesn't allow an argument"},
                        {{"--lsp", "a.txt"}, "--lsp takes no TEXT and no other option"},
                        {{"--json", "--lsp"}, "--lsp takes no TEXT and no other option"},
                    });
}

TEST(LintCli, DoubleDashEndsTheOptions) {
  TempDir dir;
  WriteFileBytes(dir.File("-x.txt"), "|T|t|\r\n|m|x|\r\n");
  const BinaryRun run = RunLint(dir, {"--", "-x.txt"});
  EXPECT_EQ(run.out,
            "-x.txt:2:1: warning: 'm' is no kind letter (M, N, T, C, S or A, upper case "
            "only), so orvcat passes over this line\n");
  EXPECT_EQ(run.status, 1);
}

// The worst text decides the status; every text is read, in the order given.
TEST(LintCli, SeveralTextsInOrderWithTheirSummaries) {
  TempDir dir;
  WriteFileBytes(dir.File("GOOD.TXT"), "|T|a|\r\n|M|b|\r\n|N|c|\r\n|C|d|\r\n|S|e|\r\n|A|f|\r\n");
  WriteFileBytes(dir.File("WARN.TXT"), "|T|t|\r\n|m|x|\r\n");
  WriteFileBytes(dir.File("STOP.TXT"), MarkerLines('T', "t", 7));
  EXPECT_EQ(RunLint(dir, {"GOOD.TXT"}).status, 0);
  EXPECT_EQ(RunLint(dir, {"GOOD.TXT", "WARN.TXT"}).status, 1);
  const BinaryRun run = RunLint(dir, {"--summary", "STOP.TXT", "GOOD.TXT", "WARN.TXT"});
  EXPECT_EQ(run.status, 2);
  const std::string summaries =
      "STOP.TXT: largest group 0/89, N 0/99, T + A 7/6, A + C 0/19, main menu 7/398, C/S/A "
      "0/400\n"
      "GOOD.TXT: largest group 1/89, N 1/99, T + A 2/6, A + C 2/19, main menu 2/398, C/S/A "
      "3/400\n"
      "WARN.TXT: largest group 0/89, N 0/99, T + A 1/6, A + C 0/19, main menu 1/398, C/S/A "
      "0/400\n";
  ASSERT_GE(run.out.size(), summaries.size());
  EXPECT_EQ(run.out.substr(run.out.size() - summaries.size()), summaries);
  EXPECT_EQ(run.out.rfind("STOP.TXT:7:1: error: orvcat stops here: ", 0), 0u) << run.out;
  EXPECT_NE(run.out.find("\nWARN.TXT:2:1: warning: "), std::string::npos) << run.out;
}

TEST(LintCli, JsonHoldsTheSameFindings) {
  TempDir dir;
  WriteFileBytes(dir.File("A.TXT"), MarkerLines('T', "t", 7) + "|T|\xC4\"\r\n");
  WriteFileBytes(dir.File("B.TXT"), "|T|t|\r\n|m|x|\r\n");
  const BinaryRun text = RunLint(dir, {"A.TXT", "B.TXT", "C.TXT"});
  const BinaryRun run = RunLint(dir, {"--json", "--summary", "A.TXT", "B.TXT", "C.TXT"});
  EXPECT_EQ(run.status, 2);
  EXPECT_EQ(run.err, "");
  nlohmann::json doc;
  std::string error;
  ASSERT_TRUE(ParseJson(run.out, doc, error)) << error << "\n" << run.out;
  // Each finding as the text form prints it.
  std::string lines;
  for (const nlohmann::json& f : doc.at("findings")) {
    const auto line = f.at("line").get<long long>();
    const std::string where = line == 0 ? ""
                                        : ":" + std::to_string(line) + ":" +
                                              std::to_string(f.at("column").get<long long>());
    lines += JsonBytes(f.at("text")) + where + ": " + JsonBytes(f.at("severity")) + ": " +
             JsonBytes(f.at("message")) + "\n";
  }
  EXPECT_EQ(lines, text.out);
  EXPECT_EQ(doc.at("findings").front().at("kind"), "top-limit");
  EXPECT_EQ(doc.at("findings").back().at("kind"), "cant-open");
  EXPECT_EQ(doc.at("errors"), 3);    // the two breaks of A.TXT and C.TXT, which is absent
  EXPECT_EQ(doc.at("warnings"), 2);  // A.TXT's last name runs to the line end
  ASSERT_EQ(doc.at("summaries").size(), 3u);
  EXPECT_EQ(doc.at("summaries").at(0).at("t_plus_a"), 8);
  EXPECT_EQ(doc.at("summaries").at(2).at("read"), false);
  EXPECT_FALSE(RunLint(dir, {"--json", "B.TXT"}).out.find("summaries") != std::string::npos);
}

TEST(LintCli, TextsThatCannotBeReadAreErrorsWithTheSystemsReason) {
  TempDir dir;
  ::mkdir(dir.File("DIR").c_str(), 0755);
  WriteFileBytes(dir.File("GOOD.TXT"), "|T|t|\r\n");
  const BinaryRun run = RunLint(dir, {"ABSENT.TXT", "DIR", "GOOD.TXT"});
  EXPECT_EQ(run.out,
            "ABSENT.TXT: error: cannot open the text: No such file or directory\n"
            "DIR: error: cannot open the text: Is a directory\n");
  EXPECT_EQ(run.status, 2);
}

// A text in a pipe is read in order, once: everything but what needs a look ahead (the M
// items before the first T item, a group's total, what follows a 0x1A) is found as in a file.
TEST(LintCli, TextInAPipe) {
  TempDir dir;
  const std::string text = "|M|lost|\r\n|T|t|\r\n" + MarkerLines('M', "m", 90) +
                           MarkerLines('A', "a", 6) + "|m|x|\r\n\x1A|T|u|\r\n";
  const BinaryRun run = RunBinary(ORVCAT_LINT_BINARY, dir.path(), text, {"/dev/stdin"});
  EXPECT_EQ(run.out,
            "/dev/stdin:92:1: error: orvcat stops here: Exceeded max. number (89) of items for "
            "one main menu\n"
            "/dev/stdin:2:1: note: group \"T\" begins here and holds more M items than the limit "
            "of 89\n"
            "/dev/stdin:98:1: error: A item takes T + A to 7 (T 1, A 6), 1 past the limit of 6\n"
            "/dev/stdin:2:1: note: counted in T + A: T item \"T\"\n"
            "/dev/stdin:93:1: note: counted in T + A: A item \"A01\"\n"
            "/dev/stdin:94:1: note: counted in T + A: A item \"A02\"\n"
            "/dev/stdin:95:1: note: counted in T + A: A item \"A03\"\n"
            "/dev/stdin:96:1: note: counted in T + A: A item \"A04\"\n"
            "/dev/stdin:97:1: note: counted in T + A: A item \"A05\"\n"
            "/dev/stdin:99:1: warning: 'm' is no kind letter (M, N, T, C, S or A, upper case "
            "only), so orvcat passes over this line\n");
  EXPECT_EQ(run.status, 2);
}

// A sparse file of 2 GiB and more: every byte is read, as orvcat reads them, without a crash
// and without memory that grows; the marker line behind them lies past any catalog offset.
TEST(LintCli, MarkerLinesPastTheLargestOffset) {
  TempDir dir;
  const std::string path = dir.File("HUGE.TXT");
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  ASSERT_GE(fd, 0);
  const std::string head = "|T|t|\n";
  const std::string tail = "\n|S|late|\n|S|later|\n";
  ASSERT_EQ(::write(fd, head.data(), head.size()), static_cast<ssize_t>(head.size()));
  constexpr off_t kHole = off_t{1} << 31;
  ASSERT_EQ(::pwrite(fd, tail.data(), tail.size(), kHole), static_cast<ssize_t>(tail.size()));
  ::close(fd);
  const BinaryRun run = RunLint(dir, {"HUGE.TXT"});
  EXPECT_EQ(run.out,
            "HUGE.TXT:3:1: error: orvcat stops here: Text file too large for a catalog (over "
            "2147483647 bytes).\n"
            "HUGE.TXT:4:1: error: marker line ends at offset 2147483668, past the 2147483647 a "
            "catalog offset holds\n");
  EXPECT_EQ(run.status, 2);
}

}  // namespace
}  // namespace orvcat::testing
