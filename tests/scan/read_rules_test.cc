// The read rules that the scanner, lint and dump share.

#include "scan/read_rules.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

namespace orvcat {
namespace {

TEST(ReadRulesTest, OnlyTheSixUpperCaseKindLettersAreKinds) {
  std::string kinds;
  for (int c = 0; c < 256; ++c) {
    if (IsKindLetter(static_cast<char>(c))) kinds += static_cast<char>(c);
  }
  EXPECT_EQ(kinds, "ACMNST");
}

TEST(ReadRulesTest, ReadsOfALineBeginAtItsStartAndEveryEightyBytesAfter) {
  struct Case {
    int64_t lineStart;
    int64_t at;
    int64_t readStart;
  };
  const Case cases[] = {
      {0, 0, 0},
      {0, 1, 80},
      {0, 79, 80},
      {0, 80, 80},
      {0, 81, 160},
      {10, 10, 10},
      {10, 11, 90},
      {10, 171, 250},
      {int64_t{1} << 33, (int64_t{1} << 33) + 1, (int64_t{1} << 33) + 80},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ReadStartAtOrAfter(c.lineStart, c.at), c.readStart) << c.lineStart << " " << c.at;
    if (c.lineStart < (int64_t{1} << 32)) {
      // lint steps through its buffer by indexes, which must agree.
      EXPECT_EQ(ReadStartAtOrAfter(static_cast<size_t>(c.lineStart), static_cast<size_t>(c.at)),
                static_cast<size_t>(c.readStart));
    }
  }
}

}  // namespace
}  // namespace orvcat
