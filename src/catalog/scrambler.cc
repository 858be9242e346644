#include "catalog/scrambler.h"

#include "catalog/scrambler_constants.h"

namespace orvcat {
namespace {

constexpr std::array<uint8_t, 256> InvertTable(const std::array<uint8_t, 256>& table) {
  std::array<uint8_t, 256> inverse{};
  for (int i = 0; i < 256; ++i) inverse[table[i]] = static_cast<uint8_t>(i);
  return inverse;
}

constexpr std::array<uint8_t, 256> kInverseTable = InvertTable(SubstitutionTable);

// The key plus a byte stays within 1..32767 (KEY_FLOOR >= 1, KEY_CAP + 255 fits), so the low
// eight bits of the sum are the table index without any sign trouble.
constexpr uint8_t LowByte(int value) {
  return static_cast<uint8_t>(value & 0xFF);
}

}  // namespace

void ScramblerReset(Scrambler& state) {
  state.key = static_cast<int16_t>(seed0 + seed1);
  state.addCounter = 0;
  state.highCounter = seed2;
  state.lowCounter = seed3;
}

void StepKey(Scrambler& state) {
  state.addCounter = static_cast<int16_t>(state.addCounter + 1);
  state.highCounter = static_cast<int16_t>(state.highCounter + 1);
  state.lowCounter = static_cast<int16_t>(state.lowCounter + 1);
  if (state.addCounter > ADD_COUNTER_LIMIT) state.addCounter = seed1;
  if (state.highCounter > HIGH_COUNTER_LIMIT) state.highCounter = seed3;
  if (state.lowCounter > LOW_COUNTER_LIMIT) state.lowCounter = seed0;
  // The doubling wraps as 16-bit two's complement; a key that wraps negative escapes the cap
  // test and is caught by the floor test, and every catalog ever written depends on that.
  const auto doubled = static_cast<uint16_t>(state.key * 2 + state.addCounter);
  state.key = static_cast<int16_t>(doubled);
  if (state.key > KEY_CAP) state.key = static_cast<int16_t>(state.highCounter + KEY_RESET_ADDEND);
  if (state.key < KEY_FLOOR) state.key = static_cast<int16_t>(state.lowCounter + KEY_RESET_ADDEND);
}

uint8_t ScrambleByte(Scrambler& state, uint8_t b) {
  StepKey(state);
  return SubstitutionTable[LowByte(b + state.key)];
}

void PutScrambled(Scrambler& state, int c, CatalogBuffer& out) {
  AppendByte(out, ScrambleByte(state, LowByte(c)));
}

uint8_t UnscrambleByte(Scrambler& state, uint8_t stored) {
  StepKey(state);
  return LowByte(kInverseTable[stored] - state.key);
}

}  // namespace orvcat
