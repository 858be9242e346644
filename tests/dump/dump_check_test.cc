// orvcat-dump CATALOG TEXT: a catalog checked against the text it was made of, and against
// the same text after edits, as a help viewer would rely on it.

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

#include "support/case_name.h"
#include "support/dump_runs.h"
#include "support/lint_runs.h"

namespace orvcat::testing {
namespace {

// Lines 1 to 12, each ended by CR LF.
const std::string kBase =
    "|T|Welcome|\r\n"
    "Intro line.\r\n"
    "|M|Berths|\r\n"
    "About berths.\r\n"
    "|M|Arrivals|\r\n"
    "|N|Index|\r\n"
    "|C|Contents|\r\n"
    "|S|See also|\r\n"
    "|A|About|\r\n"
    "|S|Keys|\r\n"
    "|T|Tides|\r\n"
    "|M|High water|\r\n";

std::string Replace(std::string text, const std::string& from, const std::string& to) {
  const size_t at = text.find(from);
  EXPECT_NE(at, std::string::npos) << from;
  return text.replace(at, from.size(), to);
}

// Builds the catalog of original, writes edited in its place, and checks the one against
// the other.
BinaryRun CheckEdited(const std::string& original, const std::string& edited,
                      const std::vector<std::string>& options = {}) {
  TempDir dir;
  BuildCatalog(dir, "B.TXT", original);
  WriteFileBytes(dir.File("B.TXT"), edited);
  std::vector<std::string> args = options;
  args.insert(args.end(), {"B.cat", "B.TXT"});
  return RunDump(dir, args);
}

struct OwnText {
  const char* what;
  std::string text;
};

class DumpCheckOwnText : public ::testing::TestWithParam<OwnText> {};

// Read by the same rules as orvcat, a text always matches the catalog made of it.
TEST_P(DumpCheckOwnText, MatchesWithStatus0AndSaysNothing) {
  const BinaryRun run = CheckEdited(GetParam().text, GetParam().text);
  EXPECT_EQ(run.status, 0) << GetParam().what;
  EXPECT_EQ(run.out, "") << GetParam().what;
  EXPECT_EQ(run.err, "") << GetParam().what;
}

INSTANTIATE_TEST_SUITE_P(
    Texts, DumpCheckOwnText,
    ::testing::Values(
        OwnText{"base", kBase}, OwnText{"empty", ""},
        OwnText{"no T item", "|M|b|\n|M|a|\n|S|x|\n|A|y|\n"},
        OwnText{"M items before the first T item", "|M|early|\n|M|early|\n|T|t|\n|M|m|\n"},
        OwnText{"a marker line that is the second read of a long line",
                std::string(80, 'x') + "|N|tail|\n|T|after|\n"},
        OwnText{"a marker line of exactly 80 characters before its line end",
                "|T|" + std::string(77, 'n') + "\r\n|M|next|\r\n"},
        OwnText{"marker lines after the end-of-text byte", "|T|in|\n\x1a|T|out|\n|N|out|\n"},
        OwnText{"a lone carriage return inside a line", "|T|a\rb|\r\n|M|c|\r"},
        OwnText{"a last line without a line end", "|T|a|\n|M|last|"},
        OwnText{"the bundled example",
                ReadFileBytes(std::string(ORVCAT_SOURCE_DIR) + "/examples/HELP.TXT")}),
    NameFrom<&OwnText::what>());

struct EditedText {
  const char* what;
  std::string original;
  std::string edited;
  std::string out;
  int status;
};

class DumpCheckEdited : public ::testing::TestWithParam<EditedText> {};

// Each finding stands at the line where the author can see what changed, and a stale catalog
// ends the report with the count and what to do.
TEST_P(DumpCheckEdited, ReportsWhatNoLongerMatchesAndCountsIt) {
  const EditedText& e = GetParam();
  const BinaryRun run = CheckEdited(e.original, e.edited);
  EXPECT_EQ(run.out, e.out);
  EXPECT_EQ(run.status, e.status);
  EXPECT_EQ(run.err, "");
}

const char kBuildAgain[] = "; build the catalog again with orvcat\n";

INSTANTIATE_TEST_SUITE_P(
    Edits, DumpCheckEdited,
    ::testing::Values(
        // Line 5 becomes "A new line." (13 bytes with its CR LF): every marker line from the
        // old line 5 on is one line lower and 13 bytes further.
        EditedText{"a line inserted above a marker line", kBase,
                   Replace(kBase, "|M|Arrivals|", "A new line.\r\n|M|Arrivals|"),
                   "B.TXT:6: menu record M \"ARRIVALS\" has offset 67, but its marker line ends "
                   "at offset 80\n"
                   "B.TXT:7: N list record N \"INDEX\" has offset 78, but its marker line ends at "
                   "offset 91\n"
                   "B.TXT:8: C/S/A list record C \"CONTENTS\" has offset 92, but its marker line "
                   "ends at offset 105\n"
                   "B.TXT:12: menu record T \"TIDES\" has offset 138, but its marker line ends at "
                   "offset 151\n"
                   "B.TXT:12: T list record T \"TIDES\" has offset 138, but its marker line ends "
                   "at offset 151\n"
                   "B.TXT:13: menu record M \"HIGH WATER\" has offset 154, but its marker line "
                   "ends at offset 167\n"
                   "6 stale records" +
                       std::string(kBuildAgain),
                   1},
        EditedText{"a marker line renamed, same length", kBase,
                   Replace(kBase, "|M|Berths|", "|M|Quays!|"),
                   "B.TXT:3: menu record M \"BERTHS\" has offset 38, which follows the marker "
                   "line M \"QUAYS!\"; the text has no M marker line \"BERTHS\"\n"
                   "1 stale record" +
                       std::string(kBuildAgain),
                   1},
        EditedText{"an S line made an ordinary line", kBase,
                   Replace(kBase, "|S|See also|", "xS|See also|"),
                   "B.TXT:9: C/S/A list record S \"SEE ALSO\" is not in the text before this S "
                   "or A marker line, A \"ABOUT\"\n"
                   "1 stale record" +
                       std::string(kBuildAgain),
                   1},
        EditedText{"an S line made an A line", kBase, Replace(kBase, "|S|Keys|", "|A|Keys|"),
                   "B.TXT:10: C/S/A list record S \"KEYS\" does not match the S or A marker line "
                   "in its place, A \"KEYS\"\n"
                   "1 stale record" +
                       std::string(kBuildAgain),
                   1},
        EditedText{"the last S line gone", kBase, Replace(kBase, "|S|Keys|", "|s|Keys|"),
                   "B.TXT:12: C/S/A list record S \"KEYS\" is not in the text: no S or A marker "
                   "line is left for it\n"
                   "1 stale record" +
                       std::string(kBuildAgain),
                   1},
        // Lines 9 and 10 trade places; every offset stays, only the S and A order changes.
        EditedText{"an A line and an S line swapped", kBase,
                   Replace(kBase, "|A|About|\r\n|S|Keys|", "|S|Keys|\r\n|A|About|"),
                   "B.TXT:9: C/S/A list record S \"KEYS\" is out of order: its marker line is "
                   "here, but the catalog holds it after A \"ABOUT\" of line 10\n"
                   "1 stale record" +
                       std::string(kBuildAgain),
                   1},
        EditedText{"an S line moved to the end of its run",
                   "|T|t|\n|S|one|\n|S|two|\n|S|three|\n|A|four|\n",
                   "|T|t|\n|S|two|\n|S|three|\n|S|one|\n|A|four|\n",
                   "B.TXT:4: C/S/A list record S \"ONE\" is out of order: its marker line is here, "
                   "but the catalog holds it before S \"TWO\" of line 2\n"
                   "1 stale record" +
                       std::string(kBuildAgain),
                   1},
        EditedText{"marker lines added at the end", kBase,
                   kBase + "|S|New|\r\n|N|New|\r\n|T|New|\r\n",
                   "B.TXT:13: S marker line \"NEW\" is not in the catalog\n"
                   "B.TXT:14: N marker line \"NEW\" is not in the catalog\n"
                   "B.TXT:15: T marker line \"NEW\" is not in the catalog\n"
                   "3 marker lines not in the catalog" +
                       std::string(kBuildAgain),
                   1},
        EditedText{"a T line added to a text without T items", "|M|b|\n|M|a|\n",
                   "|M|b|\n|M|a|\n|T|late|\n",
                   "B.TXT:3: menu record T \"\", offset 0, stands for a text without T items, but "
                   "this line is the marker line T \"LATE\"\n"
                   "B.TXT:3: T marker line \"LATE\" is not in the catalog\n"
                   "1 stale record and 1 marker line not in the catalog" +
                       std::string(kBuildAgain),
                   1},
        EditedText{"the text cut after line 10", kBase, kBase.substr(0, kBase.find("|T|Tides|")),
                   "B.TXT:10: menu record T \"TIDES\" has offset 138, beyond the end of the text, "
                   "which has no T marker line \"TIDES\"\n"
                   "B.TXT:10: menu record M \"HIGH WATER\" has offset 154, beyond the end of the "
                   "text, which has no M marker line \"HIGH WATER\"\n"
                   "B.TXT:10: T list record T \"TIDES\" has offset 138, beyond the end of the "
                   "text, which has no T marker line \"TIDES\"\n"
                   "3 stale records" +
                       std::string(kBuildAgain),
                   1},
        // The 0x1A at offset 106, on line 9, ends the text: what follows it is never read.
        EditedText{"a 0x1A byte gained before line 9", kBase,
                   Replace(kBase, "|A|About|", "\x1a|A|About|"),
                   "B.TXT:9: menu record T \"TIDES\" has offset 138, past the 0x1A byte at offset "
                   "106 that ends the text here\n"
                   "B.TXT:9: menu record M \"HIGH WATER\" has offset 154, past the 0x1A byte at "
                   "offset 106 that ends the text here\n"
                   "B.TXT:9: T list record T \"TIDES\" has offset 138, past the 0x1A byte at "
                   "offset 106 that ends the text here\n"
                   "B.TXT:9: C/S/A list record A \"ABOUT\" is not in the text, which the 0x1A "
                   "byte at offset 106 ends here: no S or A marker line is left for it\n"
                   "B.TXT:9: C/S/A list record S \"KEYS\" is not in the text, which the 0x1A byte "
                   "at offset 106 ends here: no S or A marker line is left for it\n"
                   "5 stale records" +
                       std::string(kBuildAgain),
                   1},
        EditedText{"a 0x1A byte gained before a marker line's line end", kBase,
                   Replace(kBase, "|M|High water|\r\n", "|M|High water|\x1a\r\n"),
                   "B.TXT:12: menu record M \"HIGH WATER\" has offset 154, but its marker line "
                   "ends at offset 152, where a 0x1A byte ends the text\n"
                   "1 stale record" +
                       std::string(kBuildAgain),
                   1},
        EditedText{"a 0x1A byte gained after the last marker line", kBase, kBase + "\x1a|T|x|\r\n",
                   "", 0}),
    NameFrom<&EditedText::what>());

// S and A lines only put in another order are never reported as missing from either side:
// every finding says out of order, at most one fewer than there are records, and a text in
// the catalog's own order matches.
TEST(DumpCheck, ReorderedSAndALinesAreOnlyEverOutOfOrder) {
  std::mt19937 random(16);
  for (int trial = 0; trial < 60; ++trial) {
    std::vector<std::string> lines;
    const int n = 2 + static_cast<int>(random() % 7);
    int aItems = 0;
    for (int i = 0; i < n; ++i) {
      // Few names, so that names repeat; at most 5 A items, within T + A beside the T item.
      const bool a = random() % 4 == 0 && aItems < 5;
      aItems += a ? 1 : 0;
      lines.push_back(std::string(a ? "|A|" : "|S|") + static_cast<char>('a' + random() % 4) +
                      "|\n");
    }
    std::vector<std::string> moved = lines;
    std::shuffle(moved.begin(), moved.end(), random);
    std::string original = "|T|t|\n";
    std::string edited = "|T|t|\n";
    for (int i = 0; i < n; ++i) {
      original += lines[i];
      edited += moved[i];
    }
    const BinaryRun run = CheckEdited(original, edited);
    int reports = 0;
    for (size_t at = 0; (at = run.out.find("B.TXT:", at)) != std::string::npos; ++at) {
      ++reports;
      const std::string report = run.out.substr(at, run.out.find('\n', at) - at);
      EXPECT_NE(report.find(" is out of order: "), std::string::npos) << report << "\n" << edited;
    }
    EXPECT_EQ(run.status, moved == lines ? 0 : 1) << edited;
    EXPECT_LT(reports, n) << edited;
  }
}

// Names are compared where a reader picks by them: within a group, in the N and T lists, and
// among the C records; S and A records carry no offset and are never compared.
const std::string kTwiceNamed =
    "|T|one|\n"    // 1
    "|M|same|\n"   // 2
    "|M|same|\n"   // 3
    "|N|twice|\n"  // 4
    "|T|two|\n"    // 5
    "|M|same|\n"   // 6: another group, which a viewer shows apart
    "|M\n"         // 7: no name
    "|M\n"         // 8: no name again, a fault of its own and no duplicate
    "|N|twice|\n"  // 9
    "|S|twice|\n"  // 10
    "|C|twice|\n"  // 11
    "|S|twice|\n"  // 12
    "|C|twice|\n"  // 13
    "|A|twice|\n"  // 14
    "|T|one|\n";   // 15

TEST(DumpCheck, DuplicateNamesAreWarnedOfWithBothLines) {
  const BinaryRun run = CheckEdited(kTwiceNamed, kTwiceNamed);
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.out,
            "B.TXT:3: warning: menu record M \"SAME\" has the same name as the M item of line 2 "
            "in the same group; a reader cannot tell them apart\n"
            "B.TXT:9: warning: N list record N \"TWICE\" has the same name as the N item of line "
            "4; a reader cannot tell them apart\n"
            "B.TXT:13: warning: C/S/A list record C \"TWICE\" has the same name as the C item of "
            "line 11; a reader cannot tell them apart\n"
            "B.TXT:15: warning: T list record T \"ONE\" has the same name as the T item of line "
            "1; a reader cannot tell them apart\n");
}

// "LINE: what follows the subject" of every duplicate-name warning in out, whose lines begin
// with "FILE:LINE:".
std::string DuplicateWarnings(const std::string& out) {
  const std::string same = " has the same name as ";
  std::string found;
  size_t at = 0;
  while (at < out.size()) {
    const size_t end = out.find('\n', at);
    const std::string line = out.substr(at, end - at);
    at = end == std::string::npos ? out.size() : end + 1;
    const size_t tail = line.find(same);
    if (tail == std::string::npos) continue;
    const size_t number = line.find(':') + 1;
    found += line.substr(number, line.find_first_not_of("0123456789", number) - number) + ":" +
             line.substr(tail) + "\n";
  }
  return found;
}

// Both tools judge duplicates by one rule and say them in one wording.
TEST(DumpCheck, DuplicateNamesAreTheOnesOrvcatLintWarnsOf) {
  TempDir dir;
  BuildCatalog(dir, "B.TXT", kTwiceNamed);
  const std::string dump = DuplicateWarnings(RunDump(dir, {"B.cat", "B.TXT"}).out);
  const std::string lint = DuplicateWarnings(RunLint(dir, {"B.TXT"}).out);
  EXPECT_NE(dump, "");
  EXPECT_EQ(dump, lint);
}

TEST(DumpCheck, MoreMarkerLinesThanAnyCatalogHoldsStopsTheCheckThere) {
  // 1700 marker lines are kept: the T line and 1699 S lines; line 1701 is the first one not.
  std::string edited = "|T|a|\n";
  for (int i = 0; i < 1800; ++i) edited += "|S|s|\n";
  const BinaryRun run = CheckEdited("|T|a|\n", edited);
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.out.rfind("B.TXT:2: S marker line \"S\" is not in the catalog\n", 0), 0u);
  const std::string last =
      "B.TXT:1701: more marker lines than any catalog holds (1700); this one and those after "
      "it are not checked\n"
      "1699 marker lines not in the catalog" +
      std::string(kBuildAgain);
  ASSERT_GE(run.out.size(), last.size());
  EXPECT_EQ(run.out.substr(run.out.size() - last.size()), last);
}

