#include "scan/chunk_classifier.h"

#include <algorithm>
#include <cstring>

#include "scan/open_masks.h"
#include "scan/read_rules.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif
#if defined(__x86_64__) && defined(__GNUC__)
#include <cpuid.h>
#include <immintrin.h>
#endif

namespace orvcat {

namespace {

constexpr char kBar = kMarkerBar;
// Every kind letter lies in 'A'..'T'. The scan lets the whole range through, which costs a
// third of what testing six letters does; the few other capitals are sorted out one by one.
constexpr char kKindFirst = std::ranges::min(kKindLetters);
constexpr char kKindLast = std::ranges::max(kKindLetters);

bool IsInKindRange(char c) {
  return static_cast<unsigned char>(c - kKindFirst) <= kKindLast - kKindFirst;
}

// Moves line_start, a read start of the line open at data[from], to one of the line open at
// data[to]: the start after the last LF between them, if there is one. Each skipped stretch is
// searched back once, so this costs far less than following every LF on the way.
// With line_begin (lint's policy), sets it to the same line start.
void CatchUpLineStart(const char* data, size_t from, size_t to, int64_t base, int64_t& line_start,
                      int64_t* line_begin) {
  if (to == from) return;
  if (const void* lf = memrchr(data + from, '\n', to - from)) {
    line_start = base + (static_cast<const char*>(lf) - data) + 1;
    if (line_begin != nullptr) *line_begin = line_start;
  }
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

void OpenBytes(const char* p, size_t n, uint64_t carry, uint64_t* opens, uint64_t* cr_bars) {
  uint64_t o = 0;
  uint64_t b = 0;
  for (size_t i = 0; i < n; ++i) {
    const bool last = i + 1 == n;
    const char next = last ? '\0' : p[i + 1];
    const bool line_start = i == 0 ? carry != 0 : p[i - 1] == '\n';
    const char lower = static_cast<char>(next | 0x20);
    const bool bar_opens = p[i] == kBar && (last || (lower >= 'a' && lower <= '|'));
    if (line_start && p[i] != '\n' && (bar_opens || IsLeadByte(p[i]) || p[i] == '\r')) {
      o |= uint64_t{1} << i;
    }
    if (p[i] == '\r' && (last || next == kBar || IsLeadByte(next) || next == '\r')) {
      b |= uint64_t{1} << i;
    }
  }
  *opens = o;
  *cr_bars = b;
}

// The bars of a chunk at raw offset base that begin a read and may begin a marker line; moves
// line_start to the last line start in the chunk. A line that begins inside a chunk cannot
// reach its 81st byte there, so only its first byte begins a read in it; the line that was
// open when the chunk began has at most one read start in it, as reads are 80 bytes apart.
uint64_t ReadStartMarkers(const ChunkMasks& m, int64_t base, size_t n, int64_t& line_start) {
  const uint64_t open_bytes = m.lf != 0 ? static_cast<uint64_t>(LowestBit(m.lf)) : n;
  uint64_t open_starts = LowBits(open_bytes);
  if (line_start != kLineStartUnknown) {
    const auto to_next_read = static_cast<uint64_t>(ReadStartAtOrAfter(line_start, base) - base);
    open_starts = uint64_t{to_next_read < open_bytes} << (to_next_read & (kChunk - 1));
  }
  const uint64_t starts = (m.lf << 1) | open_starts;
  if (m.lf != 0) line_start = base + HighestBit(m.lf) + 1;
  return m.markers & starts;
}

namespace {

// Whether a chunk without marker bars is quiet for lint too: no line start that may begin a
// read lint looks at, no CR that may hide a marker. Counts its LFs and carries its line start
// on when it is.
bool QuietForLint(const char* p, int64_t& line_feeds, uint64_t& carry) {
  uint64_t lf;
  uint64_t opens;
  uint64_t cr_bars;
  const int lfs = OpenMasks(p, carry, &lf, &opens, &cr_bars);
  if ((opens | cr_bars) != 0) return false;
  line_feeds += lfs;
  carry = lf >> 63;
  return true;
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

// Most chunks of most texts hold neither a bar that a capital follows nor a 0x1A; the scan
// passes over them without looking at their line feeds, unless it counts lines: then the LFs
// of a chunk passed over are added to line_feeds.
template <bool kCountLines, bool kLint>
bool MayBeginMarker(const char* p, int64_t& line_feeds, uint64_t& carry) {
  __m128i any = _mm_setzero_si128();
  uint64_t lf = 0;
  for (int i = 0; i < 4; ++i) {
    const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 16 * i));
    const __m128i next = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 16 * i + 1));
    const __m128i bar = _mm_and_si128(_mm_cmpeq_epi8(v, _mm_set1_epi8(kBar)), InKindRange(next));
    any = _mm_or_si128(any, _mm_or_si128(bar, _mm_cmpeq_epi8(v, _mm_set1_epi8(kEndOfText))));
    if constexpr (kCountLines && !kLint) {
      lf |= static_cast<uint64_t>(_mm_movemask_epi8(_mm_cmpeq_epi8(v, _mm_set1_epi8('\n'))))
            << (16 * i);
    }
  }
  if (_mm_movemask_epi8(any) != 0) return true;
  if constexpr (kLint) return !QuietForLint(p, line_feeds, carry);
  if constexpr (kCountLines) line_feeds += __builtin_popcountll(lf);
  return false;
}

#else

ChunkMasks ClassifyChunkAt(const char* p) {
  ChunkMasks m = ClassifyBytes(p, kChunk);
  if (!IsInKindRange(p[kChunk])) m.markers &= ~(uint64_t{1} << (kChunk - 1));
  return m;
}

template <bool kCountLines, bool kLint>
bool MayBeginMarker(const char* p, int64_t& line_feeds, uint64_t& carry) {
  const ChunkMasks m = ClassifyChunkAt(p);
  if ((m.markers | m.end) != 0) return true;
  if constexpr (kLint) return !QuietForLint(p, line_feeds, carry);
  if constexpr (kCountLines) line_feeds += __builtin_popcountll(m.lf);
  return false;
}

#endif

// Passes over the chunks from data[at] on that hold no bar that a capital follows and no
// 0x1A, while a byte after the chunk is there, and keeps line_start up with them. Returns the
// index of the first chunk that needs a closer look, or of the last bytes of the data.
template <bool kCountLines, bool kLint>
size_t SkipQuietChunksNarrow(const char* block, size_t end, int64_t block_base, size_t at,
                             int64_t& line_start, int64_t& line_feeds, int64_t* line_begin) {
  const size_t from = at;
  int64_t passed = 0;  // in a register while the loop runs
  uint64_t carry = line_begin != nullptr && *line_begin == block_base + static_cast<int64_t>(at);
  while (end - at > kChunk && !MayBeginMarker<kCountLines, kLint>(block + at, passed, carry)) {
    at += kChunk;
  }
  line_feeds += passed;
  CatchUpLineStart(block, from, at, block_base, line_start, line_begin);
  return at;
}

#if defined(__x86_64__) && defined(__GNUC__)

// The same with AVX2 where the processor has it, chosen at run time so that the build still
// runs on any x86-64: half the vector instructions per chunk.

__attribute__((target("avx2"))) __m256i InKindRangeWide(const char* p) {
  const __m256i v = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p));
  const __m256i offset = _mm256_sub_epi8(v, _mm256_set1_epi8(kKindFirst));
  return _mm256_cmpeq_epi8(_mm256_min_epu8(offset, _mm256_set1_epi8(kKindLast - kKindFirst)),
                           offset);
}

