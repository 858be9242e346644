#include "scan/piece_scanner.h"

#include <algorithm>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace orvcat {

namespace {

constexpr char kEndOfText = 0x1A;
constexpr char kBar = '|';
constexpr char kKindLetters[] = "MNTCSA";
// A read of 80 characters may end in a CR whose next byte decides whether it is a line end.
constexpr size_t kPieceBytesMax = kPieceMax + 1;
// The stretch of the block classified at once: one bit of a 64-bit mask per byte.
constexpr size_t kChunk = 64;

enum class Fill { kMore, kEnd, kError };

// Bit i stands for byte i of a chunk.
struct ChunkMasks {
  uint64_t bar;
  uint64_t lf;
  uint64_t end;  // 0x1A bytes
};

bool IsKindLetter(char c) {
  return c != '\0' && std::memchr(kKindLetters, c, sizeof kKindLetters - 1) != nullptr;
}

uint64_t LowBits(size_t n) {
  return n >= kChunk ? ~uint64_t{0} : (uint64_t{1} << n) - 1;
}

int LowestBit(uint64_t m) {
  return __builtin_ctzll(m);
}

int HighestBit(uint64_t m) {
  return 63 - __builtin_clzll(m);
}

// The byte-at-a-time form: chunks shorter than kChunk, and every chunk without SSE2.
ChunkMasks ClassifyBytes(const char* p, size_t n) {
  ChunkMasks m{0, 0, 0};
  for (size_t i = 0; i < n; ++i) {
    const uint64_t bit = uint64_t{1} << i;
    if (p[i] == kBar) m.bar |= bit;
    if (p[i] == '\n') m.lf |= bit;
    if (p[i] == kEndOfText) m.end |= bit;
  }
  return m;
}

#if defined(__SSE2__)

// SSE2 is part of every x86-64, so this needs no flag beyond the platform's default.
uint64_t Match64(const __m128i v[4], char c) {
  const __m128i pattern = _mm_set1_epi8(c);
  uint64_t m = 0;
  for (int i = 0; i < 4; ++i) {
    const auto bits = static_cast<uint32_t>(_mm_movemask_epi8(_mm_cmpeq_epi8(v[i], pattern)));
    m |= static_cast<uint64_t>(bits) << (16 * i);
  }
  return m;
}

ChunkMasks ClassifyChunk(const char* p) {
  __m128i v[4];
  for (int i = 0; i < 4; ++i) v[i] = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p) + i);
  return ChunkMasks{Match64(v, kBar), Match64(v, '\n'), Match64(v, kEndOfText)};
}

// Most chunks of most texts hold neither byte; this is the whole per-byte cost for them.
bool HasBarOrEnd(const char* p) {
  const __m128i bar = _mm_set1_epi8(kBar);
  const __m128i end = _mm_set1_epi8(kEndOfText);
  __m128i any = _mm_setzero_si128();
  for (int i = 0; i < 4; ++i) {
    const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p) + i);
    any = _mm_or_si128(any, _mm_or_si128(_mm_cmpeq_epi8(v, bar), _mm_cmpeq_epi8(v, end)));
  }
  return _mm_movemask_epi8(any) != 0;
}

#else

ChunkMasks ClassifyChunk(const char* p) {
  return ClassifyBytes(p, kChunk);
}

bool HasBarOrEnd(const char* p) {
  const ChunkMasks m = ClassifyBytes(p, kChunk);
  return (m.bar | m.end) != 0;
}

#endif

// Ends the text at the first 0x1A in block[from, from + n), if there is one.
void ClipAtEndOfText(PieceScanner& s, size_t from, size_t n) {
  n = std::min(n, s.end - from);
  if (const void* stop = std::memchr(s.block + from, kEndOfText, n)) {
    s.end = static_cast<size_t>(static_cast<const char*>(stop) - s.block);
    s.sawEnd = true;
  }
}

// Appends one read of the source behind block[end]. The scan meets every 0x1A before it asks
// for more, and a gathered piece clips its own reads, so the source is never read past one.
Fill ReadMore(PieceScanner& s, bool clip) {
  if (s.failed) return Fill::kError;
  if (s.sawEnd) return Fill::kEnd;
  const size_t from = s.end;
  const long got = s.source->Read(s.block + from, s.readSize);
  if (got < 0) {
    s.failed = true;
    return Fill::kError;
  }
  if (got == 0) {
    s.sawEnd = true;
    return Fill::kEnd;
  }
  s.end += static_cast<size_t>(got);
  if (clip) ClipAtEndOfText(s, from, static_cast<size_t>(got));
  return s.end > from ? Fill::kMore : Fill::kEnd;
}

void CountLinesTo(PieceScanner& s, size_t upto) {
  s.lineNumber += std::count(s.block + s.counted, s.block + upto, '\n');
  s.counted = upto;
}

// Brings lineStart up to block[upto]. Only the last line feed matters and memrchr finds it
// from the back; settled keeps every byte from being searched twice.
void SettleLineStart(PieceScanner& s, size_t upto) {
  if (upto <= s.settled) return;
  if (const void* lf = memrchr(s.block + s.settled, '\n', upto - s.settled)) {
    s.lineStart = s.blockBase + (static_cast<const char*>(lf) - s.block) + 1;
  }
  s.settled = upto;
}

