// File names with escape sequences, line feeds and Unicode of every class through orvcat-lint
// and orvcat-dump: in every human-readable output, standard error included, a name is shown
// escaped, so it can neither command the terminal nor start a line that an editor reads as
// another file's.

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "support/case_name.h"
#include "support/run_binary.h"

namespace orvcat::testing {
namespace {

// Retitles and clears a terminal, and starts a line of its own, when printed raw.
const std::string kHostile = "\x1b]0;PWNED\x07\x1b[2J\nevil";
const std::string kShown = "\\x1b]0;PWNED\\x07\\x1b[2J\\nevil";

const char kText[] = "|T|start|\r\nSome text.\r\n|m|passed over|\r\n|M|first|\r\n";

struct NameCase {
  const char* label;
  bool lint;  // orvcat-lint, else orvcat-dump
  std::vector<std::string> args;
  bool onStderr;
  std::string expected;  // a line of the output
};

// True when bytes hold no byte that a terminal takes as a command: nothing below 0x20 but the
// line feed, and nothing from 0x7F up.
bool Inert(const std::string& bytes) {
  for (unsigned char b : bytes) {
    if ((b < 0x20 && b != '\n') || b >= 0x7F) return false;
  }
  return true;
}

class ToolFileNames : public ::testing::TestWithParam<NameCase> {};

TEST_P(ToolFileNames, AreShownEscaped) {
  const NameCase& c = GetParam();
  TempDir dir;
  WriteFileBytes(dir.File("T.TXT"), kText);
  ASSERT_EQ(RunBinary(ORVCAT_BINARY, dir.path(), "T.TXT\r").status, 0);
  WriteFileBytes(dir.File(kHostile + ".TXT"), std::string("New first line.\r\n") + kText);
  WriteFileBytes(dir.File(kHostile + ".cat"), ReadFileBytes(dir.File("T.cat")));
  const BinaryRun run =
      RunBinary(c.lint ? ORVCAT_LINT_BINARY : ORVCAT_DUMP_BINARY, dir.path(), "", c.args);
  const std::string& shown = c.onStderr ? run.err : run.out;
  EXPECT_TRUE(Inert(run.out)) << run.out;
  EXPECT_TRUE(Inert(run.err)) << run.err;
  EXPECT_NE(shown.find(c.expected + "\n"), std::string::npos) << shown;
}

const std::string kLintWarning =
    ":4:1: warning: 'm' is no kind letter (M, N, T, C, S or A, upper case only), so orvcat "
    "passes over this line";

INSTANTIATE_TEST_SUITE_P(
    Outputs, ToolFileNames,
    ::testing::Values(
        NameCase{"LintText", true, {kHostile + ".TXT"}, false, kShown + ".TXT" + kLintWarning},
        NameCase{"LintSummary",
                 true,
                 {"--summary", kHostile + ".TXT"},
                 false,
                 kShown +
                     ".TXT: largest group \"START\" 1/89, N 0/99, T + A 1/6, A + C 0/19, main menu "
                     "2/398, C/S/A 0/400"},
        NameCase{"LintUsageError",
                 true,
                 {"--" + kHostile},
                 true,
                 "orvcat-lint: unrecognized option '--" + kShown + "'"},
        NameCase{
            "DumpView", false, {kHostile + ".cat"}, false, "Catalog " + kShown + ".cat, 58 bytes"},
        NameCase{"DumpCheck",
                 false,
                 {"T.cat", kHostile + ".TXT"},
                 false,
                 kShown +
                     ".TXT:5: menu record M \"FIRST\" has offset 51, but its marker line ends at "
                     "offset 68"},
        NameCase{"DumpMissingCatalog",
                 false,
                 {kHostile + ".none"},
                 true,
                 "orvcat-dump: " + kShown + ".none: No such file or directory"},
        NameCase{"DumpUsageError",
                 false,
                 {"--" + kHostile},
                 true,
                 "orvcat-dump: unrecognized option '--" + kShown + "'"}),
    NameFrom<&NameCase::label>());

// A file name of each Unicode class through both tools' human-readable output: what splits,
// reorders or hides the text around it is escaped byte by byte, as a C1 control is; what
// scripts and emoji are made of stays, so that an editor can still open the file.
struct UnicodeName {
  const char* label;
  std::string bytes;
  std::string shown;
};

void PrintTo(const UnicodeName& name, std::ostream* os) {
  *os << name.label;
}

class ToolUnicodeNames : public ::testing::TestWithParam<UnicodeName> {};

TEST_P(ToolUnicodeNames, AreEscapedOrKeptByClass) {
  const UnicodeName& c = GetParam();
  TempDir dir;
  WriteFileBytes(dir.File("T.TXT"), kText);
  ASSERT_EQ(RunBinary(ORVCAT_BINARY, dir.path(), "T.TXT\r").status, 0);
  WriteFileBytes(dir.File(c.bytes + ".TXT"), std::string("New first line.\r\n") + kText);
  WriteFileBytes(dir.File(c.bytes + ".cat"), ReadFileBytes(dir.File("T.cat")));
  const BinaryRun lint = RunBinary(ORVCAT_LINT_BINARY, dir.path(), "", {c.bytes + ".TXT"});
  EXPECT_EQ(lint.out, c.shown + ".TXT" + kLintWarning + "\n");
  const BinaryRun dump = RunBinary(ORVCAT_DUMP_BINARY, dir.path(), "", {c.bytes + ".cat"});
  EXPECT_EQ(dump.out.substr(0, dump.out.find('\n')), "Catalog " + c.shown + ".cat, 58 bytes");
}

INSTANTIATE_TEST_SUITE_P(
    Classes, ToolUnicodeNames,
    ::testing::Values(
        // Split at U+2028, this name reads as a finding of another file.
        UnicodeName{"LineSeparator", "a\u2028b.txt:1:1: error: forged finding\u2028x",
                    "a\\xe2\\x80\\xa8b.txt:1:1: error: forged finding\\xe2\\x80\\xa8x"},
        UnicodeName{"ParagraphSeparator", "a\u2029b", "a\\xe2\\x80\\xa9b"},
        UnicodeName{"RightToLeftOverride", "a\u202Etxt.exe", "a\\xe2\\x80\\xaetxt.exe"},
        UnicodeName{"Isolates", "\u2067a\u2069", "\\xe2\\x81\\xa7a\\xe2\\x81\\xa9"},
        UnicodeName{"Marks", "\u200E\u200F\u061C", "\\xe2\\x80\\x8e\\xe2\\x80\\x8f\\xd8\\x9c"},
        UnicodeName{"ByteOrderMark", "\uFEFFa",
                    "\\xef\\xbb\\xbf"
                    "a"},
        UnicodeName{"Noncharacters", "\uFDD0\U0010FFFF", "\\xef\\xb7\\x90\\xf4\\x8f\\xbf\\xbf"},
        UnicodeName{"AccentsAndCjk", "cafe\u0301-\u6587\u66F8", "cafe\u0301-\u6587\u66F8"},
        UnicodeName{"JoinersAndVariationSelectors", "\U0001F468\u200D\U0001F469\u200C\u2764\uFE0F",
                    "\U0001F468\u200D\U0001F469\u200C\u2764\uFE0F"},
        UnicodeName{"TagSequenceOfAFlag", "\U0001F3F4\U000E0067\U000E0062\U000E007F",
                    "\U0001F3F4\U000E0067\U000E0062\U000E007F"}),
    [](const auto& param_info) { return std::string(param_info.param.label); });

}  // namespace
}  // namespace orvcat::testing
