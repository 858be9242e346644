// orvcat-lint as a command-line tool: its options, several texts at once, standard input of
// every kind, --summary, --json, texts that cannot be read, and texts no catalog can be made of.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <iconv.h>
#include <pty.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <functional>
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
  ExpectUsageErrors(
      ORVCAT_LINT_BINARY, "orvcat-lint",
      {
          {{}, "missing text operand"},
          {{"--summary", "--json"}, "missing text operand"},
          {{"--bogus", "a.txt"}, "unrecognized option '--bogus'"},
          {{"-x", "a.txt"}, "invalid option -- 'x'"},
          {{"--summary=no", "a.txt"}, "option '--summary' doesn't allow an argument"},
          {{"a.txt", "-W"}, "option requires an argument -- 'W'"},
          {{"-W", "no-top-limit", "a.txt"},
           "no warning kind 'top-limit'; orvcat-lint --help lists them"},
          {{"-W", "no-bogus", "a.txt"}, "no warning kind 'bogus'; orvcat-lint --help lists them"},
          {{"--encoding=ebcdic", "a.txt"},
           "no encoding 'ebcdic'; --encoding takes cp437, latin1 or utf-8"},
          {{"--lsp", "a.txt"}, "--lsp takes no TEXT and no other option"},
          {{"--json", "--lsp"}, "--lsp takes no TEXT and no other option"},
          {{"--ls", "a.txt"}, "--lsp takes no TEXT and no other option"},
          {{"--stdio"}, "unrecognized option '--stdio'"},
          {{"--stdio", "--lsp"}, "unrecognized option '--stdio'"},
          {{"--lsp", "--stdio", "a.txt"}, "unrecognized option '--stdio'"},
          {{"--no-warn=bogus", "a.txt"}, "no warning kind 'bogus'; orvcat-lint --help lists them"},
      });
}

// --lsp is taken by any prefix that names it alone, as getopt_long takes every option, also
// with the "--stdio" that some clients add: each serves the protocol.
TEST(LintCli, TheLanguageServerByAnyPrefixOfItsOption) {
  TempDir dir;
  auto frame = [](const std::string& body) {
    return "Content-Length: " + std::to_string(body.size()) + "\r\n\r\n" + body;
  };
  const std::string session =
      frame(R"({"jsonrpc":"2.0","id":1,"method":"initialize","params":{"capabilities":{}}})") +
      frame(R"({"jsonrpc":"2.0","id":2,"method":"shutdown"})") +
      frame(R"({"jsonrpc":"2.0","method":"exit"})");
  const BinaryRun full = RunBinary(ORVCAT_LINT_BINARY, dir.path(), session, {"--lsp"});
  ASSERT_EQ(full.status, 0);
  ASSERT_EQ(full.out.rfind("Content-Length: ", 0), 0u) << full.out;
  const std::vector<std::vector<std::string>> same = {
      {"--ls"}, {"--l"}, {"--lsp", "--stdio"}, {"--l", "--stdio"}};
  for (const std::vector<std::string>& args : same) {
    SCOPED_TRACE(args[0]);
    const BinaryRun run = RunBinary(ORVCAT_LINT_BINARY, dir.path(), session, args);
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.out, full.out);
    EXPECT_EQ(run.err, "");
  }
}

// -W no-KIND and --no-warn=KIND leave out one kind of warning, with its notes, and the status
// counts only the warnings shown; -W KIND takes it back, the last word for a kind holding.
TEST(LintCli, WarningKindsTurnedOff) {
  TempDir dir;
  WriteFileBytes(dir.File("W.TXT"), "|T|t|\r\n|Total | 12 |\r\n|M|a|\r\n|M|a|\r\n");
  const std::string tableRow =
      "W.TXT:2:1: warning: the third character is 'o', not '|': orvcat files this line as T item "
      "\"TAL \", whose name begins at the fourth character ('t'); for a table row, put a blank "
      "right after its first '|'\n";
  const std::string twice =
      "W.TXT:4:1: warning: M item \"A\" has the same name as the M item of line 3 in the same "
      "group; a reader cannot tell them apart\n"
      "W.TXT:3:1: note: the first M item \"A\"\n";
  EXPECT_EQ(RunLint(dir, {"W.TXT"}).out, tableRow + twice);
  EXPECT_EQ(RunLint(dir, {"-W", "no-duplicate-name", "W.TXT"}).out, tableRow);
  EXPECT_EQ(RunLint(dir, {"-Wno-kind-without-bar", "W.TXT"}).out, twice);
  const BinaryRun none =
      RunLint(dir, {"--no-warn=duplicate-name", "--no-warn", "kind-without-bar", "W.TXT"});
  EXPECT_EQ(none.out, "");
  EXPECT_EQ(none.status, 0);
  EXPECT_EQ(RunLint(dir, {"-Wno-duplicate-name", "W.TXT", "-Wduplicate-name"}).out,
            tableRow + twice);
}

