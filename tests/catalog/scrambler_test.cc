#include "catalog/scrambler.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <set>
#include <vector>

#include "catalog/catalog_buffer.h"
#include "catalog/scrambler_constants.h"

namespace orvcat {
namespace {

Scrambler ResetState() {
  Scrambler s{};
  ScramblerReset(s);
  return s;
}

Scrambler Stepped(Scrambler s) {
  StepKey(s);
  return s;
}

void ExpectState(const Scrambler& s, int key, int add, int high, int low) {
  EXPECT_EQ(s.key, key);
  EXPECT_EQ(s.addCounter, add);
  EXPECT_EQ(s.highCounter, high);
  EXPECT_EQ(s.lowCounter, low);
}

TEST(StepKey, FirstStepAfterResetFallsBelowTheFloor) {
  ExpectState(ResetState(), seed0 + seed1, 0, seed2, seed3);
  // (seed0 + seed1) * 2 + 1 is far below KEY_FLOOR, so the floor reset supplies the first key.
  ExpectState(Stepped(ResetState()), seed3 + 1 + KEY_RESET_ADDEND, 1, seed2 + 1, seed3 + 1);
}

TEST(StepKey, CountersKeepTheirBoundForOneStepThenWrapToTheirSeeds) {
  const Scrambler below{2000, ADD_COUNTER_LIMIT - 1, HIGH_COUNTER_LIMIT - 1, LOW_COUNTER_LIMIT - 1};
  const Scrambler atBound = Stepped(below);
  EXPECT_EQ(atBound.addCounter, ADD_COUNTER_LIMIT);
  EXPECT_EQ(atBound.highCounter, HIGH_COUNTER_LIMIT);
  EXPECT_EQ(atBound.lowCounter, LOW_COUNTER_LIMIT);
  const Scrambler wrapped = Stepped(atBound);
  EXPECT_EQ(wrapped.addCounter, seed1);
  EXPECT_EQ(wrapped.highCounter, seed3);
  EXPECT_EQ(wrapped.lowCounter, seed0);
}

TEST(StepKey, DoublingThenCapAndFloorResets) {
  static_assert(KEY_CAP == 18000 && KEY_FLOOR <= 4006, "the cases below are worked for these");
  struct Case {
    Scrambler before;
    int key;
  };
  const Case cases[] = {
      // plain doubling, addCounter's new value added
      {{2000, 5, 50, 60}, 4006},
      // a key equal to the cap is kept
      {{8997, 5, 50, 60}, KEY_CAP},
      // above the cap, still positive: highCounter supplies the key
      {{9000, 5, 50, 60}, 51 + KEY_RESET_ADDEND},
      // 2 * 20000 + 6 = 40006 wraps to -25530: the cap test misses it, the floor test catches it
      {{20000, 5, 50, 60}, 61 + KEY_RESET_ADDEND},
      // the largest key: 2 * 18000 + 6 = 36006 wraps to -29530
      {{KEY_CAP, 5, 50, 60}, 61 + KEY_RESET_ADDEND},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.before.key);
    ExpectState(Stepped(c.before), c.key, 6, 51, 61);
  }
}

// Over many cycles of the three counters the key stays within its floor and its cap. Which
// reset gives which key is pinned by the worked cases above.
TEST(StepKey, KeyStaysWithinFloorAndCapOverALongRun) {
  Scrambler s = ResetState();
  for (int step = 0; step < 2'000'000; ++step) {
    StepKey(s);
    ASSERT_GE(s.key, KEY_FLOOR) << "step " << step;
    ASSERT_LE(s.key, KEY_CAP) << "step " << step;
  }
}

TEST(StepKey, StateDoesNotRepeatWithinTheFirst65536Steps) {
  Scrambler s = ResetState();
  std::set<uint64_t> seen;
  for (int step = 0; step < 65'536; ++step) {
    const uint64_t packed = uint64_t{static_cast<uint16_t>(s.key)} << 48 |
                            uint64_t{static_cast<uint16_t>(s.addCounter)} << 32 |
                            uint64_t{static_cast<uint16_t>(s.highCounter)} << 16 |
                            uint64_t{static_cast<uint16_t>(s.lowCounter)};
    ASSERT_TRUE(seen.insert(packed).second) << "state repeats at step " << step;
    StepKey(s);
  }
}

// At every position, whatever key it has, the 256 bytes map to 256 different bytes and
// UnscrambleByte takes each back.
TEST(ScrambleByte, EachKeyIsAPermutationThatUnscrambleUndoes) {
  Scrambler s = ResetState();
  std::set<int> keyResidues;
  for (int position = 0; position < 20'000; ++position) {
    bool seen[256] = {};
    for (int b = 0; b < 256; ++b) {
      Scrambler forward = s;
      const uint8_t stored = ScrambleByte(forward, static_cast<uint8_t>(b));
      ASSERT_FALSE(seen[stored]) << "position " << position << " byte " << b;
      seen[stored] = true;
      Scrambler backward = s;
      ASSERT_EQ(UnscrambleByte(backward, stored), b) << "position " << position;
      keyResidues.insert(forward.key % 256);
    }
    StepKey(s);
  }
  EXPECT_EQ(keyResidues.size(), 256u);
}

TEST(PutScrambled, SignedCharWithHighBitCountsAsItsUnsignedValue) {
  for (int b = 0x80; b <= 0xFF; ++b) {
    Scrambler viaSigned = ResetState();
    Scrambler viaUnsigned = ResetState();
    CatalogBuffer outSigned{};
    CatalogBuffer outUnsigned{};
    const auto asSigned = static_cast<signed char>(b);
    ASSERT_LT(asSigned, 0);
    PutScrambled(viaSigned, asSigned, outSigned);
    PutScrambled(viaUnsigned, b, outUnsigned);
    ASSERT_EQ(outSigned.length, 1u);
    EXPECT_EQ(outSigned.bytes[0], outUnsigned.bytes[0]) << b;
  }
}

// The key at each position depends on nothing but the position.
TEST(PutScrambled, StreamsDifferingInOneByteDifferAtThatPositionOnly) {
  std::vector<int> plain(3000);
  for (size_t i = 0; i < plain.size(); ++i) plain[i] = static_cast<int>((i * 37 + 11) % 256);
  for (size_t changed : {size_t{0}, size_t{1}, size_t{181}, size_t{2999}}) {
    std::vector<int> other = plain;
    other[changed] = (other[changed] + 1) % 256;
    Scrambler a = ResetState();
    Scrambler b = ResetState();
    static CatalogBuffer outA;
    static CatalogBuffer outB;
    outA = {};
    outB = {};
    for (size_t i = 0; i < plain.size(); ++i) {
      PutScrambled(a, plain[i], outA);
      PutScrambled(b, other[i], outB);
    }
    ASSERT_EQ(outA.length, plain.size());
    for (size_t i = 0; i < plain.size(); ++i) {
      EXPECT_EQ(outA.bytes[i] != outB.bytes[i], i == changed)
          << "changed " << changed << " at " << i;
    }
  }
}

TEST(CatalogBuffer, OverflowIsRecordedAndNothingIsWrittenPastTheEnd) {
  static CatalogBuffer out;
  out = {};
  for (size_t i = 0; i < kCatalogCapacity; ++i) AppendByte(out, static_cast<unsigned char>(i));
  EXPECT_FALSE(out.overflowed);
  AppendByte(out, 0xAA);
  EXPECT_TRUE(out.overflowed);
  EXPECT_EQ(out.length, kCatalogCapacity);
  EXPECT_EQ(out.bytes[kCatalogCapacity - 1], static_cast<unsigned char>(kCatalogCapacity - 1));
}

}  // namespace
}  // namespace orvcat
