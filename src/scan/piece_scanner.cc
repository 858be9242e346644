#include "scan/piece_scanner.h"

#include <algorithm>
#include <cstring>

#include "scan/text_mapping.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif
#if defined(__x86_64__) && defined(__GNUC__)
#include <cpuid.h>
#include <immintrin.h>
#endif

namespace orvcat {

namespace {

constexpr char kEndOfText = 0x1A;
constexpr char kBar = '|';
// A read of 80 characters may end in a CR whose next byte decides whether it is a line end.
constexpr size_t kPieceBytesMax = kPieceMax + 1;
// The stretch of the data classified at once: one bit of a 64-bit mask per byte.
constexpr size_t kChunk = 64;
// Every kind letter lies in 'A'..'T'. The scan lets the whole range through, which costs a
// third of what testing six letters does; the few other capitals are sorted out one by one.
constexpr char kKindFirst = 'A';
constexpr char kKindLast = 'T';

enum class Fill { kMore, kEnd, kError };

// Bit i stands for byte i of a chunk.
struct ChunkMasks {
  uint64_t markers;  // '|' followed by a byte from kKindFirst to kKindLast, or by one not read
  uint64_t lf;
  uint64_t end;  // 0x1A bytes
};

bool IsKindLetter(char c) {
  switch (c) {
    case 'M':
    case 'N':
    case 'T':
    case 'C':
    case 'S':
    case 'A':
      return true;
    default:
      return false;
  }
}

bool IsInKindRange(char c) {
  return static_cast<unsigned char>(c - kKindFirst) <= kKindLast - kKindFirst;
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

// Asks for the bytes a little ahead of the scan. A mapped text comes from memory, not the
// cache, and the scan alone does not keep enough requests in flight to go at memory's pace:
// measured best at 1 KiB ahead. A prefetch past the window's end does no harm.
constexpr uintptr_t kPrefetchAhead = 1024;

void Prefetch(const char* p) {
  __builtin_prefetch(
      reinterpret_cast<const char*>(reinterpret_cast<uintptr_t>(p) + kPrefetchAhead));
}

// The byte-at-a-time form, for the last bytes of a block or window. Their next byte may not be read
// yet, so a bar at the end counts as a marker and TryBar looks at it.
ChunkMasks ClassifyBytes(const char* p, size_t n) {
  ChunkMasks m{0, 0, 0};
  for (size_t i = 0; i < n; ++i) {
    const uint64_t bit = uint64_t{1} << i;
    if (p[i] == kBar && (i + 1 == n || IsInKindRange(p[i + 1]))) m.markers |= bit;
    if (p[i] == '\n') m.lf |= bit;
    if (p[i] == kEndOfText) m.end |= bit;
  }
  return m;
}

// The bars of a chunk at raw offset base that begin a read and may begin a marker line; moves
// lineStart to the last line start in the chunk. A line that begins inside a chunk cannot
// reach its 81st byte there, so only its first byte begins a read in it; the line that was
// open when the chunk began has at most one read start in it, as reads are 80 bytes apart.
inline uint64_t ReadStartMarkers(const ChunkMasks& m, int64_t base, size_t n, int64_t& lineStart) {
  const int64_t column = base - lineStart;
  const auto toNextRead = static_cast<uint64_t>((kPieceMax - column % kPieceMax) % kPieceMax);
  const uint64_t openBytes = m.lf != 0 ? static_cast<uint64_t>(LowestBit(m.lf)) : n;
  const uint64_t starts =
      (m.lf << 1) | (uint64_t{toNextRead < openBytes} << (toNextRead & (kChunk - 1)));
  if (m.lf != 0) lineStart = base + HighestBit(m.lf) + 1;
  return m.markers & starts;
}

#if defined(__SSE2__)

// SSE2 is part of every x86-64, so this needs no flag beyond the platform's default. Both read
// p[0] to p[64]: the byte after the chunk tells whether its last bar may begin a marker line.

__m128i InKindRange(__m128i v) {
  const __m128i offset = _mm_sub_epi8(v, _mm_set1_epi8(kKindFirst));
  return _mm_cmpeq_epi8(_mm_min_epu8(offset, _mm_set1_epi8(kKindLast - kKindFirst)), offset);
}

uint64_t Mask64(__m128i a, __m128i b, __m128i c, __m128i d) {
  const auto bits = [](__m128i v) { return static_cast<uint64_t>(_mm_movemask_epi8(v)); };
  return bits(a) | (bits(b) << 16) | (bits(c) << 32) | (bits(d) << 48);
}

ChunkMasks ClassifyChunk(const char* p) {
  __m128i v[4];
  __m128i markers[4];
  for (int i = 0; i < 4; ++i) {
    v[i] = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 16 * i));
    const __m128i next = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 16 * i + 1));
    markers[i] = _mm_and_si128(_mm_cmpeq_epi8(v[i], _mm_set1_epi8(kBar)), InKindRange(next));
  }
  const __m128i lf = _mm_set1_epi8('\n');
  const __m128i end = _mm_set1_epi8(kEndOfText);
  return ChunkMasks{Mask64(markers[0], markers[1], markers[2], markers[3]),
                    Mask64(_mm_cmpeq_epi8(v[0], lf), _mm_cmpeq_epi8(v[1], lf),
                           _mm_cmpeq_epi8(v[2], lf), _mm_cmpeq_epi8(v[3], lf)),
                    Mask64(_mm_cmpeq_epi8(v[0], end), _mm_cmpeq_epi8(v[1], end),
                           _mm_cmpeq_epi8(v[2], end), _mm_cmpeq_epi8(v[3], end))};
}

