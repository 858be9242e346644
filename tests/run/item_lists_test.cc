/*
 * Checks how records are sorted by name through an index of pointers, and how closing a group
 * moves it into MenuList. CloseGroup takes the last T record as the head, appends the group's M
 * records in name order and then blanks the group's records. The tests fill the lists directly,
 * raising the counts by hand, and read the outcome back from SortIndex or MenuList.
 */
#include "run/item_lists.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace orvcat {
namespace {

using Named = std::pair<std::string, int32_t>;  // a record's name and offset

ItemRecord Record(const std::string& name, int32_t offset, char kind) {
  // The braces zero the whole record, so a name shorter than kNameMax is followed by a zero byte;
  // a longer one is cut at kNameMax.
  ItemRecord record{};
  std::memcpy(record.name, name.data(), std::min<size_t>(name.size(), kNameMax));
  record.offset = offset;
  record.kind = kind;
  return record;
}

std::unique_ptr<ItemLists> EmptyLists() {
  // make_unique value-initialises the lists, and the tests rely on the counts starting at zero.
  return std::make_unique<ItemLists>();
}

// Leaves NList.count alone, because BuildSortIndex is told how many records to sort. The caller
// must not pass more records than NList holds.
std::vector<Named> SortedBy(ItemLists& lists, const std::vector<Named>& records) {
  for (size_t i = 0; i < records.size(); ++i) {
    lists.NList.records[i] = Record(records[i].first, records[i].second, 'N');
  }
  const auto n = static_cast<int16_t>(records.size());
  BuildSortIndex(lists, lists.NList.records, n);
  std::vector<Named> out;
  for (int16_t i = 0; i < n; ++i)
    out.emplace_back(lists.SortIndex[i]->name, lists.SortIndex[i]->offset);
  return out;
}

TEST(BuildSortIndexTest, OrdersByUnsignedBytesInTheExchangeSortsOrder) {
  struct Case {
    const char* what;
    std::vector<Named> in;
    std::vector<Named> out;
  };
  // The order of equal names follows from swapping only when an earlier name is greater than a
  // later one. For B10, B20, A30 the first pass swaps B10 with A30, giving A30, B20, B10, and the
  // equal B names are then left as they are. A stable sort would give B10 before B20 and fail
  // here.
  const Case cases[] = {
      {"equal names come out as the exchange sort leaves them",
       {{"B", 10}, {"B", 20}, {"A", 30}},
       {{"A", 30}, {"B", 20}, {"B", 10}}},
      {"a longer run of equal names is not kept in text order",
       {{"B", 1}, {"A", 2}, {"B", 3}, {"A", 4}, {"B", 5}},
       {{"A", 2}, {"A", 4}, {"B", 3}, {"B", 1}, {"B", 5}}},
      {"a name that begins another sorts first", {{"ABC", 1}, {"AB", 2}}, {{"AB", 2}, {"ABC", 1}}},
      {"blank before digit before letter before a byte from 0x80 up",
       {{"\x80X", 1}, {"A", 2}, {"1", 3}, {" Z", 4}, {"\xC4", 5}, {"Z9", 6}},
       {{" Z", 4}, {"1", 3}, {"A", 2}, {"Z9", 6}, {"\x80X", 1}, {"\xC4", 5}}},
      {"an empty name sorts first", {{"A", 1}, {"", 2}}, {{"", 2}, {"A", 1}}},
      {"one record", {{"Q", 7}}, {{"Q", 7}}},
      {"no record", {}, {}},
  };
  for (const Case& c : cases) {
    auto lists = EmptyLists();
    EXPECT_EQ(SortedBy(*lists, c.in), c.out) << c.what;
  }
}

TEST(BuildSortIndexTest, RefersToTheListsOwnRecords) {
  auto lists = EmptyLists();
  lists->GroupList.records[0] = Record("ZED", 1, 'M');
  lists->GroupList.records[1] = Record("ALPHA", 2, 'M');
  BuildSortIndex(*lists, lists->GroupList.records, 2);
  // Compares addresses, since equal names and offsets could not tell a pointer into GroupList from
  // one to a copy.
  EXPECT_EQ(lists->SortIndex[0], &lists->GroupList.records[1]);
  EXPECT_EQ(lists->SortIndex[1], &lists->GroupList.records[0]);
}

// Each test begins with empty lists. AddT and AddM append in text order without a capacity check,
// so a test must stay within the lists' sizes.
class CloseGroupTest : public ::testing::Test {
 protected:
  void SetUp() override { lists = EmptyLists(); }

