// The walk from any offset against the plain reference reader: the same reads, the same
// positions, and where the text ends.

#include "scan/read_walk.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "scan/memory_text.h"
#include "support/reference_reader.h"

namespace orvcat {
namespace {

// Random texts of the bytes that decide reads: LFs, CRs, 0x1A, bars and letters, with lines
// short and long.
std::string RandomText(std::mt19937& random) {
  static constexpr char kBytes[] = "\n\r\x1a|Mab ";
  std::string text;
  const int length = static_cast<int>(random() % 400);
  for (int i = 0; i < length; ++i) {
    // Mostly letters, so that lines run past 80 characters now and then.
    text += random() % 4 == 0 ? kBytes[random() % (sizeof kBytes - 1)] : 'x';
  }
  return text;
}

std::vector<testing::ReferenceRead> ReferenceReads(const std::string& text) {
  std::vector<testing::ReferenceRead> reads;
  testing::ReferenceReader reader(text);
  testing::ReferenceRead read;
  while (reader.Next(read) == testing::ReferenceStep::kRead) reads.push_back(read);
  return reads;
}

TEST(ReadWalkTest, WalksTheReferenceReadsFromEveryReadStart) {
  std::mt19937 random(7);
  for (int n = 0; n < 300; ++n) {
    const std::string text = RandomText(random);
    const std::vector<testing::ReferenceRead> expected = ReferenceReads(text);
    MemoryText source(text.data(), text.size());
    for (size_t first = 0; first <= expected.size(); ++first) {
      const int64_t from = first == 0 ? 0 : expected[first - 1].position;
      // A small first fetch makes the walk refill in the middle of reads.
      ReadWalk walk(source, from, 1 + n % 100);
      for (size_t i = first; i < expected.size(); ++i) {
        ASSERT_TRUE(walk.Next()) << n << " from " << from;
        EXPECT_EQ(std::string(walk.text(), static_cast<size_t>(walk.length())), expected[i].text);
        EXPECT_EQ(walk.end(), expected[i].position);
        EXPECT_EQ(walk.start() + static_cast<int64_t>(walk.taken()), walk.end());
      }
      EXPECT_FALSE(walk.Next()) << n << " from " << from;
      EXPECT_FALSE(walk.failed());
      EXPECT_EQ(walk.endedByMark(), text.find('\x1a') != std::string::npos);
    }
  }
}

TEST(ReadWalkTest, ReadsPastA0x1AWhenTheBytesEndTheText) {
  const std::string text =
      "|M|A\x1a"
      "B|\r\nrest";
  MemoryText source(text.data(), text.size());
  ReadWalk to_mark(source, 0);
  ASSERT_TRUE(to_mark.Next());
  EXPECT_STREQ(to_mark.text(), "|M|A");
  EXPECT_FALSE(to_mark.Next());
  EXPECT_TRUE(to_mark.endedByMark());

  ReadWalk to_bytes(source, 0, ReadWalk::kBufferBytes, WalkEnd::kAtBytes);
  ASSERT_TRUE(to_bytes.Next());
  EXPECT_STREQ(to_bytes.text(),
               "|M|A\x1a"
               "B|\n");
  EXPECT_EQ(to_bytes.end(), 9);
  ASSERT_TRUE(to_bytes.Next());
  EXPECT_STREQ(to_bytes.text(), "rest");
  EXPECT_FALSE(to_bytes.Next());
  EXPECT_FALSE(to_bytes.endedByMark());
}

}  // namespace
}  // namespace orvcat
