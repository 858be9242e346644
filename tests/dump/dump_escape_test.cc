// Names holding escape sequences and other unprintable bytes: shown escaped in both forms and
// in the check's reports, never raw.

#include <gtest/gtest.h>

#include <string>

#include "support/dump_runs.h"

namespace orvcat::testing {
namespace {

// Names with an escape sequence (which would recolour a terminal), a backslash, quotes,
// bytes from 0x80 up, DEL, a tab and, from a marker line without a closing bar, a line feed.
const std::string kText =
    "|T|\x1b[31mred|\n"
    "|M|a\\b|\n"
    "|M|say \"hi\"|\n"
    "|N|\x81\xc4|\n"
    "|N|\x7f\t|\n"
    "|S|open\n";

// Every byte a terminal could act on: controls but the line feeds that end lines, and bytes
// from 0x7F up.
bool HasRawControl(const std::string& out) {
  for (unsigned char c : out) {
    if ((c < 0x20 && c != '\n') || c >= 0x7F) return true;
  }
  return false;
}

TEST(DumpEscapes, TextFormShowsEveryByte) {
  TempDir dir;
  BuildCatalog(dir, "E.TXT", kText);
  const BinaryRun run = RunDump(dir, {"E.cat"});
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_FALSE(HasRawControl(run.out)) << run.out;
  for (const char* shown : {"T \"\\x1b[31MRED\"", "M \"A\\\\B\"", "M \"SAY \\\"HI\\\"\"",
                            "N \"\\x81\\xc4\"", "N \"\\x7f\\t\"", "S \"OPEN\\n\""}) {
    EXPECT_NE(run.out.find(shown), std::string::npos) << shown << " missing from\n" << run.out;
  }
}

TEST(DumpEscapes, JsonIsAsciiAndGivesTheBytesBack) {
  TempDir dir;
  BuildCatalog(dir, "E.TXT", kText);
  const BinaryRun run = RunDump(dir, {"--json", "E.cat"});
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_FALSE(HasRawControl(run.out)) << run.out;
  EXPECT_NE(run.out.find("\"\\u001b[31MRED\""), std::string::npos) << run.out;
  EXPECT_NE(run.out.find("\"\\u0081\\u00c4\""), std::string::npos) << run.out;
  // Each code point of a string is one stored byte.
  const RecordLines records = RecordsOfJsonView(run.out);
  const RecordLines expected = {
      "menu 1 T \x1b[31MRED 13", "menu 2 M A\\B 21", "menu 2 M SAY \"HI\" 34", "n 1 N \x7f\t 48",
      "n 1 N \x81\xc4 41",       "csa 1 S OPEN\n -", "t 1 T \x1b[31MRED 13"};
  EXPECT_EQ(records, expected);
}

TEST(DumpEscapes, ReportsOfTheCheckAreEscapedToo) {
  TempDir dir;
  BuildCatalog(dir, "E.TXT", kText);
  // One line more at the top moves every marker line: every record is reported.
  WriteFileBytes(dir.File("E.TXT"), "new first line\n" + kText + "|M|\x1b]0;title\x07|\n");
  const BinaryRun run = RunDump(dir, {"E.cat", "E.TXT"});
  EXPECT_EQ(run.status, 1);
  EXPECT_FALSE(HasRawControl(run.out)) << run.out;
  EXPECT_NE(run.out.find("menu record T \"\\x1b[31MRED\""), std::string::npos) << run.out;
  EXPECT_NE(run.out.find("M marker line \"\\x1b]0;TITLE\\x07\" is not in the catalog"),
            std::string::npos)
      << run.out;
}

}  // namespace
}  // namespace orvcat::testing