  void AddT(const std::string& name, int32_t offset) {
    lists->TList.records[lists->TList.count++] = Record(name, offset, 'T');
  }
  void AddM(const std::string& name, int32_t offset) {
    lists->GroupList.records[lists->GroupList.count++] = Record(name, offset, 'M');
  }
  // MenuList as kind letter, name and offset.
  std::vector<std::string> Menu() const {
    std::vector<std::string> out;
    for (int i = 0; i < lists->MenuList.count; ++i) {
      const ItemRecord& r = lists->MenuList.records[i];
      out.push_back(std::string(1, r.kind) + r.name + "@" + std::to_string(r.offset));
    }
    return out;
  }
  // Puts n records in MenuList as if earlier groups had been closed.
  void FillMenu(int n) {
    // Fills from index 0 and then sets the count, so the next CloseGroup appends at index n.
    for (int i = 0; i < n; ++i) lists->MenuList.records[i] = Record("OLD", i, 'M');
    lists->MenuList.count = static_cast<int16_t>(n);
  }

  std::unique_ptr<ItemLists> lists;
};

TEST_F(CloseGroupTest, AppendsTheLastTThenItsMItemsByName) {
  AddT("FIRST", 5);
  AddT("WELCOME", 13);
  AddM("SETUP", 42);
  AddM("BASICS", 54);
  AddM("BASICS", 60);
  ASSERT_TRUE(CloseGroup(*lists));
  // FIRST is absent because the head comes from the last T record alone. The equal BASICS names
  // happen to keep their text order here, which the sort does not promise in general.
  EXPECT_EQ(Menu(),
            (std::vector<std::string>{"TWELCOME@13", "MBASICS@54", "MBASICS@60", "MSETUP@42"}));
}

TEST_F(CloseGroupTest, WithoutAnyTItemTheHeadHasNoNameAndOffsetZero) {
  AddM("B", 7);
  AddM("A", 9);
  ASSERT_TRUE(CloseGroup(*lists));
  EXPECT_EQ(Menu(), (std::vector<std::string>{"T@0", "MA@9", "MB@7"}));

  // Even a group with neither T nor M items adds one record, the nameless head.
  auto bare = EmptyLists();
  ASSERT_TRUE(CloseGroup(*bare));
  ASSERT_EQ(bare->MenuList.count, 1);
  EXPECT_EQ(bare->MenuList.records[0].kind, 'T');
  EXPECT_STREQ(bare->MenuList.records[0].name, "");
}

TEST_F(CloseGroupTest, ResetsEveryGroupRecordButKeepsCountAndKind) {
  AddT("T", 1);
  AddM("X", 3);
  AddM("Y", 4);
  // This record lies far beyond the count of 2, so it is blanked only if the reset covers the
  // list's full capacity.
  lists->GroupList.records[kGroupCapacity - 1] = Record("LAST", 99, 'M');
  ASSERT_TRUE(CloseGroup(*lists));
  // The count survives the close, so an AddM straight afterwards would write at index 2, not at
  // the start.
  EXPECT_EQ(lists->GroupList.count, 2);
  for (const ItemRecord& r : lists->GroupList.records) {
    ASSERT_STREQ(r.name, " ");
    ASSERT_EQ(r.offset, 0);
  }
  EXPECT_EQ(lists->GroupList.records[0].kind, 'M');
  EXPECT_EQ(lists->GroupList.records[kGroupCapacity - 1].kind, 'M');
}

TEST_F(CloseGroupTest, MenuLimitIsTestedAtMRecordsOnly) {
  struct Case {
    const char* what;
    int before;                   // records in MenuList before the group
    std::vector<std::string> ms;  // the group's M items in text order
    bool passes;
    int16_t count;     // MenuList count afterwards
    const char* last;  // name of the last MenuList record
  };
  // From 396 the head makes 397, B makes 398 and Z makes 399, where the close stops with the
  // breaking record already stored. From 398 the head makes 399 untested and P makes 400, so Q is
  // never appended.
  const Case cases[] = {
      {"the M record that makes 398 passes", 396, {"A"}, true, 398, "A"},
      {"the M record that makes 399 stops", 396, {"Z", "B"}, false, 399, "Z"},
      {"a T record may make 399 untested", 398, {}, true, 399, "HEAD"},
      {"after a T record made 399 the first M makes 400", 398, {"Q", "P"}, false, 400, "P"},
  };
  for (const Case& c : cases) {
    // gtest runs SetUp once per test, so calling it again gives each case lists without the
    // records of the case before.
    SetUp();
    FillMenu(c.before);
    AddT("HEAD", 1);
    for (const std::string& m : c.ms) AddM(m, 2);
    EXPECT_EQ(CloseGroup(*lists), c.passes) << c.what;
    EXPECT_EQ(lists->MenuList.count, c.count) << c.what;
    EXPECT_STREQ(lists->MenuList.records[lists->MenuList.count - 1].name, c.last) << c.what;
  }
}

}  // namespace
}  // namespace orvcat
