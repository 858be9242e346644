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

// Starts a fresh block once the current one is used up.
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

  const char* raw = s.block;
  size_t i = at;
  int n = 0;
  bool lineEnded = false;
  while (n < kPieceMax) {
    if (i == s.end) {
      if (!s.sawEnd) return false;
      break;
    }
    const char c = raw[i];
    if (c == '\r') {
      if (i + 1 == s.end && !s.sawEnd) return false;
      if (i + 1 < s.end && raw[i + 1] == '\n') {
        s.piece[n++] = '\n';
        i += 2;
        lineEnded = true;
        break;
      }
    }
    s.piece[n++] = c;
    ++i;
    if (c == '\n') {
      lineEnded = true;
      break;
    }
  }
  s.piece[n] = '\0';

  out->text = s.piece;
  out->length = n;
  out->position = s.blockBase + static_cast<int64_t>(i);
  out->line = s.countLines ? s.lineNumber + 1 : 0;
  if (lineEnded) s.lineStart = out->position;
  s.begin = i;
  return true;
}

// Passes over the rest of a line after a '|' at block[at] that starts no read. Within a line
// the delivered index equals the raw distance from the line start, so only the bytes at
// multiples of kPieceMax can start a read; between them only a line end matters. Returns the
// index where the search for '|' goes on.
size_t SkipRestOfRead(PieceScanner& s, size_t at, int64_t column) {
  int64_t nextRead = s.lineStart + (column / kPieceMax + 1) * kPieceMax;
  size_t i = at + 1;
  for (;;) {
    const auto readIndex = static_cast<size_t>(nextRead - s.blockBase);
    const size_t stop = std::min(s.end, readIndex);
    const void* lf = std::memchr(s.block + i, '\n', stop - i);
    if (lf == nullptr && stop < s.end && s.block[stop] != '|') {
      // The read that starts here begins with something else, unless the line ends here.
      if (s.block[stop] == '\n') lf = s.block + stop;
      i = stop + 1;
      nextRead += kPieceMax;
      if (lf == nullptr) continue;
    }
    if (lf == nullptr) return stop;
    i = static_cast<size_t>(static_cast<const char*>(lf) - s.block) + 1;
    s.lineStart = s.blockBase + static_cast<int64_t>(i);
    return i;
  }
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
