// orvcat-dump CATALOG TEXT: a catalog checked against the text it was made of, and against
// the same text after edits, as a help viewer would rely on it.

#include <gtest/gtest.h>

#include <string>

#include "support/case_name.h"
#include "support/dump_runs.h"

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

// Changes the first occurrence only. A missing piece is named by the expectation before
// text.replace throws at npos, so a mistyped edit cannot pass as an unchanged text.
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
  // The order matters: BuildCatalog writes original as B.TXT and makes B.cat from it, then the
  // next line puts edited over B.TXT. Built afterwards, the catalog would match the edits and
  // there would be nothing to find.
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

// The dump has to split these texts into lines just as orvcat does, or it would report false
// differences. The 80 x's fill one read, so |N|tail| begins the next and counts as a marker line;
// 3 + 77 characters make the line of exactly 80. The T and N lines after the 0x1A byte do not
// count. The two early M lines share a name but never reach the catalog, so no duplicate warning
// is due.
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

TEST(DumpCheck, LineInsertedAboveAMarkerReportsEveryMovedRecordAtItsNewLine) {
  // Line 5 becomes "A new line." (13 bytes with its CR LF): every marker line from the old
  // line 5 on is one line lower and 13 bytes further.
  const BinaryRun run =
      CheckEdited(kBase, Replace(kBase, "|M|Arrivals|", "A new line.\r\n|M|Arrivals|"));
  EXPECT_EQ(run.status, 1);
  // ARRIVALS ended at 67 and now ends at 67 + 13 = 80. TIDES is reported twice because the menu
  // and the T list each store it. The S and A lines moved as well but have no stored position, so
  // nothing is said of them. Findings come in the order of the text's lines, not list by list.
  EXPECT_EQ(run.out,
            "B.TXT:6: menu record M \"ARRIVALS\" has offset 67, but its marker line ends at "
            "offset 80\n"
            "B.TXT:7: N list record N \"INDEX\" has offset 78, but its marker line ends at offset "
            "91\n"
            "B.TXT:8: C/S/A list record C \"CONTENTS\" has offset 92, but its marker line ends "
            "at offset 105\n"
            "B.TXT:12: menu record T \"TIDES\" has offset 138, but its marker line ends at "
            "offset 151\n"
            "B.TXT:12: T list record T \"TIDES\" has offset 138, but its marker line ends at "
            "offset 151\n"
            "B.TXT:13: menu record M \"HIGH WATER\" has offset 154, but its marker line ends at "
            "offset 167\n");
  EXPECT_EQ(run.err, "");
}

// S and A records have no position and are matched by their order in the text. With the SEE ALSO
// line gone, the next such line is A "ABOUT"; the check must report the one record and pick up
// again at ABOUT, or each later S and A record would be reported too.
TEST(DumpCheck, EditsThatKeepEveryOffsetAreReportedWhereTheyStand) {
  struct Edit {
    const char* what;
    std::string edited;
    // Records with no line left to point at are given the text's last line: 10 after the cut, 12
    // when the last S line is gone, since a lower-case |s| makes no marker line.
    std::string out;
  } edits[] = {
      {"a marker line renamed, same length", Replace(kBase, "|M|Berths|", "|M|Quays!|"),
       "B.TXT:3: menu record M \"BERTHS\" has offset 38, which follows the marker line M "
       "\"QUAYS!\"; the text has no M marker line \"BERTHS\"\n"},
      {"an S line made an ordinary line", Replace(kBase, "|S|See also|", "xS|See also|"),
       "B.TXT:9: C/S/A list record S \"SEE ALSO\" is not in the text before this S or A "
       "marker line, A \"ABOUT\"\n"},
      {"an S line made an A line", Replace(kBase, "|S|Keys|", "|A|Keys|"),
       "B.TXT:10: C/S/A list record S \"KEYS\" does not match the S or A marker line in its "
       "place, A \"KEYS\"\n"},
      {"marker lines added at the end", kBase + "|S|New|\r\n|N|New|\r\n|T|New|\r\n",
       "B.TXT:13: S marker line \"NEW\" is not in the catalog\n"
       "B.TXT:14: N marker line \"NEW\" is not in the catalog\n"
       "B.TXT:15: T marker line \"NEW\" is not in the catalog\n"},
      {"the text cut after line 10", kBase.substr(0, kBase.find("|T|Tides|")),
       "B.TXT:10: menu record T \"TIDES\" has offset 138, beyond the end of the text, which has "
       "no T marker line \"TIDES\"\n"
       "B.TXT:10: menu record M \"HIGH WATER\" has offset 154, beyond the end of the text, "
       "which has no M marker line \"HIGH WATER\"\n"
       "B.TXT:10: T list record T \"TIDES\" has offset 138, beyond the end of the text, which "
       "has no T marker line \"TIDES\"\n"},
      {"the last S line gone", Replace(kBase, "|S|Keys|", "|s|Keys|"),
       "B.TXT:12: C/S/A list record S \"KEYS\" is not in the text: no S or A marker line is "
       "left for it\n"},
  };
  for (const Edit& e : edits) {
    const BinaryRun run = CheckEdited(kBase, e.edited);
    EXPECT_EQ(run.status, 1) << e.what;
    EXPECT_EQ(run.out, e.out) << e.what;
  }
}