// Every byte of the block has been scanned by now, so the next read may overwrite them all.
Fill NextBlock(PieceScanner& s) {
  SettleLineStart(s, s.end);
  if (s.countLines) CountLinesTo(s, s.end);
  s.blockBase += static_cast<int64_t>(s.end);
  s.begin = s.end = s.counted = s.settled = 0;
  return ReadMore(s, false);
}

// Moves the read starting at block[at] to the front and reads on until it has every byte a
// read can need, or the text has no more. Returns the read's new index, 0.
size_t GatherPiece(PieceScanner& s, size_t at) {
  if (s.countLines) CountLinesTo(s, at);
  std::memmove(s.block, s.block + at, s.end - at);
  s.blockBase += static_cast<int64_t>(at);
  // A read starts at block[at], so its position is a read start of its own line.
  s.lineStart = s.blockBase;
  s.end -= at;
  s.begin = s.counted = s.settled = 0;
  while (s.end < kPieceBytesMax && ReadMore(s, true) == Fill::kMore) {
  }
  return 0;
}

// Delivers the read that starts at block[at] the way a DOS text-mode stream does. False: the
// read needs a byte the source failed to give.
bool TakePiece(PieceScanner& s, size_t at, MarkerPiece* out) {
  // The scan has not looked this far ahead yet.
  ClipAtEndOfText(s, at, kPieceBytesMax);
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
  // The next read starts at next, after a line end or 80 characters into the same line:
  // either way a read start, which is all lineStart has to be.
  s.lineStart = out->position;
  s.begin = s.settled = next;
  return true;
}

// The bars of a chunk at block[at] that begin a read. A line that begins inside the chunk
// cannot reach its 81st byte there, so only bars right after a line feed begin reads in it;
// in the line that was open when the chunk began, one position (80 bytes apart) can.
uint64_t ReadStartBars(const PieceScanner& s, size_t at, const ChunkMasks& m, size_t n) {
  const size_t openBytes = m.lf != 0 ? static_cast<size_t>(LowestBit(m.lf)) : n;
  const int64_t column = s.blockBase + static_cast<int64_t>(at) - s.lineStart;
  const auto toNextRead = static_cast<size_t>((kPieceMax - column % kPieceMax) % kPieceMax);
  uint64_t starts = m.lf << 1;
  if (toNextRead < openBytes) starts |= uint64_t{1} << toNextRead;
  return m.bar & starts;
}

enum class Bar { kPassOver, kMarker, kReadError, kRescan };

// Decides the read that begins with the '|' at block[at]: a marker line when a kind letter
// follows. kRescan: the block moved to fetch the next byte; scanning goes on from begin.
Bar TryBar(PieceScanner& s, size_t at, MarkerPiece* piece) {
  if (at + 1 == s.end && !s.sawEnd && !s.failed) {
    at = GatherPiece(s, at);
    if (s.end <= at + 1 || !IsKindLetter(s.block[at + 1])) {
      // A failed read shows at the next block, as it would without the bar.
      s.begin = s.settled = at + 1;
      return Bar::kRescan;
    }
  } else if (at + 1 == s.end || !IsKindLetter(s.block[at + 1])) {
    return Bar::kPassOver;
  }
  return TakePiece(s, at, piece) ? Bar::kMarker : Bar::kReadError;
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
  scanner.settled = 0;
  scanner.lineNumber = 0;
  scanner.counted = 0;
  scanner.sawEnd = false;
  scanner.failed = false;
}

PieceStep NextMarkerPiece(PieceScanner& s, MarkerPiece* piece) {
  for (;;) {
    if (s.begin == s.end) {
      const Fill fill = NextBlock(s);
      if (fill == Fill::kError) return PieceStep::kReadError;
      if (fill == Fill::kEnd) return PieceStep::kEnd;
    }
    size_t at = s.begin;
    while (s.end - at >= kChunk && !HasBarOrEnd(s.block + at)) at += kChunk;
    size_t n = std::min(kChunk, s.end - at);
    ChunkMasks m = n == kChunk ? ClassifyChunk(s.block + at) : ClassifyBytes(s.block + at, n);
    if (m.end != 0) {
      n = static_cast<size_t>(LowestBit(m.end));
      s.end = at + n;
      s.sawEnd = true;
      m.bar &= LowBits(n);
      m.lf &= LowBits(n);
    }
    if (m.bar != 0) {
      SettleLineStart(s, at);
      Bar bar = Bar::kPassOver;
      for (uint64_t starts = ReadStartBars(s, at, m, n); starts != 0 && bar == Bar::kPassOver;
           starts &= starts - 1) {
        bar = TryBar(s, at + static_cast<size_t>(LowestBit(starts)), piece);
      }
      if (bar == Bar::kMarker) return PieceStep::kMarker;
      if (bar == Bar::kReadError) return PieceStep::kReadError;
      if (bar == Bar::kRescan) continue;
      if (m.lf != 0) s.lineStart = s.blockBase + static_cast<int64_t>(at) + HighestBit(m.lf) + 1;
      s.settled = at + n;
    }
    s.begin = at + n;
  }
}

}  // namespace orvcat
