// The limits one marker line breaks, in the order the catalog run tests them: the one table
// that orvcat and orvcat-lint both follow.

#include "run/item_limits.h"

#include <gtest/gtest.h>

#include <vector>

namespace orvcat {
namespace {

// Keeps the first breaks.count entries of stops, so a comparison covers both which limits broke
// and the order they were tested in; a kind that breaks nothing gives an empty vector.
std::vector<RunStop> Broken(char kind, const LimitCounts& before) {
  const ItemBreaks breaks = BrokenLimits(kind, before);
  return std::vector<RunStop>(breaks.stops, breaks.stops + breaks.count);
}

TEST(ItemLimitsTest, EachKindBreaksItsLimitsInTheRunsOrder) {
  using enum RunStop;
  struct Case {
    const char* what;
    char kind;
    // The counts as they stand before the item is added. A count limit therefore breaks one below
    // its figure: the 100th N item is tested with n at 99.
    LimitCounts before;  // group, n, t, a, ac, csa
    std::vector<RunStop> broken;
  };
  // Cases sit on both sides of a limit. At a T item, t 2 and a 3 make 2 + 3 + 1 = 6 and pass,
  // while 2 + 4 + 1 = 7 breaks. CsaList is different: it is full at 400 before the item, so 399
  // still passes.
  const Case cases[] = {
      {"the 89th M item of a group", 'M', {88, 0, 1, 0, 0, 0}, {}},
      {"the 90th M item of a group", 'M', {89, 0, 1, 0, 0, 0}, {kGroupLimit}},
      {"M items test no other count", 'M', {0, 500, 9, 9, 90, 900}, {}},
      {"the 99th N item", 'N', {0, 98, 0, 0, 0, 0}, {}},
      {"the 100th N item", 'N', {0, 99, 0, 0, 0, 0}, {kNLimit}},
      {"a sixth of T and A, at a T item", 'T', {0, 0, 2, 3, 3, 3}, {}},
      {"a seventh of T and A, at a T item", 'T', {0, 0, 2, 4, 4, 4}, {kTopLimitAtT}},
      {"a seventh of T and A, at an A item", 'A', {0, 0, 4, 2, 2, 2}, {kTopLimitAtA}},
      {"A items are not tested against A + C", 'A', {0, 0, 1, 0, 19, 19}, {}},
      {"the 20th of A and C, at a C item", 'C', {0, 0, 0, 6, 19, 19}, {kAcLimit}},
      {"a C item finds CsaList full", 'C', {0, 0, 0, 0, 0, 400}, {kCsaFull}},
      {"a full CsaList is tested before A + C", 'C', {0, 0, 0, 0, 19, 400}, {kCsaFull, kAcLimit}},
      {"the 400th S item", 'S', {0, 0, 0, 0, 0, 399}, {}},
      {"an S item finds CsaList full", 'S', {0, 0, 0, 0, 0, 400}, {kCsaFull}},
      {"S items test no other count", 'S', {500, 500, 9, 9, 90, 0}, {}},
      {"an A item finds CsaList full", 'A', {0, 0, 0, 0, 0, 400}, {kCsaFull}},
      {"T + A is tested before a full CsaList",
       'A',
       {0, 0, 6, 0, 0, 400},
       {kTopLimitAtA, kCsaFull}},
      {"counts past 32 bits, as a lint keeps them",
       'N',
       {0, int64_t{1} << 33, 0, 0, 0, 0},
       {kNLimit}},
      {"a lower-case letter is no kind", 'm', {89, 99, 6, 6, 19, 400}, {}},
      {"an unknown letter is no kind", 'X', {89, 99, 6, 6, 19, 400}, {}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Broken(c.kind, c.before), c.broken) << c.what;
  }
}

// Compares field by field, so a field added to LimitCounts must be added here too or a wrong count
// would go unnoticed.
bool operator==(const LimitCounts& a, const LimitCounts& b) {
  return a.group == b.group && a.n == b.n && a.t == b.t && a.a == b.a && a.ac == b.ac &&
         a.csa == b.csa;
}

TEST(ItemLimitsTest, EachKindRaisesTheCountsItIsTestedOn) {
  struct Case {
    char kind;
    LimitCounts after;  // from {5, 5, 5, 5, 5, 5}
  };
  // Starting from 5 shows a reset as well as a raise: T sets group back to 0, while A raises a, ac
  // and csa together.
  const Case cases[] = {
      {'M', {6, 5, 5, 5, 5, 5}}, {'N', {5, 6, 5, 5, 5, 5}}, {'T', {0, 5, 6, 5, 5, 5}},
      {'C', {5, 5, 5, 5, 6, 6}}, {'S', {5, 5, 5, 5, 5, 6}}, {'A', {5, 5, 5, 6, 6, 6}},
      {'m', {5, 5, 5, 5, 5, 5}}, {'X', {5, 5, 5, 5, 5, 5}},
  };
  for (const Case& c : cases) {
    LimitCounts counts{5, 5, 5, 5, 5, 5};
    CountItem(c.kind, counts);
    EXPECT_TRUE(counts == c.after) << c.kind;
  }
}

TEST(ItemLimitsTest, ClosingAGroupTestsOnlyItsMRecordsAgainstTheMenuLimit) {
  struct Case {
    const char* what;
    int64_t menuBefore;
    int64_t groupItems;
    GroupClose close;
  };
  // A closed group adds one T record and then its M records: 300 + 1 + 97 = 398 passes, and 98 M
  // records reach 399 at the last one. breakingM counts from 1, and 0 means that no M record broke
  // the limit.
  const Case cases[] = {
      {"a group that fills the menu to its limit", 300, 97, {398, 0}},
      {"one M record more breaks it at that record", 300, 98, {399, 98}},
      {"the T record alone is never tested", 398, 0, {399, 0}},
      {"after a T record past the limit, the first M record breaks it", 398, 3, {402, 1}},
      {"a T record reaching the limit leaves the first M record to break it", 397, 1, {399, 1}},
  };
  for (const Case& c : cases) {
    const GroupClose close = CloseGroupCounts(c.menuBefore, c.groupItems);
    EXPECT_EQ(close.menuAfter, c.close.menuAfter) << c.what;
    EXPECT_EQ(close.breakingM, c.close.breakingM) << c.what;
  }
}

}  // namespace
}  // namespace orvcat
