// The fast scanner against the plain reference reader: the same marker records (kind, name,
// position, line) on the generated shapes of large texts and on many small random texts,
// with the source's reads ending at every position.

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "scan/piece_scanner.h"
#include "scan/text_mapping.h"
#include "support/scan_records.h"
#include "support/text_shapes.h"

namespace orvcat {
namespace {

using testing::FileSource;
using testing::ReferenceRecords;
using testing::TextShape;
using Record = testing::ScanRecord;

Record MakeRecord(const char* text, int length, int64_t position, int64_t line) {
  return testing::MakeScanRecord(text, length, position, line);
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

// How the scan runs: which chunk classifier, and for a mapped text the window it maps.
struct Variant {
  bool narrow = false;   // SSE2 (or plain) chunks even where AVX2 is there
  size_t mapWindow = 0;  // 0: the scanner's own
};

std::vector<Record> ScannerRecords(TextSource& source, size_t read_size, bool count_lines,
                                   Variant variant = {}) {
  std::vector<Record> records;
  StartPieceScanner(scanner, source, read_size, count_lines);
  if (variant.narrow) scanner.wide = false;
  if (variant.mapWindow != 0) scanner.mapWindow = variant.mapWindow;
  MarkerPiece piece{};
  PieceStep step;
  while ((step = NextMarkerPiece(scanner, &piece)) == PieceStep::kMarker) {
    records.push_back(MakeRecord(piece.text, piece.length, piece.position, piece.line));
  }
  EXPECT_EQ(step, PieceStep::kEnd);
  return records;
}

// Reads of read_size bytes, as from a file: the source fills every read it is asked for.
std::vector<Record> ScanInReadsOf(const std::string& text, size_t read_size, bool count_lines,
                                  Variant variant = {}) {
  RaggedSource source(text, 0, read_size);
  source.fillEveryRead = true;
  return ScannerRecords(source, read_size, count_lines, variant);
}

const Variant kKernels[] = {{false, 0}, {true, 0}};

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
        for (const Variant& kernel : kKernels) {
          ASSERT_EQ(ScanInReadsOf(text, n, countLines, kernel), expected)
              << ShapeName(shape) << ", reads of " << n << ", lines counted " << countLines
              << ", narrow " << kernel.narrow;
        }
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
        for (const Variant& kernel : kKernels) {
          RaggedSource source(text, static_cast<uint32_t>(seed * 7 + longest), longest);
          ASSERT_EQ(ScannerRecords(source, kBlockCapacity, true, kernel), expected)
              << ShapeName(shape) << " seed " << seed << ", reads up to " << longest << ", narrow "
              << kernel.narrow;
        }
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
        for (const Variant& kernel : kKernels) {
          ASSERT_EQ(ScanInReadsOf(text, n, true, kernel), expected)
              << ShapeName(shape) << ", 0x1A at " << cut << ", reads of " << n << ", narrow "
              << kernel.narrow;
        }
      }
    }
  }
}

TEST(ScannerDifferentialTest, ManySmallRandomTextsInRaggedReads) {
  std::mt19937 rng(4);
  for (int round = 0; round < 4000; ++round) {
    const std::string text = testing::RandomScanText(rng);
    const bool countLines = round % 2 == 0;
    const size_t longest = round % 3 == 0 ? 8 : 200;
    RaggedSource source(text, static_cast<uint32_t>(round), longest);
    ASSERT_EQ(ScannerRecords(source, kBlockCapacity, countLines, kKernels[round % 2]),
              ReferenceRecords(text, countLines))
        << "round " << round << ", text of " << text.size() << " bytes";
  }
}

// Windows of two pages up: pieces straddle their ends, and a window ends inside a chunk.
TEST(ScannerDifferentialTest, MappedTextsInWindowsOfEverySize) {
  const size_t page = MapAlignment();
  for (TextShape shape : kShapes) {
    std::string text = testing::MakeText(shape, static_cast<int64_t>(40 * page));
    FileSource file(text);
    ASSERT_GT(MappableSize(file.MapDescriptor()), 0) << "a regular file can be mapped";
    const std::vector<Record> expected = ReferenceRecords(text, true);
    for (size_t pages : {size_t{2}, size_t{3}, size_t{7}, size_t{0}}) {
      for (const Variant& kernel : kKernels) {
        ASSERT_EQ(ScannerRecords(file, kBlockCapacity, true, {kernel.narrow, pages * page}),
                  expected)
            << ShapeName(shape) << ", windows of " << pages << " pages, narrow " << kernel.narrow;
        ASSERT_NE(scanner.mapFd, -1) << "the text was mapped, not read";
      }
    }
  }
}

TEST(ScannerDifferentialTest, MappedRandomTextsWithMarkersAcrossWindowEnds) {
  const size_t page = MapAlignment();
  std::mt19937 rng(11);
  for (int round = 0; round < 60; ++round) {
    // Random bytes around each window end, plain lines between them.
    std::string text = testing::MakeText(TextShape::kTables, static_cast<int64_t>(6 * page),
                                         static_cast<uint64_t>(round));
    for (size_t end = 2 * page; end < text.size(); end += 2 * page) {
      const std::string bytes = testing::RandomScanText(rng).substr(0, 200);
      text.replace(end - std::min(end, bytes.size() / 2), bytes.size(), bytes);
    }
    FileSource file(text);
    ASSERT_EQ(ScannerRecords(file, kBlockCapacity, round % 2 == 0, {round % 3 == 0, 2 * page}),
              ReferenceRecords(text, round % 2 == 0))
        << "round " << round;
    ASSERT_NE(scanner.mapFd, -1) << "the text was mapped, not read";
  }
}

