/*
 * Turns positions and ranges into JSON and reads them back from messages whose shape is not known
 * beforehand. The readers are built on Member, which answers null for a missing key or a value
 * that is no object, so a malformed message ends as false or null rather than as an exception.
 */
#include "lsp/json_forms.h"

namespace orvcat::lsp {
namespace {

bool ReadCount(const Json* value, int64_t* count) {
  if (value == nullptr) return false;
  // Unsigned values are tested first because is_number_integer is true for them too, and one past
  // INT64_MAX must be capped, not converted. A fraction such as 1.0 is refused.
  if (value->is_number_unsigned()) {
    const auto n = value->get<uint64_t>();
    *count = n > static_cast<uint64_t>(INT64_MAX) ? INT64_MAX : static_cast<int64_t>(n);
    return true;
  }
  if (value->is_number_integer()) {
    *count = value->get<int64_t>();
    return *count >= 0;
  }
  return false;
}

}  // namespace

Json PositionJson(Position position) {
  return {{"line", position.line}, {"character", position.character}};
}

Json RangeJson(Range range) {
  return {{"start", PositionJson(range.start)}, {"end", PositionJson(range.end)}};
}

const Json* Member(const Json& object, const char* key) {
  if (!object.is_object()) return nullptr;
  const auto at = object.find(key);
  // The pointer leads into object itself, so it is good only while object lives unchanged.
  return at == object.end() ? nullptr : &*at;
}

const std::string* StringMember(const Json& object, const char* key) {
  const Json* value = Member(object, key);
  return value != nullptr && value->is_string() ? value->get_ptr<const std::string*>() : nullptr;
}

// On false, position may already be partly written.
bool ReadPosition(const Json& value, Position* position) {
  return ReadCount(Member(value, "line"), &position->line) &&
         ReadCount(Member(value, "character"), &position->character);
}

bool ReadRange(const Json& value, Range* range) {
  const Json* start = Member(value, "start");
  const Json* end = Member(value, "end");
  return start != nullptr && end != nullptr && ReadPosition(*start, &range->start) &&
         ReadPosition(*end, &range->end);
}

const std::string* DocumentUri(const Json& params) {
  const Json* document = Member(params, "textDocument");
  return document == nullptr ? nullptr : StringMember(*document, "uri");
}

std::string Serialize(const Json& message) {
  return message.dump(-1, ' ', false, Json::error_handler_t::replace);
}

}  // namespace orvcat::lsp
