// JSON forms of positions and ranges, and safe reads of message members.
#pragma once

#include <cstdint>
#include <nlohmann/json.hpp>
#include <string>

#include "lsp/text_positions.h"

namespace orvcat::lsp {

using Json = nlohmann::json;

Json PositionJson(Position position);
Json RangeJson(Range range);

// The member key of object, or null when object is no object or lacks it.
const Json* Member(const Json& object, const char* key);
// The string member key of object, or null when it is missing or not a string.
const std::string* StringMember(const Json& object, const char* key);

// A Position {"line", "character"} of non-negative integers; false for anything else.
bool ReadPosition(const Json& value, Position* position);
// A Range {"start", "end"} of Positions; false for anything else.
bool ReadRange(const Json& value, Range* range);

// The document's URI of params.textDocument.uri, or null.
const std::string* DocumentUri(const Json& params);

// The body of a message as UTF-8 text; bytes of a name that are no UTF-8 never get here, but
// a stray one would become U+FFFD rather than a failure.
std::string Serialize(const Json& message);

}  // namespace orvcat::lsp
