#include "scan/piece_scanner.h"

#include <algorithm>
#include <cstring>

namespace orvcat {

namespace {

constexpr char kEndOfText = 0x1A;
// A read of 80 characters may end in a CR whose next byte decides whether it is a line end.
constexpr size_t kPieceBytesMax = kPieceMax + 1;

enum class Fill { kMore, kEnd, kError };

// Appends one read of the source behind block[end]. The first 0x1A ends the text for good,
// so the source is never read past it.
Fill ReadMore(PieceScanner& s) {
  if (s.failed) return Fill::kError;
  if (s.sawEnd) return Fill::kEnd;
  char* into = s.block + s.end;
  const long got = s.source->Read(into, s.readSize);
  if (got < 0) {
    s.failed = true;
    return Fill::kError;
  }
  if (got == 0) {
    s.sawEnd = true;
    return Fill::kEnd;
  }
  size_t kept = static_cast<size_t>(got);
  if (const void* stop = std::memchr(into, kEndOfText, kept)) {
    kept = static_cast<size_t>(static_cast<const char*>(stop) - into);
    s.sawEnd = true;
  }
  s.end += kept;
  return kept > 0 ? Fill::kMore : Fill::kEnd;
}

void CountLinesTo(PieceScanner& s, size_t upto) {
  s.lineNumber += std::count(s.block + s.counted, s.block + upto, '\n');
  s.counted = upto;
}

// Every byte of the block has been scanned by now, so the next read may overwrite them all.
Fill NextBlock(PieceScanner& s) {
  if (s.countLines) CountLinesTo(s, s.end);
  s.blockBase += static_cast<int64_t>(s.end);
  s.begin = s.end = s.counted = 0;
  return ReadMore(s);
}

// Moves the piece starting at block[at] to the front and reads on until it has every byte a
// read can need, or the text has no more. Returns the piece's new index, 0.
size_t GatherPiece(PieceScanner& s, size_t at) {
  if (s.countLines) CountLinesTo(s, at);
  std::memmove(s.block, s.block + at, s.end - at);
  s.blockBase += static_cast<int64_t>(at);
  s.end -= at;
  s.begin = s.counted = 0;
  while (s.end < kPieceBytesMax && ReadMore(s) == Fill::kMore) {
  }
  return 0;
}

// Delivers the read that starts at block[at] the way a DOS text-mode stream does. False: the
// read needs a byte the source failed to give.
bool TakePiece(PieceScanner& s, size_t at, MarkerPiece* out) {
  if (s.end - at < kPieceBytesMax && !s.sawEnd && !s.failed) at = GatherPiece(s, at);
  if (s.countLines) CountLinesTo(s, at);

  const char* raw = s.block + at;
  const size_t avail = s.end - at;
  // Only a LF ends a read early; an LF just past 80 characters belongs to the read only when
  // the 80th is the CR in front of it.
  const auto* lf =
      static_cast<const char*>(std::memchr(raw, '\n', std::min(avail, kPieceBytesMax)));
  size_t taken;
  size_t delivered;
  const bool lineEnded = lf != nullptr && (lf - raw < kPieceMax || raw[kPieceMax - 1] == '\r');
  if (lineEnded) {
    taken = static_cast<size_t>(lf - raw) + 1;
    delivered = (lf != raw && lf[-1] == '\r') ? taken - 1 : taken;
  } else {
    delivered = std::min<size_t>(avail, kPieceMax);
    // A CR as the 80th character is ordinary only if the byte after it is known not to be LF.
    const bool whole =
        avail > kPieceMax || s.sawEnd || (delivered == kPieceMax && raw[kPieceMax - 1] != '\r');
    if (!whole) return false;
    taken = delivered;
  }
  std::memcpy(s.piece, raw, delivered);
  if (lineEnded) s.piece[delivered - 1] = '\n';
  s.piece[delivered] = '\0';

  const size_t next = at + taken;
  out->text = s.piece;
  out->length = static_cast<int>(delivered);
  out->position = s.blockBase + static_cast<int64_t>(next);
  out->line = s.countLines ? s.lineNumber + 1 : 0;
  if (lineEnded) s.lineStart = out->position;
  s.begin = next;
  return true;
}

// Passes over the rest of a line after a '|' at block[at] that starts no read. Within a line
// the delivered index equals the raw distance from the line start, so only the bytes at
// multiples of kPieceMax can start a read; one search for the line end and a look at those
// bytes cover the line. Returns the index where the search for '|' goes on.
size_t SkipRestOfRead(PieceScanner& s, size_t at, int64_t column) {
  const auto* lf = static_cast<const char*>(std::memchr(s.block + at + 1, '\n', s.end - at - 1));
  const size_t lineEnd = lf != nullptr ? static_cast<size_t>(lf - s.block) : s.end;
  size_t nextRead = at + static_cast<size_t>(kPieceMax - column % kPieceMax);
  for (; nextRead < lineEnd; nextRead += kPieceMax) {
    if (s.block[nextRead] == '|') return nextRead;
  }
  if (lf == nullptr) return s.end;
  s.lineStart = s.blockBase + static_cast<int64_t>(lineEnd) + 1;
  return lineEnd + 1;
}

}  // namespace

void StartPieceScanner(PieceScanner& scanner, TextSource& source, size_t read_size,
                       bool count_lines) {
  scanner.source = &source;
  scanner.readSize = std::clamp<size_t>(read_size, 1, kBlockCapacity);
  scanner.countLines = count_lines;
  scanner.begin = 0;
  scanner.end = 0;
  scanner.blockBase = 0;
  scanner.lineStart = 0;
  scanner.lineNumber = 0;
  scanner.counted = 0;
  scanner.sawEnd = false;
  scanner.failed = false;
}

PieceStep NextMarkerPiece(PieceScanner& s, MarkerPiece* piece) {
  // Invariant: no line feed lies between lineStart and block[begin], so lineStart is the
  // start of the line that holds block[begin].
  for (;;) {
    if (s.begin == s.end) {
      const Fill fill = NextBlock(s);
      if (fill == Fill::kError) return PieceStep::kReadError;
      if (fill == Fill::kEnd) return PieceStep::kEnd;
    }
    const char* from = s.block + s.begin;
    const size_t left = s.end - s.begin;
    const auto* bar = static_cast<const char*>(std::memchr(from, '|', left));
    if (bar == nullptr) {
      // Only the last line end of the stretch matters; memrchr finds it from the back.
      if (const void* lf = memrchr(from, '\n', left)) {
        s.lineStart = s.blockBase + (static_cast<const char*>(lf) - s.block) + 1;
      }
      s.begin = s.end;
      continue;
    }
    const auto at = static_cast<size_t>(bar - s.block);
    if (bar != from) {
      if (const void* lf = memrchr(from, '\n', static_cast<size_t>(bar - from))) {
        s.lineStart = s.blockBase + (static_cast<const char*>(lf) - s.block) + 1;
      }
    }
    const int64_t column = s.blockBase + static_cast<int64_t>(at) - s.lineStart;
    if (column % kPieceMax == 0) {
      if (!TakePiece(s, at, piece)) return PieceStep::kReadError;
      return PieceStep::kMarker;
    }
    s.begin = SkipRestOfRead(s, at, column);
  }
}

}  // namespace orvcat
