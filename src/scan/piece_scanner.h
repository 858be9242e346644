#pragma once

#include <cstddef>
#include <cstdint>

#include "scan/segment_scan.h"
#include "scan/text_mode_read.h"
#include "scan/text_source.h"

namespace orvcat {

// The largest block read from the text at once.
inline constexpr size_t kBlockCapacity = 64 * 1024;
// The stretch of a mapped text in memory at once: kept small, as the workers' buffers are, so
// that peak memory is the same for a small text and a large one.
inline constexpr size_t kMapWindow = 256 * 1024;
// The smallest text that workers read. Measured (scanner_bench, BM_ScanFile): below it they
// are slower than the scan alone, at 16 MiB as fast, from 64 MiB on faster.
inline constexpr int64_t kWorkersTextMin = 16 << 20;

// A delivered read of the text that begins with '|' and a kind letter: a marker line.
struct MarkerPiece {
  const char* text;  // delivered characters (CR LF already one LF); valid until the next call
  int length;        // 1 to kPieceMax
  int64_t position;  // raw byte offset of the first byte after the piece
  int64_t line;      // 1-based text line of the piece when line counting is on, else 0
};

// Reads a text the way a DOS text-mode stream delivers it, at most kPieceMax characters a
// read, and stops at the reads that begin with '|' and a kind letter (M, N, T, C, S or A).
// A large regular file is read by workers side by side, a smaller one mapped into memory
// window by window, anything else read into block. Static storage, zeroed or started before;
// no allocation.
struct PieceScanner {
  TextSource* source;
  size_t readSize;
  int64_t readOffset;  // raw offset of the next byte to read from source
  bool countLines;
  // Set by StartPieceScanner; a test may change them before the first step.
  bool wide;                  // the processor has AVX2
  size_t mapWindow;           // bytes of a mapped text in memory at once
  int workers;                // workers to read a large text with; fewer than 2: none
  int64_t workersFrom;        // the smallest text they read
  size_t segmentBytes;        // bytes each worker reads at once
  SegmentReader segmentRead;  // how the workers read the text
  // The scanner's working state; see piece_scanner.cc.
  char block[kBlockCapacity + 2 * kPieceMax];
  char piece[kPieceMax + 1];
  const char* data;    // the bytes being scanned: block, or the window of a mapped text
  size_t begin;        // first unscanned byte in data
  size_t end;          // one past the last valid byte in data
  int64_t blockBase;   // raw offset of data[0]
  int64_t lineStart;   // a read start of the line that holds data[begin], at or before it
  int64_t lineNumber;  // line ends counted in the text before data[counted]
  size_t counted;      // only with countLines: how far data has been counted
  bool sawEnd;         // the text has no bytes past end: its end or a 0x1A byte was met
  bool failed;
  int mapFd;            // the mapped text's descriptor; -1 while the text is read
  int64_t mapSize;      // the mapped text's length
  const char* mapped;   // the window now mapped, nullptr when none
  size_t mappedLength;  // its length
  bool started;         // the first step was taken
  bool segmented;       // the workers find the marker lines
  SegmentScan segments;
};

enum class PieceStep { kMarker, kEnd, kReadError };

// Prepares scanner to read source from its start in blocks of read_size bytes (1 to
// kBlockCapacity), or to map it or have workers read it when source offers a descriptor of a
// regular file and read_size is a page or more; count_lines fills MarkerPiece::line at some
// cost per byte, and keeps the scan to one thread.
void StartPieceScanner(PieceScanner& scanner, TextSource& source, bool count_lines);

// Advances to the next read that begins with '|' and a kind letter; every other read is
// passed over. kEnd: the text ended (end of file or a 0x1A byte); kReadError: the source
// failed, and the text is incomplete. Both release the mapped window and stop the workers.
PieceStep NextMarkerPiece(PieceScanner& scanner, MarkerPiece* piece);

// Ends a scan before its end: stops its workers and releases its window. Safe to call at any
// time, also twice.
void StopPieceScanner(PieceScanner& scanner);

}  // namespace orvcat