// Most chunks of most texts hold neither byte; for them the line feeds are all that counts.
bool HasBarOrEnd(const char* p) {
  __m128i any = _mm_setzero_si128();
  for (int i = 0; i < 4; ++i) {
    const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 16 * i));
    any = _mm_or_si128(any, _mm_or_si128(_mm_cmpeq_epi8(v, _mm_set1_epi8(kBar)),
                                         _mm_cmpeq_epi8(v, _mm_set1_epi8(kEndOfText))));
  }
  return _mm_movemask_epi8(any) != 0;
}

uint64_t LineFeeds(const char* p) {
  const __m128i lf = _mm_set1_epi8('\n');
  __m128i v[4];
  for (int i = 0; i < 4; ++i) {
    v[i] = _mm_cmpeq_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 16 * i)), lf);
  }
  return Mask64(v[0], v[1], v[2], v[3]);
}

#else

ChunkMasks ClassifyChunk(const char* p) {
  ChunkMasks m = ClassifyBytes(p, kChunk);
  if (!IsInKindRange(p[kChunk])) m.markers &= ~(uint64_t{1} << (kChunk - 1));
  return m;
}

bool HasBarOrEnd(const char* p) {
  return std::memchr(p, kBar, kChunk) != nullptr || std::memchr(p, kEndOfText, kChunk) != nullptr;
}

uint64_t LineFeeds(const char* p) {
  return ClassifyBytes(p, kChunk).lf;
}

#endif

// Passes over the chunks from data[at] on that begin no marker line and hold no 0x1A, while
// a byte after the chunk is there, and keeps lineStart up with them. Returns the index of the
// first chunk that needs a closer look, or of the last bytes of the data.
size_t SkipQuietChunks(const PieceScanner& s, size_t at, int64_t& lineStart) {
  // Locals, so the compiler need not fear that the store through lineStart changes s.
  const char* block = s.data;
  const size_t end = s.end;
  const int64_t blockBase = s.blockBase;
  int64_t start = lineStart;
  for (; end - at > kChunk; at += kChunk) {
    const int64_t base = blockBase + static_cast<int64_t>(at);
    Prefetch(block + at);
    if (HasBarOrEnd(block + at)) {
      const ChunkMasks m = ClassifyChunk(block + at);
      int64_t after = start;
      if ((ReadStartMarkers(m, base, kChunk, after) | m.end) != 0) break;
      start = after;
      continue;
    }
    const uint64_t lf = LineFeeds(block + at);
    if (lf != 0) start = base + HighestBit(lf) + 1;
  }
  lineStart = start;
  return at;
}

