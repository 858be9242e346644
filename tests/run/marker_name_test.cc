/*
 * Checks that a marker's name starts at index 3 whatever index 2 holds, has its ASCII letters
 * upper-cased, and ends at a '|', a zero byte, twelve characters or the end of the read.
 */
#include "run/marker_name.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace orvcat {
namespace {

TEST(ReadMarkerNameTest, TakesTheNameFromIndexThreeOfTheDeliveredRead) {
  struct Case {
    std::string read;  // the delivered read, its length included
    const char* name;
  };
  const Case cases[] = {
      {"|M|fire drill|", "FIRE DRILL"},
      {"|M|abcdefghijklmnop|", "ABCDEFGHIJKL"},
      {"|TxSafety|", "SAFETY"},
      {"|T|Safety\n", "SAFETY\n"},
      {"|M|abcdefghijk\n", "ABCDEFGHIJK\n"},
      {"|M|abcdefghijkl\n", "ABCDEFGHIJKL"},
      {"|M\n", ""},
      {"|M|", ""},
      {"|M", ""},
      {"|M|\n", "\n"},
      {"|M||name|", ""},
      {"|M|\x81\xC4z|", "\x81\xC4Z"},
      {"|M|`az{@AZ[|", "`AZ{@AZ["},
      {"|M|a\r|", "A\r"},
      {std::string("|M|ab\0cd|", 9), "AB"},
  };
  for (const Case& c : cases) {
    char name[kNameStorage];
    // Filling with '#' exposes a missing terminator, which zeroed storage would hide.
    std::memset(name, '#', sizeof name);
    ReadMarkerName(c.read.data(), static_cast<int>(c.read.size()), name);
    EXPECT_STREQ(name, c.name) << "read: " << c.read;
  }
}

TEST(ReadMarkerNameTest, ReadsNothingPastTheDeliveredLength) {
  const char text[] = "|M|abcdef|";
  char name[kNameStorage];
  // Length 5 covers "|M|ab", so the c that follows must not appear.
  ReadMarkerName(text, 5, name);
  EXPECT_STREQ(name, "AB");
}

}  // namespace
}  // namespace orvcat
