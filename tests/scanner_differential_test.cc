// The fast scanner against the plain reference reader: the same marker records (kind, name,
// position, line) on the generated shapes of large texts and on many small random texts,
// with the source's reads ending at every position.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include "scan/marker_name.h"
#include "scan/piece_scanner.h"
#include "support/reference_reader.h"
#include "support/text_shapes.h"

namespace orvcat {
namespace {

using testing::TextShape;

struct Record {
  char kind;
  std::string name;
  int64_t position;
  int64_t line;  // 0 when lines are not counted
  bool operator==(const Record&) const = default;
};

std::ostream& operator<<(std::ostream& out, const Record& r) {
  return out << r.kind << " [" << r.name << "] @" << r.position << " line " << r.line;
}

Record MakeRecord(const char* text, int length, int64_t position, int64_t line) {
  char name[kNameStorage];
  ReadMarkerName(text, length, name);
  return Record{text[1], name, position, line};
}

std::vector<Record> ReferenceRecords(const std::string& text, bool count_lines) {
  std::vector<Record> records;
  for (const testing::ReferenceRead& read : testing::ReadMarkerReads(text).reads) {
    if (read.text.size() < 2 ||
        std::string_view("MNTCSA").find(read.text[1]) == std::string_view::npos) {
      continue;
    }
    records.push_back(MakeRecord(read.text.c_str(), static_cast<int>(read.text.size()),
                                 read.position, count_lines ? read.line : 0));
  }
  return records;
}

// Hands out a text in reads whose lengths are drawn at random up to what is asked for, so
// that a block may end anywhere, a chunk of the scan included.
class RaggedSource : public TextSource {
 public:
  RaggedSource(const std::string& text, uint32_t seed, size_t longest)
      : text_(text), rng_(seed), longest_(longest) {}
  bool fillEveryRead = false;

  long Read(char* buffer, size_t capacity) override {
    const size_t most = std::min({capacity, longest_, text_.size() - at_});
    size_t n = most;
    if (!fillEveryRead && most > 0) n = std::uniform_int_distribution<size_t>(1, most)(rng_);
    std::memcpy(buffer, text_.data() + at_, n);
    at_ += n;
    return static_cast<long>(n);
  }

