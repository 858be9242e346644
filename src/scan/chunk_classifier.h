// The scan's vector pass: finds the bars that may begin a read, 64 bytes at a time.
#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif
#if defined(__x86_64__)
#include <immintrin.h>
#endif

namespace orvcat {

// The vector pass of the scan: it classifies the text 64 bytes at a time and finds the bars
// that begin a read of a DOS text-mode stream, so that per-line work is left only where a
// read may begin a marker line.

// The stretch of the data classified at once: one bit of a 64-bit mask per byte.
inline constexpr size_t kChunk = 64;

// Bit i stands for byte i of a chunk.
struct ChunkMasks {
  uint64_t markers;  // '|' followed by a byte from 'A' to 'T', or by one not read
  uint64_t lf;
  uint64_t end;  // 0x1A bytes
};

// Classifies the 64 bytes at p; reads p[64] too, which must be there.
ChunkMasks ClassifyChunk(const char* p);

// Classifies the n (at most 64) bytes at p, the last bytes of the data; a bar at the end,
// whose next byte is not there, counts as a marker for the caller to look at.
ChunkMasks ClassifyBytes(const char* p, size_t n);

// OpenMasks' opens and cr_bars of the n (at most 64) bytes at p, the last bytes of the data;
// a '|' or a CR at the end, whose next byte is not there, counts for the caller to look at.
void OpenBytes(const char* p, size_t n, uint64_t carry, uint64_t* opens, uint64_t* cr_bars);

// A line start not known yet: a range that begins inside a line does not know where the reads
// of that line begin until the ranges before it are read.
inline constexpr int64_t kLineStartUnknown = -1;

// The markers of a classified chunk of n bytes at raw offset base that begin a read, and
// moves line_start (a read start of the line open at base) to one of the line open after it.
// With line_start kLineStartUnknown, every marker before the chunk's first LF may begin one.
uint64_t ReadStartMarkers(const ChunkMasks& m, int64_t base, size_t n, int64_t& line_start);

// The form of the pass over quiet chunks: SSE2, which every x86-64 has, or AVX2.
enum class ChunkPass { kNarrow, kWide };

// Passes over the chunks of data[at, end) that hold no '|' followed by a byte from 'A' to 'T'
// and no 0x1A, as long as a byte after the chunk is there, keeping line_start up with them; data[0]
// is at raw offset base. With line_feeds, adds the LFs of the chunks passed over to it. Returns
// the index of the first chunk that needs a closer look, or of the last bytes of the data. kWide
// only where BestChunkPass gives it. With line_begin too (lint's policy: where the line open at
// data[at] begins), it also stops at chunks whose OpenMasks show a line start or a CR that lint
// looks at, and keeps line_begin up with the chunks passed over.
size_t SkipQuietChunks(const char* data, size_t end, int64_t base, size_t at, int64_t& line_start,
                       ChunkPass pass, int64_t* line_feeds = nullptr,
                       int64_t* line_begin = nullptr);

// The fastest pass this processor runs, found out once per process.
ChunkPass BestChunkPass();

// The index of the lowest set bit of m, which must not be 0.
inline int LowestBit(uint64_t m) {
  return __builtin_ctzll(m);
}

// A mask of the n lowest bits, all 64 from n = 64 on.
inline uint64_t LowBits(size_t n) {
  return n >= kChunk ? ~uint64_t{0} : (uint64_t{1} << n) - 1;
}

// Lint's masks of a chunk, made only where the read policy reads for lint: the line starts that
// may begin a read that matters and the CRs that may hide a marker. Inline, so that the passes
// that call them run without a call per chunk.

// Bit k of *lf: p[k] is a LF; of *opens: p[k] begins a line (a LF before it, or carry for
// p[0]) and may begin a read that matters: a blank, a tab, another control byte but the LF
// (0x00 to 0x1F, 0x7F: unseen bytes before a '|' hide a marker line; a CR comes with them, as
// the empty lines it begins are few), or a '|' before a letter or a byte of "[\\{|" (a second
// '|' among them; the others come with it at no cost, and the line's own test passes them
// over); of *cr_bars: p[k] is a CR and p[k + 1] a '|' or a byte that may stand before one
// (a blank or a control byte but the LF, a CR among them at no cost), the only CRs that may
// hide a marker.
// carry is 1 when p[0] begins a line, else 0. Reads p[0] to p[kChunk], the byte after the
// chunk included. Returns the number of LFs.
inline int OpenMasks(const char* p, uint64_t carry, uint64_t* lf, uint64_t* opens,
                     uint64_t* cr_bars) {
  uint64_t l = 0;
  uint64_t o = 0;
  uint64_t b = 0;
#if defined(__SSE2__)
  // Each LF lane holds -1; subtracting them counts the LFs without a popcount, which the
  // baseline instruction set lacks.
  __m128i count = _mm_setzero_si128();
  for (int k = 0; k < 4; ++k) {
    const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 16 * k));
    // The byte after each: one load more, which saves moving masks bit by bit.
    const __m128i next = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 16 * k + 1));
    const __m128i is_lf = _mm_cmpeq_epi8(v, _mm_set1_epi8('\n'));
    count = _mm_sub_epi8(count, is_lf);
    // A letter, either case, or "[\\{|": (c | 0x20) - 'a' below 28, unsigned.
    const __m128i from_a =
        _mm_sub_epi8(_mm_or_si128(next, _mm_set1_epi8(0x20)), _mm_set1_epi8('a'));
    const __m128i next_is_letter = _mm_cmpeq_epi8(_mm_min_epu8(from_a, _mm_set1_epi8(27)), from_a);
    const __m128i is_cr = _mm_cmpeq_epi8(v, _mm_set1_epi8('\r'));
    // The blank and the control bytes, the tab among them: the bytes up to the blank, unsigned;
    // and DEL. The LFs are taken out of the mask below, at no cost.
    const __m128i is_lead = _mm_or_si128(_mm_cmpeq_epi8(_mm_min_epu8(v, _mm_set1_epi8(' ')), v),
                                         _mm_cmpeq_epi8(v, _mm_set1_epi8(0x7F)));
    const __m128i opens_here =
        _mm_or_si128(_mm_and_si128(_mm_cmpeq_epi8(v, _mm_set1_epi8('|')), next_is_letter), is_lead);
    const __m128i next_leads =
        _mm_andnot_si128(_mm_cmpeq_epi8(next, _mm_set1_epi8('\n')),
                         _mm_or_si128(_mm_cmpeq_epi8(_mm_min_epu8(next, _mm_set1_epi8(' ')), next),
                                      _mm_cmpeq_epi8(next, _mm_set1_epi8(0x7F))));
    const __m128i is_cr_bar =
        _mm_and_si128(is_cr, _mm_or_si128(_mm_cmpeq_epi8(next, _mm_set1_epi8('|')), next_leads));
    const int shift = 16 * k;
    l |= static_cast<uint64_t>(static_cast<uint32_t>(_mm_movemask_epi8(is_lf))) << shift;
    o |= static_cast<uint64_t>(static_cast<uint32_t>(_mm_movemask_epi8(opens_here))) << shift;
    b |= static_cast<uint64_t>(static_cast<uint32_t>(_mm_movemask_epi8(is_cr_bar))) << shift;
  }
  const __m128i sums = _mm_sad_epu8(count, _mm_setzero_si128());
  const int lf_count = _mm_cvtsi128_si32(sums) + _mm_extract_epi16(sums, 4);
