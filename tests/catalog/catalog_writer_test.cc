/*
 * Checks the bytes WriteCatalog produces by filling item lists, writing them and undoing the
 * transform, so that expected catalogs can be spelled out as plain text. WriterFixture holds all
 * that one write needs: a test fills lists, calls WritePlain, and only then looks at out or
 * Stored. The worked example and the position fields are also read back through ReadCatalog, which
 * shows that the two sides agree. Only the test of repeated writes compares stored bytes, because
 * the scrambler's state shows there.
 */
#include "catalog/catalog_writer.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <memory>
#include <string>

#include "catalog/catalog_reader.h"
#include "support/records.h"
#include "support/run_binary.h"

namespace orvcat {
namespace {

using testing::Append;
using testing::Item;

using testing::PlainCatalog;

// The lists, the scrambler and the output of one write, zeroed as a run's static storage is.
struct WriterFixture {
  ItemLists lists{};
  Scrambler scrambler{};
  CatalogBuffer out{};

  // The stored bytes as they are. The length is passed along because they may include NUL; before
  // a write, out is zeroed and this is empty.
  std::string Stored() const {
    return std::string(reinterpret_cast<const char*>(out.bytes), out.length);
  }
  // Runs the write and returns its result with the transform undone. It also leaves the stored
  // bytes in out and the sort order in lists.SortIndex for later checks.
  std::string WritePlain() {
    WriteCatalog(lists, scrambler, out);
    return PlainCatalog(Stored());
  }
};

std::string Blanks(int n) {
  return std::string(static_cast<size_t>(n), ' ');
}

// The N and T items are added out of name order, INDEX before GLOSSARY and WELCOME before
// APPENDIX, so the writer has to sort them. The menu must keep the order given here. Each T item
// stands in both MenuList and TList, as it is written in both sections.
void FillWorkedExample(ItemLists& l) {
  Append(l.MenuList, Item('T', "WELCOME", 13));
  Append(l.MenuList, Item('M', "BASICS", 54));
  Append(l.MenuList, Item('M', "SETUP", 42));
  Append(l.MenuList, Item('T', "APPENDIX", 89));
  Append(l.MenuList, Item('M', "PRINT", 100));
  Append(l.NList, Item('N', "INDEX", 65));
  Append(l.NList, Item('N', "GLOSSARY", 124));
  Append(l.TList, Item('T', "WELCOME", 13));
  Append(l.TList, Item('T', "APPENDIX", 89));
  Append(l.CsaList, Item('C', "HELP", 75));
  Append(l.CsaList, Item('S', "NOTE", 110));
  Append(l.CsaList, Item('A', "ABOUT", 135));
}

template <typename List>
void ExpectRecords(const List& list, const std::vector<ItemRecord>& expected) {
  // Guards the loop, which runs over expected and would otherwise index past the records that were
  // read.
  ASSERT_EQ(list.count, static_cast<int>(expected.size()));
  for (size_t i = 0; i < expected.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(list.records[i].kind, expected[i].kind);
    EXPECT_STREQ(list.records[i].name, expected[i].name);
    EXPECT_EQ(list.records[i].offset, expected[i].offset);
  }
}

TEST(WriteCatalog, WorkedExampleGivesThe182PlainBytesAndReadsBack) {
  auto f = std::make_unique<WriterFixture>();
  FillWorkedExample(f->lists);
  const std::string expected =
      "#MK|"
      "TWELCOME|13" +
      Blanks(5) + "MBASICS|54" + Blanks(5) + "MSETUP|42" + Blanks(5) + "TAPPENDIX|89" + Blanks(5) +
      "MPRINT|100" + Blanks(4) +
      "#JJ|"
      "NGLOSSARY|124" +
      Blanks(4) + "NINDEX|65" + Blanks(5) +
      "#CZ|"
      "CHELP|75" +
      Blanks(5) +
      "SNOTE|"
      "AABOUT|"
      "#AA|"
      "TAPPENDIX|89" +
      Blanks(5) + "TWELCOME|13" + Blanks(5);
  // Checks the expected text itself: the four sections take 80, 35, 30 and 37 bytes with their
  // tags, 182 in all.
  ASSERT_EQ(expected.size(), 182u);
  EXPECT_EQ(f->WritePlain(), expected);
  EXPECT_FALSE(f->out.overflowed);
  EXPECT_STREQ(f->lists.SortIndex[0]->name, "APPENDIX") << "SortIndex keeps the TList order";

  auto read = std::make_unique<CatalogContents>();
  const CatalogReadResult result = ReadCatalog(f->out.bytes, f->out.length, *read);
  ASSERT_TRUE(result.ok) << result.fault << " at " << result.faultPosition;
  ExpectRecords(read->MenuList,
                {Item('T', "WELCOME", 13), Item('M', "BASICS", 54), Item('M', "SETUP", 42),
                 Item('T', "APPENDIX", 89), Item('M', "PRINT", 100)});
  ExpectRecords(read->NList, {Item('N', "GLOSSARY", 124), Item('N', "INDEX", 65)});
  // S and A records are stored without a position, so the 110 and 135 that went in come back as 0.
  ExpectRecords(read->CsaList,
                {Item('C', "HELP", 75), Item('S', "NOTE", 0), Item('A', "ABOUT", 0)});
  ExpectRecords(read->TList, {Item('T', "APPENDIX", 89), Item('T', "WELCOME", 13)});
}

TEST(WriteCatalog, WritingTwiceGivesIdenticalFiles) {
  auto first = std::make_unique<WriterFixture>();
  auto second = std::make_unique<WriterFixture>();
  FillWorkedExample(first->lists);
  FillWorkedExample(second->lists);
  // Must come before the write, so that the two fixtures start from different scrambler states.
  StepKey(second->scrambler);  // a used state: the writer must reset it
  first->WritePlain();
  second->WritePlain();
  // Compares the scrambled bytes, where a key state left over from before the write would show.
  EXPECT_EQ(first->Stored(), second->Stored());
}

// Plain bytes of small catalogs, each showing one rule of the record layout.
TEST(WriteCatalog, RecordLayout) {
  struct Case {
    const char* what;
    std::function<void(ItemLists&)> fill;
    std::string plain;
  };
  // An S record ends at its bar, with no number or padding, so in the case that ends with one the
  // next tag follows at once.
  const Case cases[] = {
      {"four empty lists", [](ItemLists&) {}, "#MK|#JJ|#CZ|#AA|"},
      {"a text without marker lines", [](ItemLists& l) { Append(l.MenuList, Item('T', "", 0)); },
       "#MK|T|0" + Blanks(6) + "#JJ|#CZ|#AA|"},
      {"a name of 12 characters, whole",
       [](ItemLists& l) { Append(l.MenuList, Item('M', "ABCDEFGHIJKL", 7)); },
       "#MK|MABCDEFGHIJKL|7" + Blanks(6) + "#JJ|#CZ|#AA|"},
      {"a name ending in a line feed",
       [](ItemLists& l) { Append(l.CsaList, Item('C', "HELP\n", 5)); },
       "#MK|#JJ|#CZ|CHELP\n|5" + Blanks(6) + "#AA|"},
      {"an S record last before the T section",
       [](ItemLists& l) {
         Append(l.CsaList, Item('C', "HELP", 75));
         Append(l.CsaList, Item('S', "NOTE", 110));
       },
       "#MK|#JJ|#CZ|CHELP|75" + Blanks(5) + "SNOTE|#AA|"},
      {"N and T records ignore their kind and are written in exchange-sort order",
       [](ItemLists& l) {
         // Pointers to the first records give both lists one type to loop over, whatever their
         // array lengths. The exchange sort leaves B 10 and B 20 alone, as the names are equal,
         // then swaps B 10 with A 30, giving A 30, B 20, B 10. A stable sort would put B 10 before
         // B 20. The kind '?' comes out as N or T, by section.
         for (auto* list : {&l.NList.records[0], &l.TList.records[0]}) {
           list[0] = Item('?', "B", 10);
           list[1] = Item('?', "B", 20);
           list[2] = Item('?', "A", 30);
         }
         // Records stored directly into the array do not change the count, and the writer needs it
         // to see them.
         l.NList.count = 3;
         l.TList.count = 3;
       },
       "#MK|#JJ|NA|30" + Blanks(5) + "NB|20" + Blanks(5) + "NB|10" + Blanks(5) + "#CZ|#AA|TA|30" +
           Blanks(5) + "TB|20" + Blanks(5) + "TB|10" + Blanks(5)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // A new fixture for each case, so that no items of the case before are written again.
    auto f = std::make_unique<WriterFixture>();
    c.fill(f->lists);
    EXPECT_EQ(f->WritePlain(), c.plain);
  }
}

TEST(WriteCatalog, PositionField) {
  struct Case {
    int32_t offset;
    std::string field;
  };
  // The field is left-aligned and filled with blanks to seven characters, the minus sign included:
  // -5 takes five blanks and -1234567 is already eight long. Longer numbers are written whole.
  // INT32_MIN is its own case because its positive value does not fit in an int32_t.
  const Case cases[] = {
      {0, "0" + Blanks(6)},   {99, "99" + Blanks(5)},     {1234567, "1234567"},
      {12345678, "12345678"}, {1000000000, "1000000000"}, {2147483647, "2147483647"},
      {-5, "-5" + Blanks(5)}, {-1234567, "-1234567"},     {INT32_MIN, "-2147483648"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.offset);
    auto f = std::make_unique<WriterFixture>();
    Append(f->lists.MenuList, Item('M', "X", c.offset));
    EXPECT_EQ(f->WritePlain(), "#MK|MX|" + c.field + "#JJ|#CZ|#AA|");

    // Reading back shows that the reader finds the field's end at each width, with padding or
    // without.
    auto read = std::make_unique<CatalogContents>();
    const CatalogReadResult result = ReadCatalog(f->out.bytes, f->out.length, *read);
    ASSERT_TRUE(result.ok) << result.fault << " at " << result.faultPosition;
    ASSERT_EQ(read->MenuList.count, 1);
    EXPECT_EQ(read->MenuList.records[0].offset, c.offset);
  }
}

}  // namespace
}  // namespace orvcat