// Every processor with AVX2 counts bits in one instruction.
template <bool kCountLines, bool kLint>
__attribute__((target("avx2,popcnt"))) size_t SkipQuietChunksWide(const char* block, size_t end,
                                                                  int64_t block_base, size_t at,
                                                                  int64_t& line_start,
                                                                  int64_t& line_feeds,
                                                                  int64_t* line_begin) {
  const size_t from = at;
  uint64_t carry = line_begin != nullptr && *line_begin == block_base + static_cast<int64_t>(at);
  const __m256i bar = _mm256_set1_epi8(kBar);
  const __m256i eot = _mm256_set1_epi8(kEndOfText);
  const __m256i lf = _mm256_set1_epi8('\n');
  int64_t passed = 0;  // in a register while the loop runs
  for (; end - at > kChunk; at += kChunk) {
    const char* p = block + at;
    const __m256i v0 = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p));
    const __m256i v1 = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p + 32));
    const __m256i bars =
        _mm256_or_si256(_mm256_and_si256(_mm256_cmpeq_epi8(v0, bar), InKindRangeWide(p + 1)),
                        _mm256_and_si256(_mm256_cmpeq_epi8(v1, bar), InKindRangeWide(p + 33)));
    const __m256i any = _mm256_or_si256(
        bars, _mm256_or_si256(_mm256_cmpeq_epi8(v0, eot), _mm256_cmpeq_epi8(v1, eot)));
    if (!_mm256_testz_si256(any, any)) break;
    if constexpr (kLint) {
      uint64_t lf_mask;
      uint64_t opens;
      uint64_t cr_bars;
      const int lfs = OpenMasksWide(p, carry, &lf_mask, &opens, &cr_bars);
      if ((opens | cr_bars) != 0) break;
      passed += lfs;
      carry = lf_mask >> 63;
    } else if constexpr (kCountLines) {
      const auto low = static_cast<uint32_t>(_mm256_movemask_epi8(_mm256_cmpeq_epi8(v0, lf)));
      const auto high = static_cast<uint32_t>(_mm256_movemask_epi8(_mm256_cmpeq_epi8(v1, lf)));
      passed += __builtin_popcountll(low | (uint64_t{high} << 32));
    }
  }
  line_feeds += passed;
  CatchUpLineStart(block, from, at, block_base, line_start, line_begin);
  return at;
}