#if defined(__x86_64__) && defined(__GNUC__)

// The same with AVX2, BMI and LZCNT where the processor has them, chosen at run time so that
// the build still runs on any x86-64: half the vector instructions per chunk.

__attribute__((target("avx2"))) uint64_t Mask64Wide(__m256i low, __m256i high) {
  return static_cast<uint32_t>(_mm256_movemask_epi8(low)) |
         (uint64_t{static_cast<uint32_t>(_mm256_movemask_epi8(high))} << 32);
}

__attribute__((target("avx2"))) __m256i InKindRangeWide(const char* p) {
  const __m256i v = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p));
  const __m256i offset = _mm256_sub_epi8(v, _mm256_set1_epi8(kKindFirst));
  return _mm256_cmpeq_epi8(_mm256_min_epu8(offset, _mm256_set1_epi8(kKindLast - kKindFirst)),
                           offset);
}

// One pass without a branch that the text decides: in texts where bars and line ends come
// every few chunks at random, mispredicted branches cost more than the work they skip.
__attribute__((target("avx2,bmi,lzcnt"))) size_t SkipQuietChunksWide(const PieceScanner& s,
                                                                     size_t at,
                                                                     int64_t& lineStart) {
  const char* block = s.data;
  const size_t end = s.end;
  int64_t base = s.blockBase + static_cast<int64_t>(at);
  // The next read start of the open line at or after base, lineStart's equal modulo 80.
  const int64_t column = (base - lineStart) % kPieceMax;
  int64_t nextRead = base + (column == 0 ? 0 : kPieceMax - column);
  const __m256i bar = _mm256_set1_epi8(kBar);
  const __m256i lf = _mm256_set1_epi8('\n');
  const __m256i eot = _mm256_set1_epi8(kEndOfText);
  for (; end - at > kChunk; at += kChunk, base += kChunk) {
    const char* p = block + at;
    Prefetch(p);
    const __m256i v0 = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p));
    const __m256i v1 = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p + 32));
    const uint64_t markers =
        Mask64Wide(_mm256_and_si256(_mm256_cmpeq_epi8(v0, bar), InKindRangeWide(p + 1)),
                   _mm256_and_si256(_mm256_cmpeq_epi8(v1, bar), InKindRangeWide(p + 33)));
    const uint64_t lfs = Mask64Wide(_mm256_cmpeq_epi8(v0, lf), _mm256_cmpeq_epi8(v1, lf));
    const __m256i ends = _mm256_or_si256(_mm256_cmpeq_epi8(v0, eot), _mm256_cmpeq_epi8(v1, eot));
    const auto toNextRead = static_cast<uint64_t>(nextRead - base);
    const bool inChunk = toNextRead < _tzcnt_u64(lfs);
    const uint64_t starts = (lfs << 1) | (uint64_t{inChunk} << (toNextRead & (kChunk - 1)));
    if ((markers & starts) != 0 || !_mm256_testz_si256(ends, ends)) break;
    const auto lineBegins = static_cast<int64_t>(kChunk - _lzcnt_u64(lfs));
    const int64_t begun = base + lineBegins + (lineBegins == kChunk ? 0 : kPieceMax);
    const int64_t passed = nextRead + (inChunk ? kPieceMax : 0);
    // Selected by a mask: as a conditional, the compiler made it a branch.
    const int64_t lineEnded = -static_cast<int64_t>(lfs != 0);
    nextRead = (begun & lineEnded) | (passed & ~lineEnded);
  }
  lineStart = nextRead == base ? nextRead : nextRead - kPieceMax;
  return at;
}

bool HasWideChunks() {
  // Not every compiler knows "lzcnt" as a feature name; the processor says it in CPUID.
  unsigned eax = 0, ebx = 0, ecx = 0, edx = 0;
  const bool lzcnt = __get_cpuid(0x80000001, &eax, &ebx, &ecx, &edx) != 0 && (ecx & bit_LZCNT);
  return lzcnt && __builtin_cpu_supports("avx2") && __builtin_cpu_supports("bmi");
}

#else

