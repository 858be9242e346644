// Lint's masks of the chunk classifier: each of their forms gives the masks its contract defines,
// byte by byte, so the form a processor without AVX2 runs is checked on any machine.

#include "scan/open_masks.h"

#include <gtest/gtest.h>

#include <bit>
#include <cstdint>
#include <random>
#include <string>
#include <string_view>

#include "scan/chunk_classifier.h"

namespace orvcat {
namespace {

struct Masks {
  uint64_t lf;
  uint64_t opens;
  uint64_t crBars;
  int lfCount;
  bool operator==(const Masks&) const = default;
};

// A letter, or one of the bytes the pass lets through with a second '|'.
bool OpensAfterBar(char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') ||
         std::string_view("[\\{|").find(c) != std::string_view::npos;
}

// The contract, one byte at a time; chunk holds the byte after the chunk too, and carry
// says whether its first byte begins a line.
Masks Defined(const std::string& chunk, uint64_t carry) {
  Masks m{};
  for (size_t k = 0; k < kChunk; ++k) {
    const char c = chunk[k];
    const bool lineStart = k == 0 ? carry == 1 : chunk[k - 1] == '\n';
    const bool barBeforeLetter = c == '|' && OpensAfterBar(chunk[k + 1]);
    m.lf |= static_cast<uint64_t>(c == '\n') << k;
    const bool control = (static_cast<unsigned char>(c) < 0x20 && c != '\n') || c == '\x7F';
    m.opens |=
        static_cast<uint64_t>(lineStart && c != '\n' && (c == ' ' || control || barBeforeLetter))
        << k;
    const char after = chunk[k + 1];
    const bool leads =
        (static_cast<unsigned char>(after) <= ' ' && after != '\n') || after == '\x7F';
    m.crBars |= static_cast<uint64_t>(c == '\r' && (after == '|' || leads)) << k;
  }
  m.lfCount = std::popcount(m.lf);
  return m;
}

TEST(OpenMasks, EveryFormGivesTheDefinedMasks) {
  // The bytes that the masks tell apart, their neighbours in the code table, and any byte.
  static const char kBytes[] =
      "\n\n||||  \t\taAzZmM@[\\]`{}\r\r\x1A\x80\xC1\xFF-0\f\x01\x1F\x7F\x7E";
  std::mt19937 rng(64);
#if defined(__x86_64__)
  const bool wide = __builtin_cpu_supports("avx2");
#endif
  for (int i = 0; i < 20000; ++i) {
    std::string chunk(kChunk + 1, ' ');
    for (char& c : chunk) {
      c = i % 4 == 0 ? static_cast<char>(rng()) : kBytes[rng() % (sizeof kBytes - 1)];
    }
    const uint64_t carry = rng() % 2;
    const Masks want = Defined(chunk, carry);
    Masks got{};
    got.lfCount = OpenMasks(chunk.data(), carry, &got.lf, &got.opens, &got.crBars);
    ASSERT_EQ(got, want) << "chunk " << i;
#if defined(__x86_64__)
    if (!wide) continue;
    Masks gotWide{};
    gotWide.lfCount =
        OpenMasksWide(chunk.data(), carry, &gotWide.lf, &gotWide.opens, &gotWide.crBars);
    ASSERT_EQ(gotWide, want) << "chunk " << i;
#endif
  }
}

}  // namespace
}  // namespace orvcat