bool ProcessorHasWideChunks() {
  return __builtin_cpu_supports("avx2");
}

#else

template <bool kCountLines, bool kLint>
size_t SkipQuietChunksWide(const char* block, size_t end, int64_t block_base, size_t at,
                           int64_t& line_start, int64_t& line_feeds, int64_t* line_begin) {
  return SkipQuietChunksNarrow<kCountLines, kLint>(block, end, block_base, at, line_start,
                                                   line_feeds, line_begin);
}

bool ProcessorHasWideChunks() {
  return false;
}

#endif

}  // namespace

ChunkMasks ClassifyChunk(const char* p) {
  return ClassifyChunkAt(p);
}

size_t SkipQuietChunks(const char* data, size_t end, int64_t base, size_t at, int64_t& line_start,
                       ChunkPass pass, int64_t* line_feeds, int64_t* line_begin) {
  int64_t uncounted = 0;
  if (line_feeds == nullptr) {
    return pass == ChunkPass::kWide ? SkipQuietChunksWide<false, false>(
                                          data, end, base, at, line_start, uncounted, nullptr)
                                    : SkipQuietChunksNarrow<false, false>(
                                          data, end, base, at, line_start, uncounted, nullptr);
  }
  if (line_begin != nullptr) {
    return pass == ChunkPass::kWide ? SkipQuietChunksWide<true, true>(
                                          data, end, base, at, line_start, *line_feeds, line_begin)
                                    : SkipQuietChunksNarrow<true, true>(
                                          data, end, base, at, line_start, *line_feeds, line_begin);
  }
  return pass == ChunkPass::kWide ? SkipQuietChunksWide<true, false>(
                                        data, end, base, at, line_start, *line_feeds, nullptr)
                                  : SkipQuietChunksNarrow<true, false>(
                                        data, end, base, at, line_start, *line_feeds, nullptr);
}

ChunkPass BestChunkPass() {
  static const ChunkPass kBest = ProcessorHasWideChunks() ? ChunkPass::kWide : ChunkPass::kNarrow;
  return kBest;
}

}  // namespace orvcat