#else
  for (size_t k = 0; k < kChunk; ++k) {
    const char c = p[k];
    const char next = static_cast<char>(p[k + 1] | 0x20);
    l |= static_cast<uint64_t>(c == '\n') << k;
    const bool control = (static_cast<unsigned char>(c) < 0x20 && c != '\n') || c == '\x7F';
    o |= static_cast<uint64_t>(c == ' ' || control || (c == '|' && next >= 'a' && next <= '|'))
         << k;
    const auto after = static_cast<unsigned char>(p[k + 1]);
    b |= static_cast<uint64_t>(c == '\r' &&
                               (after == '|' || after == 0x7F || (after <= ' ' && after != '\n')))
         << k;
  }
  const int lf_count = std::popcount(l);
#endif
  *lf = l;
  *opens = o & ~l & ((l << 1) | carry);
  *cr_bars = b;
  return lf_count;
}

#if defined(__x86_64__)
// OpenMasks with AVX2, two 32-byte halves at a time; only where __builtin_cpu_supports("avx2").
// Most chunks of a text with long lines begin no line: their opens are not made at all.
__attribute__((target("avx2,popcnt"))) inline int OpenMasksWide(const char* p, uint64_t carry,
                                                                uint64_t* lf, uint64_t* opens,
                                                                uint64_t* cr_bars) {
  uint64_t l = 0;
  __m256i cr_bar[2];
  for (int k = 0; k < 2; ++k) {
    const __m256i v = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p + 32 * k));
    const __m256i next = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p + 32 * k + 1));
    const __m256i is_lf = _mm256_cmpeq_epi8(v, _mm256_set1_epi8('\n'));
    const __m256i is_cr = _mm256_cmpeq_epi8(v, _mm256_set1_epi8('\r'));
    const __m256i next_leads = _mm256_andnot_si256(
        _mm256_cmpeq_epi8(next, _mm256_set1_epi8('\n')),
        _mm256_or_si256(_mm256_cmpeq_epi8(_mm256_min_epu8(next, _mm256_set1_epi8(' ')), next),
                        _mm256_cmpeq_epi8(next, _mm256_set1_epi8(0x7F))));
    cr_bar[k] = _mm256_and_si256(
        is_cr, _mm256_or_si256(_mm256_cmpeq_epi8(next, _mm256_set1_epi8('|')), next_leads));
    l |= static_cast<uint64_t>(static_cast<uint32_t>(_mm256_movemask_epi8(is_lf))) << (32 * k);
  }
  // Lone CRs are rare: one test of both halves spares the chunks without one their masks.
  uint64_t b = 0;
  if (const __m256i any = _mm256_or_si256(cr_bar[0], cr_bar[1]); !_mm256_testz_si256(any, any)) {
    b = static_cast<uint32_t>(_mm256_movemask_epi8(cr_bar[0])) |
        static_cast<uint64_t>(static_cast<uint32_t>(_mm256_movemask_epi8(cr_bar[1]))) << 32;
  }
  uint64_t o = 0;
  const uint64_t starts = ((l << 1) | carry) & ~l;
  if (starts != 0) {
    for (int k = 0; k < 2; ++k) {
      const __m256i v = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p + 32 * k));
      const __m256i next = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p + 32 * k + 1));
      const __m256i from_a =
          _mm256_sub_epi8(_mm256_or_si256(next, _mm256_set1_epi8(0x20)), _mm256_set1_epi8('a'));
      const __m256i next_is_letter =
          _mm256_cmpeq_epi8(_mm256_min_epu8(from_a, _mm256_set1_epi8(27)), from_a);
      // The blank and the control bytes, the tab among them: the bytes up to the blank,
      // unsigned; and DEL. The LFs are taken out by starts.
      const __m256i is_lead =
          _mm256_or_si256(_mm256_cmpeq_epi8(_mm256_min_epu8(v, _mm256_set1_epi8(' ')), v),
                          _mm256_cmpeq_epi8(v, _mm256_set1_epi8(0x7F)));
      const __m256i opens_here = _mm256_or_si256(
          _mm256_and_si256(_mm256_cmpeq_epi8(v, _mm256_set1_epi8('|')), next_is_letter), is_lead);
      o |= static_cast<uint64_t>(static_cast<uint32_t>(_mm256_movemask_epi8(opens_here)))
           << (32 * k);
    }
  }
  *lf = l;
  *opens = o & starts;
  *cr_bars = b;
  return std::popcount(l);
}
#endif

}  // namespace orvcat
