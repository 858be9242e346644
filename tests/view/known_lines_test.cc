// The viewer's line numbers, counted on from the nearest known line, against a plain count from
// the start, asked in every order and past the text's end.

#include "view/known_lines.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

#include "scan/memory_text.h"

namespace orvcat::view {
namespace {

int64_t PlainLine(const std::string& text, int64_t offset) {
  const int64_t end = std::min<int64_t>(offset, static_cast<int64_t>(text.size()));
  return 1 + std::count(text.begin(), text.begin() + end, '\n');
}

// Counts the reads, so that a test can tell an answer that was kept from one counted again.
class CountingText : public MemoryText {
 public:
  using MemoryText::MemoryText;
  long ReadAt(char* buffer, size_t capacity, int64_t offset) override {
    ++reads;
    return MemoryText::ReadAt(buffer, capacity, offset);
  }
  int reads = 0;
};

TEST(KnownLines, AgreesWithAPlainCountInAnyOrder) {
  std::mt19937 random(7);
  // Longer than one block of the count, with lines of every length, empty ones too.
  std::string text;
  while (text.size() < 200000) {
    text.append(random() % 90, 'a');
    text.append(random() % 3 == 0 ? "\r\n\n" : "\n");
  }
  std::vector<int64_t> offsets = {0, 1, static_cast<int64_t>(text.size()) - 1,
                                  static_cast<int64_t>(text.size()),
                                  static_cast<int64_t>(text.size()) + 50};
  for (int i = 0; i < 300; ++i) offsets.push_back(random() % (text.size() + 1));
  for (int order = 0; order < 3; ++order) {
    if (order == 1) std::sort(offsets.begin(), offsets.end(), std::greater<>());
    if (order == 2) std::shuffle(offsets.begin(), offsets.end(), random);
    MemoryText source(text.data(), text.size());
    KnownLines lines;
    for (int64_t offset : offsets) {
      ASSERT_EQ(lines.LineOf(source, offset), PlainLine(text, offset))
          << "offset " << offset << ", order " << order;
    }
  }
}

TEST(KnownLines, KeepsEachAnswerAndCountsOnlyFromTheNearestLine) {
  const std::string text = std::string(100000, 'x') + "\n" + std::string(100000, 'y') + "\n\n";
  CountingText source(text.data(), text.size());
  KnownLines lines;
  EXPECT_EQ(lines.LineOf(source, 200002), 3);
  const int first_reads = source.reads;
  EXPECT_EQ(lines.LineOf(source, 200002), 3);
  EXPECT_EQ(source.reads, first_reads) << "a known offset is read again";
  // Just before a known offset: counted back over two bytes, not on from the start.
  EXPECT_EQ(lines.LineOf(source, 200000), 2);
  EXPECT_EQ(source.reads, first_reads + 1);
  EXPECT_EQ(lines.LineOf(source, 3), 1);
  EXPECT_EQ(source.reads, first_reads + 2);
}

}  // namespace
}  // namespace orvcat::view
