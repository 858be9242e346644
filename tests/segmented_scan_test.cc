// The scan of a large file by workers side by side against the plain reference reader: the
// same marker records with segment ends falling at every place, when a segment holds more
// than it can hand over, and when a read fails or finds the file cut short.

#include <gtest/gtest.h>

#include <atomic>
#include <iterator>
#include <random>
#include <string>
#include <vector>

#include "scan/piece_scanner.h"
#include "scan/text_mapping.h"
#include "support/reference_reader.h"
#include "support/scan_records.h"
#include "support/text_shapes.h"

namespace orvcat {
namespace {

using testing::FileSource;
using testing::ReferenceRecords;
using testing::TextShape;
using Record = testing::ScanRecord;

PieceScanner scanner;

// How the workers run.
struct Workers {
  int count;
  size_t segmentBytes;
  SegmentReader read = ReadTextAt;
};

struct SegmentedScan {
  std::vector<Record> records;
  PieceStep last;
  bool segmented;  // the workers found the first marker line
};

// Scans file to its end with the workers as given.
SegmentedScan ScanWithWorkers(FileSource& file, Workers workers) {
  SegmentedScan scan{{}, PieceStep::kEnd, false};
  StartPieceScanner(scanner, file, kBlockCapacity, false);
  scanner.workers = workers.count;
  scanner.segmentBytes = workers.segmentBytes;
  scanner.segmentRead = workers.read;
  scanner.workersFrom = 0;
  MarkerPiece piece{};
  while ((scan.last = NextMarkerPiece(scanner, &piece)) == PieceStep::kMarker) {
    if (scan.records.empty()) scan.segmented = scanner.segmented;
    scan.records.push_back(testing::MakeScanRecord(piece.text, piece.length, piece.position, 0));
  }
  return scan;
}

const TextShape kShapes[] = {TextShape::kProse, TextShape::kTables, TextShape::kLong};

TEST(SegmentedScanTest, GeneratedShapesWithSegmentEndsEverywhere) {
  for (TextShape shape : kShapes) {
    const std::string text = testing::MakeText(shape, 64 * 1024, 3);
    const std::vector<Record> expected = ReferenceRecords(text, false);
    ASSERT_GT(expected.size(), 600u);
    FileSource file(text);
    const size_t sizes[] = {1, 2, 63, 64, 65, 79, 80, 81, 100, 255, 1000, 4096};
    for (size_t i = 0; i < std::size(sizes); ++i) {
      // Two, three and four workers in turn: which of them reads a segment does not matter.
      const int count = 2 + static_cast<int>(i % 3);
      const SegmentedScan scan = ScanWithWorkers(file, {count, sizes[i]});
      ASSERT_TRUE(scan.segmented) << "segments of " << sizes[i];
      ASSERT_EQ(scan.last, PieceStep::kEnd);
      ASSERT_EQ(scan.records, expected) << "shape " << static_cast<int>(shape) << ", segments of "
                                        << sizes[i] << ", " << count << " workers";
    }
  }
}

TEST(SegmentedScanTest, LargeTextsWithTheWorkersOwnSegments) {
  for (TextShape shape : kShapes) {
    const std::string text = testing::MakeText(shape, 3 << 20, 5);
    FileSource file(text);
    const SegmentedScan scan = ScanWithWorkers(file, {4, kSegmentCapacity});
    EXPECT_TRUE(scan.segmented);
    EXPECT_EQ(scan.records, ReferenceRecords(text, false)) << "shape " << static_cast<int>(shape);
  }
}

TEST(SegmentedScanTest, RandomBytesAcrossSegmentEnds) {
  std::mt19937 rng(21);
  for (int round = 0; round < 150; ++round) {
    const size_t bytes = std::uniform_int_distribution<size_t>(60, 400)(rng);
    // Plain lines, with random bytes around every segment end: bars, CR, LF and 0x1A there.
    std::string text = testing::MakeText(TextShape::kProse, static_cast<int64_t>(40 * bytes),
                                         static_cast<uint64_t>(round));
    for (size_t end = bytes; end < text.size(); end += bytes) {
      const std::string random = testing::RandomScanText(rng).substr(0, bytes / 2);
      text.replace(end - std::min(end, random.size() / 2), random.size(), random);
    }
    text.resize(40 * bytes);
    FileSource file(text);
    const SegmentedScan scan = ScanWithWorkers(file, {1 + round % 4, bytes});
    ASSERT_EQ(scan.last, PieceStep::kEnd);
    ASSERT_EQ(scan.records, ReferenceRecords(text, false))
        << "round " << round << ", segments of " << bytes;
  }
}

TEST(SegmentedScanTest, ASegmentWithMoreMarkerLinesThanItHoldsHandsTheRestBack) {
  // Every line of the middle is a marker line, so each segment there has more than it holds.
  std::string text = testing::MakeText(TextShape::kProse, 64 * 1024);
  std::string dense;
  for (int i = 0; dense.size() < 24 * 1024; ++i) dense += "|S|n" + std::to_string(i) + "|\r\n";
  text.insert(text.find('\n', 20 * 1024) + 1, dense);
  FileSource file(text);
  const SegmentedScan scan = ScanWithWorkers(file, {3, 2048});
  EXPECT_TRUE(scan.segmented);
  EXPECT_EQ(scan.last, PieceStep::kEnd);
  EXPECT_EQ(scan.records, ReferenceRecords(text, false));
  EXPECT_GT(scanner.blockBase, 20 * 1024) << "the plain scan read the rest";
}

// Where the reads of the workers below fail or find the end of the file.
std::atomic<int64_t> troubleAt{0};

long FailingFrom(int fd, char* buffer, size_t length, int64_t offset) {
  return offset >= troubleAt ? -1 : ReadTextAt(fd, buffer, length, offset);
}

// Only the read across troubleAt comes back short: the reads after it were made before the
// file was cut.
long CutShortAt(int fd, char* buffer, size_t length, int64_t offset) {
  const int64_t end = offset + static_cast<int64_t>(length);
  if (offset < troubleAt && end > troubleAt) length = static_cast<size_t>(troubleAt - offset);
  return ReadTextAt(fd, buffer, length, offset);
}

TEST(SegmentedScanTest, AFailedReadIsAReadErrorAfterTheMarkerLinesBeforeIt) {
  const std::string text = testing::MakeText(TextShape::kTables, 40 * 1024);
  FileSource file(text);
  for (int64_t at : {4096, 20480, 36864}) {
    troubleAt = at;
    // The segment at troubleAt fails; the marker reads that begin before it were found.
    std::vector<Record> expected;
    int64_t start = 0;
    for (const testing::ReferenceRead& read : testing::ReadMarkerReads(text).reads) {
      const std::vector<Record> marker = ReferenceRecords(read.text, false);
      if (start < at && !marker.empty()) {
        expected.push_back(testing::MakeScanRecord(
            read.text.c_str(), static_cast<int>(read.text.size()), read.position, 0));
      }
      start = read.position;
    }
    const SegmentedScan scan = ScanWithWorkers(file, {4, 1024, FailingFrom});
    EXPECT_EQ(scan.last, PieceStep::kReadError) << "failing at " << at;
    MarkerPiece piece{};
    EXPECT_EQ(NextMarkerPiece(scanner, &piece), PieceStep::kReadError) << "and stays one";
    EXPECT_EQ(scan.records, expected) << "failing at " << at;
  }
}

TEST(SegmentedScanTest, AFileCutShortUnderTheScanEndsWhereItWasCut) {
  const std::string text = testing::MakeText(TextShape::kLong, 40 * 1024);
  FileSource file(text);
  for (int64_t at : {4096, 4096 + 40, 30000}) {
    troubleAt = at;
    const SegmentedScan scan = ScanWithWorkers(file, {2, 1024, CutShortAt});
    EXPECT_EQ(scan.last, PieceStep::kEnd) << "cut at " << at;
    EXPECT_EQ(scan.records, ReferenceRecords(text.substr(0, static_cast<size_t>(at)), false))
        << "cut at " << at;
  }
}

TEST(SegmentedScanTest, StoppingEarlyLeavesTheScannerReadyForTheNextText) {
  const std::string text = testing::MakeText(TextShape::kProse, 1 << 20);
  FileSource file(text);
  StartPieceScanner(scanner, file, kBlockCapacity, false);
  scanner.workers = 4;
  scanner.segmentBytes = 1024;
  scanner.workersFrom = 0;
  MarkerPiece piece{};
  ASSERT_EQ(NextMarkerPiece(scanner, &piece), PieceStep::kMarker);
  ASSERT_TRUE(scanner.segmented);
  // The workers wait with their findings; stopping must not hang on them.
  StopPieceScanner(scanner);
  StopPieceScanner(scanner);
  EXPECT_EQ(ScanWithWorkers(file, {4, 1024}).records, ReferenceRecords(text, false));
}

}  // namespace
}  // namespace orvcat
