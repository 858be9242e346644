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

#include "scan/chunk_classifier.h"
#include "scan/piece_scanner.h"
#include "support/scan_records.h"
#include "support/short_reads.h"
#include "support/text_shapes.h"

namespace orvcat {
namespace {

using testing::ReferenceRecords;
using testing::TextShape;
using Record = testing::ScanRecord;

Record MakeRecord(const char* text, int length, int64_t position, int64_t line) {
  return testing::MakeScanRecord(text, length, position, line);
}

using testing::ShortReads;
using testing::StringSource;

// One scanner serves every scan in this file, one after another, so anything a scan leaves behind
// could show up as a mismatch in the next.
PieceScanner scanner;

// How the scan runs: which chunk classifier, and in how many ranges.
struct Variant {
  bool narrow = false;  // SSE2 (or plain) chunks even where AVX2 is there
  int ranges = 1;
};

// Starts the shared scanner on source and collects records until a step is not a marker. A read
// error ends the loop as well, so the check of the last step tells it from a proper end; that
// check does not stop the test, and the records found so far are still returned for comparison.
std::vector<Record> ScannerRecords(TextSource& source, bool count_lines, Variant variant = {}) {
  std::vector<Record> records;
  // Wide chunks need both a variant that allows them and a machine that has them, so the default
  // variant also runs where there are none.
  StartPlannedScan(scanner, source, count_lines,
                   {variant.ranges, !variant.narrow && HasWideChunks()});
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
  StringSource whole(text);
  ShortReads source(whole, read_size);
  return ScannerRecords(source, count_lines, variant);
}

// Both entries keep one range, so only the chunk width differs; on a machine without wide chunks
// the two run alike.
const Variant kKernels[] = {{false, 1}, {true, 1}};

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
      // Each kind is added once, in order of first appearance; sorting then makes the result
      // independent of that order, so "SNMACT" becomes "ACMNST".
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
      // Each size puts the read ends elsewhere: reads of 7 end after bytes 7, 14 and 21. With the
      // two larger sizes, both kernels and both line settings, that makes 808 scans a shape.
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
          StringSource whole(text);
          // A source is used up by its scan, so each run builds a new one. The seed depends on the
          // text's seed and the longest read (2 and 100 give 114) but not on the kernel, so both
          // kernels start from the same one.
          ShortReads source(whole, longest, static_cast<uint32_t>(seed * 7 + longest));
          ASSERT_EQ(ScannerRecords(source, true, kernel), expected)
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
    // The step grows with the position, giving cuts at 0, 1, 2, 3, 5, 7, 10, 14, 19 and so on:
    // dense at the start, sparse later, which keeps the number of scans small.
    for (size_t cut = 0; cut < whole.size(); cut += 1 + cut / 3) {
      std::string text = whole;
      // Only one byte is replaced, so the text keeps its length and the bytes after the 0x1A are
      // still there to be read.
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
    // Even rounds count lines and use the first kernel, odd rounds do neither; every third round
    // has reads of at most 8 bytes. Round 3, for example, runs narrow, without line counts, in
    // such short reads.
    const bool countLines = round % 2 == 0;
    const size_t longest = round % 3 == 0 ? 8 : 200;
    StringSource whole(text);
    ShortReads source(whole, longest, static_cast<uint32_t>(round + 1));
    ASSERT_EQ(ScannerRecords(source, countLines, kKernels[round % 2]),
              ReferenceRecords(text, countLines))
        << "round " << round << ", text of " << text.size() << " bytes";
  }
}

}  // namespace
}  // namespace orvcat
