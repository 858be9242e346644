// What lint says of the bytes after a 0x1A that ends a text, read through the text seam, so a
// read of them can fail at a chosen byte.

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <string>
#include <vector>

#include "lint/early_end.h"
#include "lint/lint_run.h"
#include "scan/text_tail.h"
#include "support/case_name.h"

namespace orvcat::lint {
namespace {

// A text held in memory whose reads fail with EIO from byte failAt on (-1: never).
class FailingText : public TextSource {
 public:
  FailingText(std::string bytes, int64_t fail_at) : bytes_(std::move(bytes)), failAt_(fail_at) {}
  int64_t Size() override { return static_cast<int64_t>(bytes_.size()); }
  long ReadAt(char* buffer, size_t capacity, int64_t offset) override {
    int64_t end = static_cast<int64_t>(bytes_.size());
    if (failAt_ >= 0) {
      if (offset >= failAt_) {
        errno = EIO;
        return -1;
      }
      end = std::min(end, failAt_);
    }
    if (offset >= end) return 0;
    const auto n =
        static_cast<size_t>(std::min<int64_t>(end - offset, static_cast<int64_t>(capacity)));
    std::memcpy(buffer, bytes_.data() + offset, n);
    return static_cast<long>(n);
  }

 private:
  std::string bytes_;
  int64_t failAt_;
};

struct TailCase {
  const char* label;
  int64_t failAt;
  const char* warning;
  const char* note;  // up to the count of bytes read; "" when there is none
};

class EarlyEnd : public ::testing::TestWithParam<TailCase> {};

// The text: a 0x1A, then 5 marker lines of 7 bytes each, so long a text that the tail takes
// more than one read.
TEST_P(EarlyEnd, CountsTheMarkerLinesThatFollowAndSaysWhenTheyCouldNotAllBeRead) {
  const TailCase& c = GetParam();
  const std::string filler(3 * kScratchBytes, 'x');
  const std::string line = "|M|x|\r\n";
  const std::string text = "\x1a\r\n" + line + line + filler + "\r\n" + line + line + line;
  FailingText source(text, c.failAt);
  std::vector<char> buffer(kScratchBytes);
  const EarlyEndTexts texts = DescribeEarlyEnd(ReadTail(buffer.data(), buffer.size(), source, 1));
  EXPECT_TRUE(texts.warned);
  EXPECT_STREQ(texts.warning, c.warning);
  EXPECT_EQ(texts.noted, c.note[0] != '\0');
  if (texts.noted) {
    // The bytes read are those between the 0x1A and the failure.
    EXPECT_EQ(texts.note, c.note + std::to_string(c.failAt - 1) + " bytes read");
  }
}

INSTANTIATE_TEST_SUITE_P(
    Tails, EarlyEnd,
    ::testing::Values(
        TailCase{"ReadToItsEnd", -1,
                 "a 0x1A byte ends the text here; orvcat reads nothing after it, and 5 marker "
                 "lines follow",
                 ""},
        // Past the second marker line, in the filler, which the first read does not reach.
        TailCase{"FailingAfterTwo", 2 * kScratchBytes,
                 "a 0x1A byte ends the text here; orvcat reads nothing after it, and at least 2 "
                 "marker lines follow",
                 "what follows the 0x1A could not be read to its end (Input/output error); the "
                 "count is of the "},
        TailCase{"FailingAtOnce", 1,
                 "a 0x1A byte ends the text here; orvcat reads nothing after it, and at least 0 "
                 "marker lines follow",
                 "what follows the 0x1A could not be read to its end (Input/output error); the "
                 "count is of the "}),
    testing::NameFrom<&TailCase::label>());

}  // namespace
}  // namespace orvcat::lint
