#pragma once

#include <string>
#include <utility>
#include <vector>

namespace orvcat::testing {

// A parsed JSON value. Strings hold one byte per code point up to U+00FF (the byte of the
// same value) and UTF-8 beyond, so a string written byte for byte reads back as those bytes.
struct JsonValue {
  enum class Type { kNull, kBool, kNumber, kString, kArray, kObject };
  Type type = Type::kNull;
  bool boolean = false;
  double number = 0;
  std::string string;
  std::vector<JsonValue> array;
  std::vector<std::pair<std::string, JsonValue>> object;

  // The member named key; throws when this is no object or has no such member.
  const JsonValue& operator[](const std::string& key) const;
  bool Has(const std::string& key) const;
};

// Parses text as exactly one JSON document (RFC 8259), rejecting anything else: control
// characters and bytes from 0x80 up inside strings, trailing text, bad escapes. On failure
// returns false and says where in error.
bool ParseJson(const std::string& text, JsonValue& out, std::string& error);

}  // namespace orvcat::testing
