// orvcat-dump without a text: catalogs made by the real orvcat, shown in both forms, and the
// records read back from each form compared with the lists that were written.

#include <gtest/gtest.h>

#include <string>

#include "catalog/catalog_reader.h"
#include "support/case_name.h"
#include "support/dump_runs.h"
#include "support/worked_example.h"

namespace orvcat::testing {
namespace {

// Compares what orvcat-dump prints for sound catalogs with what orvcat stored in them. The worked
// example is matched byte for byte in both forms; for the other texts the output is parsed back
// into RecordLines and compared with a list, written by hand for the small texts and built from
// ReadCatalog for the bundled example. The lists come in the order menu, N, C/S/A, T, and the
// order inside each list counts too.
const std::string& kWorkedText = kWorkedExampleText;

TEST(DumpView, WorkedExampleAsText) {
  TempDir dir;
  // The four tags take 16 bytes. Ten records have a position: 63 letters of names, plus 9 bytes
  // each for kind, bar and position field, make 153. S "NOTE" and A "ABOUT" have none and take 6
  // and 7 bytes, so the sum is 16 + 153 + 13 = 182.
  ASSERT_EQ(BuildCatalog(dir, "WORKED.TXT", kWorkedText).size(), 182u);
  const BinaryRun run = RunDump(dir, {"WORKED.cat"});
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.err, "");
  // The T groups stand in text order, WELCOME at 13 before APPENDIX at 89, while the M records
  // inside a group are sorted by name, so BASICS at 54 precedes SETUP at 42. The N and T lists are
  // sorted too.
  EXPECT_EQ(run.out,
            "Catalog WORKED.cat, 182 bytes\n"
            "\n"
            "Menu: 2 groups, 5 records\n"
            "  T \"WELCOME\"           13\n"
            "    M \"BASICS\"          54\n"
            "    M \"SETUP\"           42\n"
            "  T \"APPENDIX\"          89\n"
            "    M \"PRINT\"           100\n"
            "\n"
            "N list: 2 records\n"
            "  N \"GLOSSARY\"          124\n"
            "  N \"INDEX\"             65\n"
            "\n"
            "C/S/A list: 3 records\n"
            "  C \"HELP\"              75\n"
            "  S \"NOTE\"              -\n"
            "  A \"ABOUT\"             -\n"
            "\n"
            "T list: 2 records\n"
            "  T \"APPENDIX\"          89\n"
            "  T \"WELCOME\"           13\n");
}

TEST(DumpView, WorkedExampleAsJson) {
  TempDir dir;
  BuildCatalog(dir, "WORKED.TXT", kWorkedText);
  const BinaryRun run = RunDump(dir, {"--json", "WORKED.cat"});
  EXPECT_EQ(run.status, 0);
  // A position that is not stored becomes null, not 0, since 0 is the value a headless T record
  // really holds.
  EXPECT_EQ(run.out,
            "{\n"
            "  \"catalog\": \"WORKED.cat\",\n"
            "  \"size\": 182,\n"
            "  \"menu\": [\n"
            "    {\"kind\": \"T\", \"name\": \"WELCOME\", \"offset\": 13, \"items\": [\n"
            "      {\"kind\": \"M\", \"name\": \"BASICS\", \"offset\": 54},\n"
            "      {\"kind\": \"M\", \"name\": \"SETUP\", \"offset\": 42}\n"
            "    ]},\n"
            "    {\"kind\": \"T\", \"name\": \"APPENDIX\", \"offset\": 89, \"items\": [\n"
            "      {\"kind\": \"M\", \"name\": \"PRINT\", \"offset\": 100}\n"
            "    ]}\n"
            "  ],\n"
            "  \"n_list\": [\n"
            "    {\"kind\": \"N\", \"name\": \"GLOSSARY\", \"offset\": 124},\n"
            "    {\"kind\": \"N\", \"name\": \"INDEX\", \"offset\": 65}\n"
            "  ],\n"
            "  \"csa_list\": [\n"
            "    {\"kind\": \"C\", \"name\": \"HELP\", \"offset\": 75},\n"
            "    {\"kind\": \"S\", \"name\": \"NOTE\", \"offset\": null},\n"
            "    {\"kind\": \"A\", \"name\": \"ABOUT\", \"offset\": null}\n"
            "  ],\n"
            "  \"t_list\": [\n"
            "    {\"kind\": \"T\", \"name\": \"APPENDIX\", \"offset\": 89},\n"
            "    {\"kind\": \"T\", \"name\": \"WELCOME\", \"offset\": 13}\n"
            "  ]\n"
            "}\n");
}

struct SmallText {
  const char* what;
  std::string text;
  // Each line reads list, level, kind, name and position, so "menu 2 M A 12" is an M record one
  // level below its T. An empty name leaves two blanks in a row.
  RecordLines records;  // the lists orvcat writes for it, in stored order
};

class DumpSmallTexts : public ::testing::TestWithParam<SmallText> {};

// Both forms must give back exactly the lists that were written.
TEST_P(DumpSmallTexts, BothFormsShowTheWrittenLists) {
  const SmallText& c = GetParam();
  TempDir dir;
  BuildCatalog(dir, "S.TXT", c.text);
  const BinaryRun text = RunDump(dir, {"S.cat"});
  // The option stands after the operand here, which has to work as well as before it.
  const BinaryRun json = RunDump(dir, {"S.cat", "--json"});
  ASSERT_EQ(text.status, 0) << text.err;
  ASSERT_EQ(json.status, 0) << json.err;
  EXPECT_EQ(RecordsOfTextView(text.out), c.records) << text.out;
  EXPECT_EQ(RecordsOfJsonView(json.out), c.records) << json.out;
}

// A position is the offset just past the marker line: in the second text each line has 6 bytes, so
// B gets 6, A 12 and C 24. The cut name's line ends at 10 + 21 = 31, because the whole line counts
// and not the 12 kept characters. The equal N names start as B 6, B 12, A 18; the sort leaves the
// equal pair alone, then swaps B 6 with A 18, which gives A 18, B 12, B 6. A stable sort would
// fail here.
INSTANTIATE_TEST_SUITE_P(
    Texts, DumpSmallTexts,
    ::testing::Values(
        SmallText{"empty: the headless T record alone", "", {"menu 1 T  0"}},
        SmallText{"no T item: one group under the headless T record",
                  "|M|b|\n|M|a|\n|S|x|\n|C|c|\n",
                  {"menu 1 T  0", "menu 2 M A 12", "menu 2 M B 6", "csa 1 S X -", "csa 1 C C 24"}},
        SmallText{"M items before the first T item never reach the catalog; names cut at 12",
                  "|M|early|\n|T|abcdefghijklmnop|\n|M|fire drill|\n|T|b|\n",
                  {"menu 1 T ABCDEFGHIJKL 31", "menu 2 M FIRE DRILL 46", "menu 1 T B 52",
                   "t 1 T ABCDEFGHIJKL 31", "t 1 T B 52"}},
        SmallText{"equal names come out in the exchange sort's order",
                  "|N|b|\n|N|b|\n|N|a|\n",
                  {"menu 1 T  0", "n 1 N A 18", "n 1 N B 12", "n 1 N B 6"}},
        SmallText{"a group of its T record alone, and empty names",
                  "|T|one|\n|T|two|\n|M\n|A\n",
                  {"menu 1 T ONE 8", "menu 1 T TWO 16", "menu 2 M  19", "csa 1 A  -", "t 1 T ONE 8",
                   "t 1 T TWO 16"}}),
    NameFrom<&SmallText::what>());

// The bundled example, whatever it holds: every record the reader finds is shown, in order.
TEST(DumpView, ExampleShowsEveryRecordInBothForms) {
  TempDir dir;
  const std::string stored = BuildCatalog(
      dir, "HELP.TXT", ReadFileBytes(std::string(ORVCAT_SOURCE_DIR) + "/examples/HELP.TXT"));
  static CatalogContents contents;
  const auto* bytes = reinterpret_cast<const unsigned char*>(stored.data());
  ASSERT_TRUE(ReadCatalog(bytes, stored.size(), contents).ok);
  RecordLines expected;
  for (int i = 0; i < contents.MenuList.count; ++i) {
    const ItemRecord& r = contents.MenuList.records[i];
    expected.push_back(
        RecordLine("menu", r.kind == 'T' ? 1 : 2, r.kind, r.name, std::to_string(r.offset)));
  }
  for (int i = 0; i < contents.NList.count; ++i) {
    const ItemRecord& r = contents.NList.records[i];
    expected.push_back(RecordLine("n", 1, 'N', r.name, std::to_string(r.offset)));
  }
  for (int i = 0; i < contents.CsaList.count; ++i) {
    const ItemRecord& r = contents.CsaList.records[i];
    // S and A records are stored without a position, so r.offset is not used for them and the line
    // gets the "-" of the views.
    expected.push_back(
        RecordLine("csa", 1, r.kind, r.name, r.kind == 'C' ? std::to_string(r.offset) : "-"));
  }
  for (int i = 0; i < contents.TList.count; ++i) {
    const ItemRecord& r = contents.TList.records[i];
    expected.push_back(RecordLine("t", 1, 'T', r.name, std::to_string(r.offset)));
  }
  // Keeps the comparison below from proving little if the example shrinks: these two lists must
  // hold at least two records, so that their order is tested.
  ASSERT_GT(contents.TList.count, 1);
  ASSERT_GT(contents.CsaList.count, 1);
  EXPECT_EQ(RecordsOfTextView(RunDump(dir, {"HELP.cat"}).out), expected);
  EXPECT_EQ(RecordsOfJsonView(RunDump(dir, {"--json", "HELP.cat"}).out), expected);
}

}  // namespace
}  // namespace orvcat::testing
