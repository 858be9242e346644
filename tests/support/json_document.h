// Parses the tools' JSON output in the tests.
#pragma once

#include <nlohmann/json.hpp>
#include <string>

namespace orvcat::testing {

// Parses text as exactly one JSON document that is plain ASCII, as the tools write theirs.
// On failure returns false and says why in error.
bool ParseJson(const std::string& text, nlohmann::json& out, std::string& error);

// The bytes a string of the tools' JSON stands for: each code point (U+0000 to U+00FF) is
// the byte of that value. Throws std::invalid_argument on a code point beyond.
std::string JsonBytes(const nlohmann::json& string);

}  // namespace orvcat::testing
