#pragma once

#include <cstddef>
#include <cstdint>

#include "scan/text_source.h"

namespace orvcat {

// The most characters one read of the text delivers.
inline constexpr int kPieceMax = 80;
// The largest block read from the text at once.
inline constexpr size_t kBlockCapacity = 64 * 1024;

// A delivered read of the text that begins with '|' and a kind letter: a marker line.
struct MarkerPiece {
  const char* text;  // delivered characters (CR LF already one LF); valid until the next call
  int length;        // 1 to kPieceMax
  int64_t position;  // raw byte offset of the first byte after the piece
  int64_t line;      // 1-based text line of the piece when line counting is on, else 0
};

// Reads a text the way a DOS text-mode stream delivers it, at most kPieceMax characters a
// read, and stops at the reads that begin with '|' and a kind letter (M, N, T, C, S or A).
// Static storage; no allocation.
struct PieceScanner {
  TextSource* source;
  size_t readSize;
  bool countLines;
  // The scanner's working state; see piece_scanner.cc.
  char block[kBlockCapacity + 2 * kPieceMax];
  char piece[kPieceMax + 1];
  size_t begin;        // first unread byte in block
  size_t end;          // one past the last valid byte in block
  int64_t blockBase;   // raw offset of block[0]
  int64_t lineStart;   // raw offset of a read start of the line that holds block[settled]
  size_t settled;      // no line feed lies between lineStart and block[settled]
  int64_t lineNumber;  // line ends counted in the text before block[counted]
  size_t counted;      // only with countLines: how far block has been counted
  bool sawEnd;         // the source reported its end or a 0x1A byte was met
  bool failed;
};

enum class PieceStep { kMarker, kEnd, kReadError };

// Prepares scanner to read source from its start in blocks of read_size bytes (1 to
// kBlockCapacity); count_lines fills MarkerPiece::line at some cost per byte.
void StartPieceScanner(PieceScanner& scanner, TextSource& source, size_t read_size,
                       bool count_lines);

// Advances to the next read that begins with '|' and a kind letter; every other read is
// passed over. kEnd: the text ended (end of file or a 0x1A byte); kReadError: the source
// failed, and the text is incomplete.
PieceStep NextMarkerPiece(PieceScanner& scanner, MarkerPiece* piece);

}  // namespace orvcat