// "-" is standard input, and its findings name it so.
TEST(LintCli, DashReadsStandardInput) {
  TempDir dir;
  const BinaryRun run = RunBinary(ORVCAT_LINT_BINARY, dir.path(), "|T|t|\r\n||M|lost|\r\n", {"-"});
  EXPECT_EQ(run.out,
            "-:2:1: warning: '||M|' begins with two bars, so orvcat passes over this line and the "
            "item is lost; a marker line begins with one\n");
  EXPECT_EQ(run.status, 1);
}

// "-" reads descriptor 0 as it comes, whatever it is: a socket (as Node's child_process and
// Python's socketpair pass input), a pipe left non-blocking, a terminal, a file.
TEST(LintCli, DashReadsStandardInputOfEveryKind) {
  const std::string text = "|T|t|\n||M|lost|\n";
  const std::string finding =
      "-:2:1: warning: '||M|' begins with two bars, so orvcat passes over this line and the item "
      "is lost; a marker line begins with one\n";
  TempDir dir;
  WriteFileBytes(dir.File("T.TXT"), text);
  int socket[2];
  ASSERT_EQ(socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, socket), 0);
  ASSERT_EQ(write(socket[0], text.data(), text.size()), static_cast<ssize_t>(text.size()));
  ASSERT_EQ(shutdown(socket[0], SHUT_WR), 0);
  int terminal = -1;
  int terminal_side = -1;
  ASSERT_EQ(openpty(&terminal, &terminal_side, nullptr, nullptr, nullptr), 0);
  // A terminal's line ends the text at a Ctrl+D at the start of a line.
  const std::string typed = text + "\x04";
  ASSERT_EQ(write(terminal, typed.data(), typed.size()), static_cast<ssize_t>(typed.size()));
  struct StandardInput {
    const char* label;
    std::function<void()> inChild;
    std::string piped;  // fed through the pipe a while after the start, when not empty
  };
  const StandardInput inputs[] = {
      {"socket", [&] { dup2(socket[1], 0); }, ""},
      {"non-blocking pipe", [] { fcntl(0, F_SETFL, fcntl(0, F_GETFL) | O_NONBLOCK); }, text},
      {"terminal", [&] { dup2(terminal_side, 0); }, ""},
      // A file is read from its start, wherever its descriptor stands.
      {"file",
       [] {
         const int file = open("T.TXT", O_RDONLY);
         lseek(file, 6, SEEK_SET);
         dup2(file, 0);
       },
       ""},
  };
  for (const StandardInput& input : inputs) {
    SCOPED_TRACE(input.label);
    StartedRun started = StartBinary(ORVCAT_LINT_BINARY, dir.path(), input.piped,
                                     {input.inChild, input.piped.empty() ? -1 : 300}, {"-"});
    const BinaryRun run = FinishBinary(started);
    EXPECT_EQ(run.out, finding);
    EXPECT_EQ(run.err, "");
    EXPECT_EQ(run.status, 1);
  }
  for (int fd : {socket[0], socket[1], terminal, terminal_side}) close(fd);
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
      "GOOD.TXT: largest group \"A\" 1/89, N 1/99, T + A 2/6, A + C 2/19, main menu 2/398, C/S/A "
      "3/400\n"
      "WARN.TXT: largest group 0/89, N 0/99, T + A 1/6, A + C 0/19, main menu 1/398, C/S/A "
      "0/400\n";
  ASSERT_GE(run.out.size(), summaries.size());
  EXPECT_EQ(run.out.substr(run.out.size() - summaries.size()), summaries);
  EXPECT_EQ(run.out.rfind("STOP.TXT:7:1: error: orvcat stops here: ", 0), 0u) << run.out;
  EXPECT_NE(run.out.find("\nWARN.TXT:2:1: warning: "), std::string::npos) << run.out;
}

// Five groups fill the main menu to 398 records and a sixth T item without M items follows:
// orvcat builds it, as its menu limit is tested at M records only, and the summary says the
// T record that no test sees apart. The largest group is the first of those that size.
TEST(LintCli, SummaryShowsTheMenuAsItsLimitTestSeesIt) {
  TempDir dir;
  std::string text;
  for (int g = 1; g <= 4; ++g)
    text += "|T|g" + std::to_string(g) + "|\r\n" + MarkerLines('M', "m", 89);
  text += "|T|Fifth|\r\n" + MarkerLines('M', "m", 37) + "|T|Sixth|\r\n";
  WriteFileBytes(dir.File("SIX.TXT"), text);
  WriteFileBytes(dir.File("LOST.TXT"), "|M|a|\r\n|M|b|\r\n|T|t|\r\n|M|c|\r\n");
  // 19 C items, then an A item: A items count in A + C, but orvcat tests it at C items only.
  WriteFileBytes(dir.File("AC.TXT"), "|T|t|\r\n" + MarkerLines('C', "c", 19) + "|A|a|\r\n");
  const BinaryRun run = RunLint(dir, {"--summary", "SIX.TXT", "LOST.TXT", "AC.TXT"});
  EXPECT_EQ(run.out,
            "LOST.TXT:1:1: warning: the 2 M items from here to the first T item, on line 3, never "
            "reach the catalog\n"
            "SIX.TXT: largest group \"G1\" 89/89, N 0/99, T + A 6/6, A + C 0/19, main menu "
            "398/398 + 1 T record not tested, C/S/A 0/400\n"
            "LOST.TXT: largest group (before the first T item) 2/89, N 0/99, T + A 1/6, A + C "
            "0/19, main menu 2/398, C/S/A 0/400\n"
            "AC.TXT: largest group 0/89, N 0/99, T + A 2/6, A + C 19/19 + 1 A item not tested, "
            "main menu 1/398, C/S/A 20/400\n");
  EXPECT_EQ(run.status, 1);
}

