#include "scan/chunk_classifier.h"

#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif
#if defined(__x86_64__) && defined(__GNUC__)
#include <cpuid.h>
#include <immintrin.h>
#endif

namespace orvcat {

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

namespace {

constexpr char kEndOfText = 0x1A;
constexpr char kBar = '|';
// Reads are this many bytes apart within a line.
constexpr int64_t kReadLength = 80;
// Every kind letter lies in 'A'..'T'. The scan lets the whole range through, which costs a
// third of what testing six letters does; the few other capitals are sorted out one by one.
constexpr char kKindFirst = 'A';
constexpr char kKindLast = 'T';

bool IsInKindRange(char c) {
  return static_cast<unsigned char>(c - kKindFirst) <= kKindLast - kKindFirst;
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

}  // namespace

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
uint64_t ReadStartMarkers(const ChunkMasks& m, int64_t base, size_t n, int64_t& lineStart) {
  const int64_t column = base - lineStart;
  const auto toNextRead = static_cast<uint64_t>((kReadLength - column % kReadLength) % kReadLength);
  const uint64_t openBytes = m.lf != 0 ? static_cast<uint64_t>(LowestBit(m.lf)) : n;
  const uint64_t starts =
      (m.lf << 1) | (uint64_t{toNextRead < openBytes} << (toNextRead & (kChunk - 1)));
  if (m.lf != 0) lineStart = base + HighestBit(m.lf) + 1;
  return m.markers & starts;
}

namespace {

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

ChunkMasks ClassifyChunkAt(const char* p) {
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

ChunkMasks ClassifyChunkAt(const char* p) {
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
size_t SkipQuietChunksNarrow(const char* block, size_t end, int64_t blockBase, size_t at,
                             int64_t& lineStart) {
  // A local, so the compiler need not fear that the store through lineStart changes block.
  int64_t start = lineStart;
  for (; end - at > kChunk; at += kChunk) {
    const int64_t base = blockBase + static_cast<int64_t>(at);
    Prefetch(block + at);
    if (HasBarOrEnd(block + at)) {
      const ChunkMasks m = ClassifyChunkAt(block + at);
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
__attribute__((target("avx2,bmi,lzcnt"))) size_t SkipQuietChunksWide(const char* block, size_t end,
                                                                     int64_t blockBase, size_t at,
                                                                     int64_t& lineStart) {
  int64_t base = blockBase + static_cast<int64_t>(at);
  // The next read start of the open line at or after base, lineStart's equal modulo 80.
  const int64_t column = (base - lineStart) % kReadLength;
  int64_t nextRead = base + (column == 0 ? 0 : kReadLength - column);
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
    const int64_t begun = base + lineBegins + (lineBegins == kChunk ? 0 : kReadLength);
    const int64_t passed = nextRead + (inChunk ? kReadLength : 0);
    // Selected by a mask: as a conditional, the compiler made it a branch.
    const int64_t lineEnded = -static_cast<int64_t>(lfs != 0);
    nextRead = (begun & lineEnded) | (passed & ~lineEnded);
  }
  lineStart = nextRead == base ? nextRead : nextRead - kReadLength;
  return at;
}

bool ProcessorHasWideChunks() {
  // Not every compiler knows "lzcnt" as a feature name; the processor says it in CPUID.
  unsigned eax = 0, ebx = 0, ecx = 0, edx = 0;
  const bool lzcnt = __get_cpuid(0x80000001, &eax, &ebx, &ecx, &edx) != 0 && (ecx & bit_LZCNT);
  return lzcnt && __builtin_cpu_supports("avx2") && __builtin_cpu_supports("bmi");
}

#else

size_t SkipQuietChunksWide(const char* block, size_t end, int64_t blockBase, size_t at,
                           int64_t& lineStart) {
  return SkipQuietChunksNarrow(block, end, blockBase, at, lineStart);
}

bool ProcessorHasWideChunks() {
  return false;
}

#endif

}  // namespace

ChunkMasks ClassifyChunk(const char* p) {
  return ClassifyChunkAt(p);
}

size_t SkipQuietChunks(const char* data, size_t end, int64_t base, size_t at, int64_t& lineStart,
                       bool wide) {
  return wide ? SkipQuietChunksWide(data, end, base, at, lineStart)
              : SkipQuietChunksNarrow(data, end, base, at, lineStart);
}

bool HasWideChunks() {
  return ProcessorHasWideChunks();
}

}  // namespace orvcat
