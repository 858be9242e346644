#pragma once

// The vector pass of lint's reader over 64 bytes at a time; inline, so that the pass that
// calls it runs without a call per chunk.

#include <bit>
#include <cstddef>
#include <cstdint>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif
#if defined(__x86_64__)
#include <immintrin.h>
#endif

namespace orvcat::lint {

// The bytes one step of the pass looks at.
inline constexpr size_t kChunk = 64;

// Bit k of *lf: p[k] is a LF; of *opens: p[k] may begin a read that matters: a blank, a tab,
// or a '|' before a letter (the 64th byte's '|' always, as the byte after it is not looked
// at). Returns the number of LFs.
inline int ChunkMasks(const char* p, uint64_t* lf, uint64_t* opens) {
  uint64_t l = 0;
  uint64_t bars = 0;
  uint64_t letters = 0;
  uint64_t blanks = 0;
#if defined(__SSE2__)
  // Each LF lane holds -1; subtracting them counts the LFs without a popcount, which the
  // baseline instruction set lacks.
  __m128i count = _mm_setzero_si128();
  const auto bitsOf = [](__m128i m) {
    return static_cast<uint64_t>(static_cast<uint32_t>(_mm_movemask_epi8(m)));
  };
  for (int k = 0; k < 4; ++k) {
    const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 16 * k));
    const __m128i isLf = _mm_cmpeq_epi8(v, _mm_set1_epi8('\n'));
    count = _mm_sub_epi8(count, isLf);
    // A letter, either case: (c | 0x20) - 'a' below 26, unsigned.
    const __m128i fromA = _mm_sub_epi8(_mm_or_si128(v, _mm_set1_epi8(0x20)), _mm_set1_epi8('a'));
    const __m128i isLetter = _mm_cmpeq_epi8(_mm_min_epu8(fromA, _mm_set1_epi8(25)), fromA);
    const __m128i isBlank =
        _mm_or_si128(_mm_cmpeq_epi8(v, _mm_set1_epi8(' ')), _mm_cmpeq_epi8(v, _mm_set1_epi8('\t')));
    const int shift = 16 * k;
    l |= bitsOf(isLf) << shift;
    bars |= bitsOf(_mm_cmpeq_epi8(v, _mm_set1_epi8('|'))) << shift;
    letters |= bitsOf(isLetter) << shift;
    blanks |= bitsOf(isBlank) << shift;
  }
  const __m128i sums = _mm_sad_epu8(count, _mm_setzero_si128());
  const int lfCount = _mm_cvtsi128_si32(sums) + _mm_extract_epi16(sums, 4);
#else
  for (size_t k = 0; k < kChunk; ++k) {
    const char c = p[k];
    l |= static_cast<uint64_t>(c == '\n') << k;
    bars |= static_cast<uint64_t>(c == '|') << k;
    letters |= static_cast<uint64_t>(((c | 0x20) >= 'a' && (c | 0x20) <= 'z')) << k;
    blanks |= static_cast<uint64_t>(c == ' ' || c == '\t') << k;
  }
  const int lfCount = std::popcount(l);
#endif
  *lf = l;
  *opens = (bars & ((letters >> 1) | (uint64_t{1} << 63))) | blanks;
  return lfCount;
}

#if defined(__x86_64__)
// ChunkMasks with AVX2, two 32-byte halves at a time; only where __builtin_cpu_supports("avx2").
__attribute__((target("avx2,popcnt"))) inline int ChunkMasksWide(const char* p, uint64_t* lf,
                                                                 uint64_t* opens) {
  uint64_t l = 0;
  uint64_t bars = 0;
  uint64_t letters = 0;
  uint64_t blanks = 0;
  const auto bitsOf = [](__m256i m) __attribute__((target("avx2"))) {
    return static_cast<uint64_t>(static_cast<uint32_t>(_mm256_movemask_epi8(m)));
  };
  for (int k = 0; k < 2; ++k) {
    const __m256i v = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p + 32 * k));
    const __m256i fromA =
        _mm256_sub_epi8(_mm256_or_si256(v, _mm256_set1_epi8(0x20)), _mm256_set1_epi8('a'));
    const __m256i isLetter = _mm256_cmpeq_epi8(_mm256_min_epu8(fromA, _mm256_set1_epi8(25)), fromA);
    const __m256i isBlank = _mm256_or_si256(_mm256_cmpeq_epi8(v, _mm256_set1_epi8(' ')),
                                            _mm256_cmpeq_epi8(v, _mm256_set1_epi8('\t')));
    const int shift = 32 * k;
    l |= bitsOf(_mm256_cmpeq_epi8(v, _mm256_set1_epi8('\n'))) << shift;
    bars |= bitsOf(_mm256_cmpeq_epi8(v, _mm256_set1_epi8('|'))) << shift;
    letters |= bitsOf(isLetter) << shift;
    blanks |= bitsOf(isBlank) << shift;
  }
  *lf = l;
  *opens = (bars & ((letters >> 1) | (uint64_t{1} << 63))) | blanks;
  return std::popcount(l);
}
#endif

}  // namespace orvcat::lint