size_t SkipQuietChunksWide(const PieceScanner& s, size_t at, int64_t& lineStart) {
  return SkipQuietChunks(s, at, lineStart);
}

bool HasWideChunks() {
  return false;
}

#endif

// Ends the text at the first 0x1A in data[from, from + n), if there is one.
void ClipAtEndOfText(PieceScanner& s, size_t from, size_t n) {
  n = std::min(n, s.end - from);
  if (const void* stop = std::memchr(s.data + from, kEndOfText, n)) {
    s.end = static_cast<size_t>(static_cast<const char*>(stop) - s.data);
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
  s.lineNumber += std::count(s.data + s.counted, s.data + upto, '\n');
  s.counted = upto;
}

void ReleaseWindow(PieceScanner& s) {
  UnmapText(s.mapped, s.mappedLength);
  s.mapped = nullptr;
}

// Goes on reading the text into block from offset, where a mapping failed. Reading gives the
// read error, if there is one, at the byte where it lies.
void SwitchToReading(PieceScanner& s, int64_t offset) {
  ReleaseWindow(s);
  if (!SeekText(s.mapFd, offset)) s.failed = true;
  s.mapFd = -1;
  s.data = s.block;
  s.blockBase = offset;
  s.begin = s.end = s.counted = 0;
}

// Maps the window of the text from offset (a multiple of MapAlignment) on. False: it could
// not be mapped, and the text is to be read from there.
bool MapWindow(PieceScanner& s, int64_t offset) {
  ReleaseWindow(s);
  const auto length =
      static_cast<size_t>(std::min<int64_t>(static_cast<int64_t>(s.mapWindow), s.mapSize - offset));
  const char* window = MapText(s.mapFd, offset, length);
  if (window == nullptr) return false;
  s.mapped = s.data = window;
  s.mappedLength = length;
  s.blockBase = offset;
  s.begin = s.counted = 0;
  s.end = length;
  s.sawEnd = offset + static_cast<int64_t>(length) == s.mapSize;
  return true;
}

// Every byte of the data has been scanned by now, so the next read or window may replace it.
Fill NextBlock(PieceScanner& s) {
  if (s.countLines) CountLinesTo(s, s.end);
  s.blockBase += static_cast<int64_t>(s.end);
  s.begin = s.end = s.counted = 0;
  if (s.mapFd >= 0 && !s.sawEnd) {
    if (MapWindow(s, s.blockBase)) return Fill::kMore;
    SwitchToReading(s, s.blockBase);
  }
  return ReadMore(s, false);
}

// Brings the read starting at data[at] to the front of a block or window, with every byte a
// read can need after it, or the text's last. Returns the read's new index.
size_t GatherPiece(PieceScanner& s, size_t at) {
  if (s.countLines) CountLinesTo(s, at);
  const int64_t position = s.blockBase + static_cast<int64_t>(at);
  if (s.mapFd >= 0) {
    const int64_t offset = position - position % static_cast<int64_t>(MapAlignment());
    if (MapWindow(s, offset)) {
      at = static_cast<size_t>(position - offset);
      s.begin = s.counted = at;
      // The scan has not looked at these bytes of the new window yet.
      ClipAtEndOfText(s, at, kPieceBytesMax);
      return at;
    }
    SwitchToReading(s, position);
  } else {
    std::memmove(s.block, s.block + at, s.end - at);
    s.blockBase = position;
    s.end -= at;
    s.begin = s.counted = 0;
  }
  while (s.end < kPieceBytesMax && ReadMore(s, true) == Fill::kMore) {
  }
  return 0;
}

// Delivers the read that starts at data[at] the way a DOS text-mode stream does. False: the
// read needs a byte the source failed to give.
bool TakePiece(PieceScanner& s, size_t at, MarkerPiece* out) {
  // The scan has not looked this far ahead yet.
  ClipAtEndOfText(s, at, kPieceBytesMax);
  if (s.end - at < kPieceBytesMax && !s.sawEnd && !s.failed) at = GatherPiece(s, at);
  if (s.countLines) CountLinesTo(s, at);

  const char* raw = s.data + at;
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
  // The next read starts right after this one, at a line start or 80 bytes into the line.
  s.begin = next;
  s.lineStart = out->position;
  return true;
}

enum class Bar { kPassOver, kMarker, kReadError, kRescan };

// Decides the read that begins with the '|' at data[at]: a marker line when a kind letter
// follows. kRescan: the data moved to fetch the next byte; the scan goes on from begin.
Bar TryBar(PieceScanner& s, size_t at, MarkerPiece* piece) {
  if (at + 1 == s.end && !s.sawEnd && !s.failed) {
    at = GatherPiece(s, at);
    if (s.end <= at + 1 || !IsKindLetter(s.data[at + 1])) {
      // A failed read shows at the next block, as it would without the bar.
      s.begin = at + 1;
      s.lineStart = s.blockBase + static_cast<int64_t>(at);
      return Bar::kRescan;
    }
  } else if (at + 1 == s.end || !IsKindLetter(s.data[at + 1])) {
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
  scanner.lineNumber = 0;
  scanner.counted = 0;
  scanner.sawEnd = false;
  scanner.failed = false;
  scanner.wide = HasWideChunks();
  scanner.mapWindow = kMapWindow;
  ReleaseWindow(scanner);
  scanner.data = scanner.block;
  // Blocks smaller than a page cannot be mapped; a caller asks for them to have block ends
  // fall everywhere, so such texts are read.
  scanner.mapSize = read_size >= MapAlignment() ? MappableSize(source.MapDescriptor()) : -1;
  scanner.mapFd = scanner.mapSize > 0 ? source.MapDescriptor() : -1;
}

namespace {

PieceStep ScanToNextPiece(PieceScanner& s, MarkerPiece* piece) {
  for (;;) {
    if (s.begin == s.end) {
      const Fill fill = NextBlock(s);
      if (fill != Fill::kMore) ReleaseWindow(s);
      if (fill == Fill::kError) return PieceStep::kReadError;
      if (fill == Fill::kEnd) return PieceStep::kEnd;
    }
    const size_t at = s.wide ? SkipQuietChunksWide(s, s.begin, s.lineStart)
                             : SkipQuietChunks(s, s.begin, s.lineStart);
    size_t n = std::min(kChunk, s.end - at);
    ChunkMasks m = s.end - at > kChunk ? ClassifyChunk(s.data + at) : ClassifyBytes(s.data + at, n);
    if (m.end != 0) {
      n = static_cast<size_t>(LowestBit(m.end));
      s.end = at + n;
      s.sawEnd = true;
      m.markers &= LowBits(n);
      m.lf &= LowBits(n);
    }
    s.begin = at + n;
    Bar bar = Bar::kPassOver;
    for (uint64_t starts =
             ReadStartMarkers(m, s.blockBase + static_cast<int64_t>(at), n, s.lineStart);
         starts != 0 && bar == Bar::kPassOver; starts &= starts - 1) {
      bar = TryBar(s, at + static_cast<size_t>(LowestBit(starts)), piece);
    }
    if (bar == Bar::kMarker) return PieceStep::kMarker;
    if (bar == Bar::kReadError) {
      ReleaseWindow(s);
      return PieceStep::kReadError;
    }
  }
}

struct MappedStep {
  PieceScanner* scanner;
  MarkerPiece* piece;
  PieceStep step;
};

void RunMappedStep(void* context) {
  auto* m = static_cast<MappedStep*>(context);
  m->step = ScanToNextPiece(*m->scanner, m->piece);
}

}  // namespace

PieceStep NextMarkerPiece(PieceScanner& s, MarkerPiece* piece) {
  if (s.mapFd < 0 && s.mapped == nullptr) return ScanToNextPiece(s, piece);
  MappedStep m{&s, piece, PieceStep::kEnd};
  if (RunCatchingMapFaults(RunMappedStep, &m)) return m.step;
  // The file was cut short inside the window in memory: the text is incomplete.
  ReleaseWindow(s);
  s.mapFd = -1;
  s.data = s.block;
  s.begin = s.end = s.counted = 0;
  s.failed = true;
  return PieceStep::kReadError;
}

}  // namespace orvcat
