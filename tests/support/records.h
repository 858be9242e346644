// Item records and record lists made by hand for the tests.
#pragma once

#include <cstdint>
#include <cstring>
#include <string>

#include "run/item_record.h"

namespace orvcat::testing {

// A record as the scanner would store it; name holds at most 12 characters.
inline ItemRecord Item(char kind, const std::string& name, int32_t offset) {
  ItemRecord r{};
  r.kind = kind;
  r.offset = offset;
  std::memcpy(r.name, name.data(), name.size());
  return r;
}

// Appends r to a list of records, as the run does.
template <typename List>
void Append(List& list, const ItemRecord& r) {
  list.records[list.count++] = r;
}

// The plain bytes of a numbered catalog record: kind, name, "|" and the offset padded with
// blanks to 7 characters.
inline std::string Rec(char kind, const std::string& name, int64_t offset) {
  std::string digits = std::to_string(offset);
  while (digits.size() < 7) digits += ' ';
  return std::string(1, kind) + name + "|" + digits;
}

// The plain bytes of an S or A record.
inline std::string Bare(char kind, const std::string& name) {
  return std::string(1, kind) + name + "|";
}

}  // namespace orvcat::testing
