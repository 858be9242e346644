// Lint's masks of a chunk: the line starts and the CRs lint's reads look at, 64 bytes at a time.
#pragma once

#include <bit>
#include <cstdint>

#include "scan/chunk_classifier.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif
#if defined(__x86_64__)
#include <immintrin.h>
#endif

namespace orvcat {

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
