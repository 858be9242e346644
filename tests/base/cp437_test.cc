// The screen symbols of the PC character set.

#include "base/cp437.h"

#include <gtest/gtest.h>

#include <set>

namespace orvcat {
namespace {

// Decodes one UTF-8 sequence; 0xFFFFFFFF when it is not a well-formed shortest form.
uint32_t Decode(const Cp437Symbol& s) {
  const auto b = [&](int i) { return static_cast<uint8_t>(s.bytes[i]); };
  if (s.length == 1 && b(0) < 0x80) return b(0);
  if (s.length == 2 && (b(0) & 0xE0) == 0xC0 && (b(1) & 0xC0) == 0x80) {
    const uint32_t cp = ((b(0) & 0x1Fu) << 6) | (b(1) & 0x3Fu);
    return cp >= 0x80 ? cp : 0xFFFFFFFF;
  }
  if (s.length == 3 && (b(0) & 0xF0) == 0xE0 && (b(1) & 0xC0) == 0x80 && (b(2) & 0xC0) == 0x80) {
    const uint32_t cp = ((b(0) & 0x0Fu) << 12) | ((b(1) & 0x3Fu) << 6) | (b(2) & 0x3Fu);
    return cp >= 0x800 ? cp : 0xFFFFFFFF;
  }
  return 0xFFFFFFFF;
}

TEST(Cp437, EverySymbolIsPrintableUtf8OfItsCodePoint) {
  std::set<uint32_t> seen;
  for (int byte = 0; byte < 256; ++byte) {
    const uint8_t b = static_cast<uint8_t>(byte);
    const uint32_t cp = Cp437CodePoint(b);
    SCOPED_TRACE(byte);
    EXPECT_EQ(Decode(Cp437SymbolOf(b)), cp);
    EXPECT_FALSE(cp < 0x20 || (cp >= 0x7F && cp < 0xA0)) << "a control character";
    seen.insert(cp);
  }
  // Byte 0 and byte 32 both show blank; every other byte has a symbol of its own.
  EXPECT_EQ(seen.size(), 255u);
}

TEST(Cp437, PrintableAsciiShowsAsItself) {
  for (int byte = 0x20; byte < 0x7F; ++byte) {
    EXPECT_EQ(Cp437CodePoint(static_cast<uint8_t>(byte)), static_cast<uint32_t>(byte));
  }
}

TEST(Cp437, KnownSymbols) {
  struct Case {
    uint8_t byte;
    uint32_t cp;
  };
  const Case cases[] = {
      {0, 0x20},     {1, 0x263A},   {7, 0x2022},   {8, 0x25D8},   {9, 0x25CB},   {10, 0x25D9},
      {13, 0x266A},  {27, 0x2190},  {31, 0x25BC},  {127, 0x2302}, {128, 0x00C7}, {155, 0x00A2},
      {176, 0x2591}, {179, 0x2502}, {196, 0x2500}, {201, 0x2554}, {219, 0x2588}, {224, 0x03B1},
      {225, 0x00DF}, {254, 0x25A0}, {255, 0x00A0},
  };
  for (const Case& c : cases) EXPECT_EQ(Cp437CodePoint(c.byte), c.cp) << int{c.byte};
}

}  // namespace
}  // namespace orvcat