TEST(DumpCheck, JsonFormHoldsTheSameFindings) {
  const std::string edited = Replace(kBase, "|M|Arrivals|", "A new line.\r\n|M|Arrivals|");
  const BinaryRun text = CheckEdited(kBase, edited);
  const BinaryRun json = CheckEdited(kBase, edited, {"--json"});
  EXPECT_EQ(json.status, 1);
  nlohmann::json doc;
  std::string error;
  ASSERT_TRUE(ParseJson(json.out, doc, error)) << error << "\n" << json.out;
  EXPECT_EQ(JsonBytes(doc.at("text")), "B.TXT");
  EXPECT_EQ(doc.at("matches"), false);
  EXPECT_EQ(doc.at("errors"), 6);
  std::string lines;
  for (const nlohmann::json& f : doc.at("findings")) {
    lines += "B.TXT:" + std::to_string(f.at("line").get<int>()) + ": " +
             JsonBytes(f.at("message")) + "\n";
  }
  EXPECT_EQ(lines + "6 stale records" + kBuildAgain, text.out);
  const nlohmann::json& first = doc.at("findings").at(0);
  EXPECT_EQ(JsonBytes(first.at("list")), "menu");
  EXPECT_EQ(JsonBytes(first.at("record").at("name")), "ARRIVALS");
  EXPECT_EQ(first.at("record").at("offset"), 67);

  const BinaryRun same = CheckEdited(kBase, kBase, {"--json"});
  EXPECT_EQ(same.status, 0);
  ASSERT_TRUE(ParseJson(same.out, doc, error)) << error;
  EXPECT_EQ(doc.at("matches"), true);
  EXPECT_TRUE(doc.at("findings").empty());
}

}  // namespace
}  // namespace orvcat::testing