// The UTF-8 bytes that each byte from 0x80 up takes in the PC character set, by the C
// library's own table of it.
int64_t Cp437Utf8Bytes(const std::string& bytes) {
  iconv_t to = iconv_open("UTF-8", "CP437");
  EXPECT_NE(to, reinterpret_cast<iconv_t>(-1));
  int64_t total = 0;
  for (char c : bytes) {
    char in[1] = {c};
    char out[8];
    char* inAt = in;
    char* outAt = out;
    size_t inLeft = 1;
    size_t outLeft = sizeof out;
    EXPECT_NE(iconv(to, &inAt, &inLeft, &outAt, &outLeft), static_cast<size_t>(-1));
    total += static_cast<int64_t>(sizeof out - outLeft);
  }
  iconv_close(to);
  return total;
}

// --encoding counts a column as an editor holding the text in UTF-8 does: every byte before
// the place as the encoding decodes it and UTF-8 encodes it again. Without it, and with
// utf-8, the column counts the file's bytes.
TEST(LintCli, EncodingCountsColumnsAsTheEditorHoldsTheText) {
  TempDir dir;
  std::string high;
  for (int b = 0x80; b <= 0xFF; ++b) high += static_cast<char>(b);
  // The marker behind the CR is lost; its warning stands at its '|'.
  WriteFileBytes(dir.File("E.TXT"), "|T|t|\r\n" + high + "\r|M|x|\r\n");
  const auto columnOf = [&](const std::vector<std::string>& args) {
    const BinaryRun run = RunLint(dir, args);
    const size_t at = run.out.find("E.TXT:2:");
    EXPECT_NE(at, std::string::npos) << run.out;
    return std::stoll(run.out.substr(at + 8));
  };
  EXPECT_EQ(columnOf({"E.TXT"}), 130);
  EXPECT_EQ(columnOf({"--encoding=utf-8", "E.TXT"}), 130);
  EXPECT_EQ(columnOf({"--encoding=latin1", "E.TXT"}), 1 + 2 * 128 + 1);
  EXPECT_EQ(columnOf({"--encoding", "cp437", "E.TXT"}), 1 + Cp437Utf8Bytes(high) + 1);
  // The notes of earlier lines too: the first of two names stands behind an 'e' acute.
  WriteFileBytes(dir.File("E.TXT"), "|T|t|\r\n" + std::string(80, '\x82') + "|M|x|\r\n" +
                                        std::string(80, '\x82') + "|M|x|\r\n");
  const BinaryRun twice = RunLint(dir, {"--encoding=latin1", "-Wno-mid-line-marker", "E.TXT"});
  EXPECT_EQ(twice.out,
            "E.TXT:3:161: warning: M item \"X\" has the same name as the M item of line 2 in the "
            "same group; a reader cannot tell them apart\n"
            "E.TXT:2:161: note: the first M item \"X\"\n");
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
  // The record a finding is about, its name escaped as orvcat-dump's JSON escapes it; none
  // for a line that files nothing.
  const nlohmann::json& cut = doc.at("findings").at(8);
  EXPECT_EQ(cut.at("kind"), "unclosed-name");
  EXPECT_EQ(cut.at("record_kind"), "T");
  EXPECT_EQ(JsonBytes(cut.at("record_name")), "\xC4\"\n");
  EXPECT_NE(run.out.find("\"record_name\": \"\\u00c4\\\"\\n\""), std::string::npos) << run.out;
  EXPECT_TRUE(doc.at("findings").back().at("record_kind").is_null());
  EXPECT_EQ(doc.at("summaries").at(1).at("largest_group_t"), nullptr);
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
            "one main menu. M item takes group \"T\" to 90, 1 past the limit of 89\n"
            "/dev/stdin:2:1: note: group \"T\" begins here and holds more M items than the limit "
            "of 89\n"
            "/dev/stdin:98:1: error: A item takes T + A to 7, 1 past the limit of 6\n"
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
            "2147483647 bytes). The marker line ends at offset 2147483658, past the 2147483647 a "
            "catalog offset holds\n"
            "HUGE.TXT:4:1: error: The marker line ends at offset 2147483668, past the 2147483647 a "
            "catalog offset holds\n");
  EXPECT_EQ(run.status, 2);
}

}  // namespace
}  // namespace orvcat::testing
