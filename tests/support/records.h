#pragma once

#include <cstdint>
#include <cstring>
#include <string>

#include "scan/item_record.h"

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

}  // namespace orvcat::testing