TEST(ScannerDifferentialTest, MappedMarkerLinesAtEveryPlaceAroundAWindowEnd) {
  const size_t page = MapAlignment();
  const std::string snippets[] = {
      "\n|T|abc\x1A"
      "def|\n|T|x|\n",
      "\r\n|T|" + std::string(77, 'x') + "\r\n|M|y|\r\n",
      "\n|C" + std::string(78, '-') + "|S|z",
      "\n|\r\n|N|\r\n",
  };
  for (const std::string& snippet : snippets) {
    for (size_t before = 0; before <= 90; ++before) {
      std::string text(3 * page, 'a');
      text.replace(2 * page - before, snippet.size(), snippet);
      FileSource file(text);
      ASSERT_EQ(ScannerRecords(file, kBlockCapacity, true, {false, 2 * page}),
                ReferenceRecords(text, true))
          << "snippet " << &snippet - snippets << ", " << before << " bytes before the end";
      ASSERT_NE(scanner.mapFd, -1) << "the text was mapped, not read";
    }
  }
}

TEST(ScannerDifferentialTest, BlocksSmallerThanAPageAreReadNotMapped) {
  const std::string text = testing::MakeText(TextShape::kTables, 20000);
  FileSource file(text);
  for (size_t n : {size_t{1}, size_t{7}, size_t{100}}) {
    EXPECT_EQ(ScannerRecords(file, n, true), ReferenceRecords(text, true)) << "reads of " << n;
    EXPECT_EQ(scanner.mapFd, -1);
    ASSERT_EQ(::lseek(file.MapDescriptor(), 0, SEEK_SET), 0);
  }
}

TEST(ScannerDifferentialTest, AMappingThatFailsIsReadInstead) {
  // A window of one byte maps; the next one would begin off a page and cannot, so the scan
  // reads the text on from there.
  const std::string text = testing::MakeText(TextShape::kProse, 20000);
  FileSource file(text);
  EXPECT_EQ(ScannerRecords(file, kBlockCapacity, true, {false, 1}), ReferenceRecords(text, true));
  EXPECT_EQ(scanner.mapFd, -1) << "the text was read";
}

// Starts the scanner on file with mapped windows of window bytes and takes its first marker.
void TakeFirstMarkerMapped(FileSource& file, size_t window, MarkerPiece* piece) {
  StartPieceScanner(scanner, file, kBlockCapacity, false);
  scanner.mapWindow = window;
  ASSERT_EQ(NextMarkerPiece(scanner, piece), PieceStep::kMarker);
}

TEST(ScannerDifferentialTest, AMappedTextCutShortWhileScannedEndsWhereItWasCut) {
  const size_t page = MapAlignment();
  const std::string text = testing::MakeText(TextShape::kLong, static_cast<int64_t>(12 * page));
  FileSource file(text);
  MarkerPiece piece{};
  ASSERT_NO_FATAL_FAILURE(TakeFirstMarkerMapped(file, 4 * page, &piece));
  ASSERT_LT(piece.position, static_cast<int64_t>(4 * page)) << "the first window is mapped";
  // The window in memory stays whole; the windows after it are gone.
  ASSERT_EQ(::truncate(file.path().c_str(), static_cast<off_t>(4 * page)), 0);
  std::vector<Record> records;
  PieceStep step;
  while ((step = NextMarkerPiece(scanner, &piece)) == PieceStep::kMarker) {
    records.push_back(MakeRecord(piece.text, piece.length, piece.position, 0));
  }
  EXPECT_EQ(step, PieceStep::kEnd);
  EXPECT_EQ(scanner.mapFd, -1) << "the missing window was read, and found at the end";
  std::vector<Record> expected = ReferenceRecords(text.substr(0, 4 * page), false);
  expected.erase(expected.begin());
  EXPECT_EQ(records, expected);
}

TEST(ScannerDifferentialTest, AMappedTextCutInsideItsWindowIsAReadErrorNotACrash) {
  const size_t page = MapAlignment();
  const std::string text = testing::MakeText(TextShape::kLong, static_cast<int64_t>(12 * page));
  FileSource file(text);
  MarkerPiece piece{};
  ASSERT_NO_FATAL_FAILURE(TakeFirstMarkerMapped(file, 4 * page, &piece));
  ASSERT_LT(piece.position, static_cast<int64_t>(page)) << "the first window is mapped";
  // The pages of the window in memory behind the first are gone now.
  ASSERT_EQ(::truncate(file.path().c_str(), static_cast<off_t>(page)), 0);
  PieceStep step;
  while ((step = NextMarkerPiece(scanner, &piece)) == PieceStep::kMarker) {
    ASSERT_LE(piece.position, static_cast<int64_t>(page));
  }
  EXPECT_EQ(step, PieceStep::kReadError);
  EXPECT_EQ(NextMarkerPiece(scanner, &piece), PieceStep::kReadError) << "and stays one";
}

}  // namespace
}  // namespace orvcat
