/*
 * Checks and parses JSON text for the tests, then turns its strings back into the raw bytes they
 * stand for.
 */
#include "support/json_document.h"

#include <stdexcept>

namespace orvcat::testing {

bool ParseJson(const std::string& text, nlohmann::json& out, std::string& error) {
  // This runs before parsing because the library accepts raw UTF-8 too; out is left untouched on
  // failure.
  for (size_t i = 0; i < text.size(); ++i) {
    if (static_cast<unsigned char>(text[i]) >= 0x80) {
      error = "byte from 0x80 up at byte " + std::to_string(i);
      return false;
    }
  }
  try {
    out = nlohmann::json::parse(text);
  } catch (const nlohmann::json::parse_error& e) {
    error = e.what();
    return false;
  }
  return true;
}

std::string JsonBytes(const nlohmann::json& string) {
  // The library hands strings out as UTF-8; code points up to U+00FF take one or two bytes.
  const std::string utf8 = string.get<std::string>();
  std::string bytes;
  for (size_t i = 0; i < utf8.size(); ++i) {
    const auto lead = static_cast<unsigned char>(utf8[i]);
    if (lead < 0x80) {
      bytes.push_back(static_cast<char>(lead));
    } else if ((lead == 0xC2 || lead == 0xC3) && i + 1 < utf8.size()) {
      const auto next = static_cast<unsigned char>(utf8[++i]);
      // The lead gives the top two bits, the next byte the lower six: 0xC3 0xA9 becomes 0xC0 |
      // 0x29, which is 0xE9.
      bytes.push_back(static_cast<char>(((lead & 0x1F) << 6) | (next & 0x3F)));
    } else {
      throw std::invalid_argument("a code point beyond U+00FF in " + utf8);
    }
  }
  return bytes;
}

}  // namespace orvcat::testing