 private:
  const std::string& text_;
  std::mt19937 rng_;
  size_t longest_;
  size_t at_ = 0;
};

PieceScanner scanner;

std::vector<Record> ScannerRecords(TextSource& source, size_t read_size, bool count_lines) {
  std::vector<Record> records;
  StartPieceScanner(scanner, source, read_size, count_lines);
  MarkerPiece piece{};
  PieceStep step;
  while ((step = NextMarkerPiece(scanner, &piece)) == PieceStep::kMarker) {
    records.push_back(MakeRecord(piece.text, piece.length, piece.position, piece.line));
  }
  EXPECT_EQ(step, PieceStep::kEnd);
  return records;
}

// Reads of read_size bytes, as from a file: the source fills every read it is asked for.
std::vector<Record> ScanInReadsOf(const std::string& text, size_t read_size, bool count_lines) {
  RaggedSource source(text, 0, read_size);
  source.fillEveryRead = true;
  return ScannerRecords(source, read_size, count_lines);
}

const TextShape kShapes[] = {TextShape::kProse, TextShape::kTables, TextShape::kLong};

std::string ShapeName(TextShape shape) {
  switch (shape) {
    case TextShape::kProse:
      return "prose";
    case TextShape::kTables:
      return "tables";
    case TextShape::kLong:
      return "long lines";
  }
  return "?";
}

TEST(ScannerDifferentialTest, GeneratedShapesHoldMarkerLinesOfEveryKind) {
  // Otherwise the comparisons below could agree on nothing.
  for (TextShape shape : kShapes) {
    const std::vector<Record> records = ReferenceRecords(testing::MakeText(shape, 6000), false);
    std::string kinds;
    for (const Record& r : records) {
      if (kinds.find(r.kind) == std::string::npos) kinds += r.kind;
    }
    std::sort(kinds.begin(), kinds.end());
    EXPECT_EQ(kinds, "ACMNST") << ShapeName(shape);
  }
}

TEST(ScannerDifferentialTest, GeneratedShapesAtEveryReadSize) {
  for (TextShape shape : kShapes) {
    const std::string text = testing::MakeText(shape, 6000);
    for (bool countLines : {false, true}) {
      const std::vector<Record> expected = ReferenceRecords(text, countLines);
      std::vector<size_t> sizes;
      for (size_t n = 1; n <= 200; ++n) sizes.push_back(n);
      sizes.push_back(4096);
      sizes.push_back(kBlockCapacity);
      for (size_t n : sizes) {
        ASSERT_EQ(ScanInReadsOf(text, n, countLines), expected)
            << ShapeName(shape) << ", reads of " << n << ", lines counted " << countLines;
      }
    }
  }
}

TEST(ScannerDifferentialTest, GeneratedShapesInRaggedReads) {
  for (TextShape shape : kShapes) {
    for (uint64_t seed = 1; seed <= 2; ++seed) {
      const std::string text = testing::MakeText(shape, 1 << 20, seed);
      const std::vector<Record> expected = ReferenceRecords(text, true);
      ASSERT_GT(expected.size(), 600u) << "the text should hold its marker lines";
      for (size_t longest : {size_t{100}, size_t{5000}, kBlockCapacity}) {
        RaggedSource source(text, static_cast<uint32_t>(seed * 7 + longest), longest);
        ASSERT_EQ(ScannerRecords(source, kBlockCapacity, true), expected)
            << ShapeName(shape) << " seed " << seed << ", reads up to " << longest;
      }
    }
  }
}

TEST(ScannerDifferentialTest, GeneratedShapesCutShortByA0x1A) {
  for (TextShape shape : kShapes) {
    const std::string whole = testing::MakeText(shape, 3000);
    for (size_t cut = 0; cut < whole.size(); cut += 1 + cut / 3) {
      std::string text = whole;
      text[cut] = 0x1A;
      const std::vector<Record> expected = ReferenceRecords(text, true);
      for (size_t n : {size_t{1}, size_t{63}, size_t{64}, size_t{100}, kBlockCapacity}) {
        ASSERT_EQ(ScanInReadsOf(text, n, true), expected)
            << ShapeName(shape) << ", 0x1A at " << cut << ", reads of " << n;
      }
    }
  }
}

// Random texts of the bytes that matter to the scan, lines of all lengths among them.
std::string RandomText(std::mt19937& rng) {
  static const char kBytes[] = "||||MNTCSAa -\r\r\n\n\x1A";
  std::uniform_int_distribution<size_t> pick(0, sizeof kBytes - 2);
  std::uniform_int_distribution<int> percent(0, 99);
  const int length = std::uniform_int_distribution<int>(0, 700)(rng);
  // Texts with few line ends give long lines, with many short ones; 0x1A is rare in both.
  const int lineEndPercent = percent(rng) < 40 ? 2 : 100;
  std::string text;
  for (int i = 0; i < length; ++i) {
    char c = kBytes[pick(rng)];
    if ((c == '\n' || c == 0x1A) && percent(rng) >= lineEndPercent) c = 'x';
    if (c == 0x1A && percent(rng) < 90) c = 'y';
    text.push_back(c);
  }
  return text;
}

TEST(ScannerDifferentialTest, ManySmallRandomTextsInRaggedReads) {
  std::mt19937 rng(4);
  for (int round = 0; round < 4000; ++round) {
    const std::string text = RandomText(rng);
    const bool countLines = round % 2 == 0;
    const size_t longest = round % 3 == 0 ? 8 : 200;
    RaggedSource source(text, static_cast<uint32_t>(round), longest);
    ASSERT_EQ(ScannerRecords(source, kBlockCapacity, countLines),
              ReferenceRecords(text, countLines))
        << "round " << round << ", text of " << text.size() << " bytes";
  }
}

}  // namespace
}  // namespace orvcat