TEST(DumpCheck, HeadlessTRecordAndATLineAddedAfterIt) {
  const std::string text = "|M|b|\n|M|a|\n";
  const BinaryRun run = CheckEdited(text, text + "|T|late|\n");
  EXPECT_EQ(run.status, 1);
  // The added line gets two findings: the nameless T record at 0 holds only for a text without T
  // items, and LATE has no record of its own. The M lines still end at 6 and 12, so they bring
  // none.
  EXPECT_EQ(run.out,
            "B.TXT:3: menu record T \"\", offset 0, stands for a text without T items, but this "
            "line is the marker line T \"LATE\"\n"
            "B.TXT:3: T marker line \"LATE\" is not in the catalog\n");
}

TEST(DumpCheck, DuplicateNamesAreWarnedOfWithBothLines) {
  const std::string text =
      "|T|one|\n"    // 1
      "|M|same|\n"   // 2
      "|M|same|\n"   // 3
      "|N|twice|\n"  // 4
      "|T|two|\n"    // 5
      "|M|same|\n"   // 6: another group, which a viewer shows apart
      "|N|twice|\n"  // 7
      "|S|twice|\n"  // 8
      "|C|twice|\n"  // 9
      "|T|one|\n";   // 10
  const BinaryRun run = CheckEdited(text, text);
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.out,
            "B.TXT:3: warning: menu record M \"SAME\" has the same name as the record of line 2; "
            "a viewer cannot tell them apart\n"
            "B.TXT:7: warning: N list record N \"TWICE\" has the same name as the record of line "
            "4; a viewer cannot tell them apart\n"
            "B.TXT:9: warning: C/S/A list record C \"TWICE\" has the same name as the record of "
            "line 8; a viewer cannot tell them apart\n"
            "B.TXT:10: warning: T list record T \"ONE\" has the same name as the record of line "
            "1; a viewer cannot tell them apart\n");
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
      "it are not checked\n";
  // On a shorter output the unsigned subtraction below would wrap and substr would throw, so the
  // test has to stop here.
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
  // The edit is the inserted line of the test above, with its six moved records.
  EXPECT_EQ(doc.at("errors"), 6);
  std::string lines;
  // The file name and line put in front of each message must rebuild the text report exactly, so
  // the two forms cannot differ in wording, line or order.
  for (const nlohmann::json& f : doc.at("findings")) {
    lines += "B.TXT:" + std::to_string(f.at("line").get<int>()) + ": " +
             JsonBytes(f.at("message")) + "\n";
  }
  EXPECT_EQ(lines, text.out);
  // This refers into doc, which the second ParseJson fills anew, so the checks on it have to come
  // before that call.
  const nlohmann::json& first = doc.at("findings").at(0);
  EXPECT_EQ(JsonBytes(first.at("list")), "menu");
  EXPECT_EQ(JsonBytes(first.at("record").at("name")), "ARRIVALS");
  EXPECT_EQ(first.at("record").at("offset"), 67);

  const BinaryRun same = CheckEdited(kBase, kBase, {"--json"});
  EXPECT_EQ(same.status, 0);
  ASSERT_TRUE(ParseJson(same.out, doc, error)) << error;
  EXPECT_EQ(doc.at("matches"), true);
  // at() throws on a missing key, so a matching text must still give a findings entry, only an
  // empty one.
  EXPECT_TRUE(doc.at("findings").empty());
}

}  // namespace
}  // namespace orvcat::testing
