// One catalogued marker line: kind, stored name and offset.
#pragma once

#include <cstdint>

namespace orvcat {

// The most characters a marker name keeps.
inline constexpr int kNameMax = 12;
// Storage of a name: its characters, the NUL and room to spare.
inline constexpr int kNameStorage = 15;

// One catalogued marker line.
struct ItemRecord {
  int32_t offset;           // byte position in the text of the first byte after the marker line
  char name[kNameStorage];  // at most kNameMax characters, upper-cased, NUL-terminated
  char kind;  // the kind letter: 'M', 'T', 'C', 'S' or 'A' ('N' records leave it unread)
};

}  // namespace orvcat
