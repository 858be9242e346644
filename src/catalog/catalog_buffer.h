// The whole catalog file held in memory before its one write.
#pragma once

#include <cstddef>

namespace orvcat {

// Room for the largest catalog the lists allow: 907 records of at most 24 bytes (an offset
// of 10 digits) and four tags, with room to spare.
inline constexpr size_t kCatalogCapacity = 32 * 1024;

// The whole catalog file, assembled in memory so it reaches the disk in one write or not at
// all. Overflow cannot happen within the lists' capacities; it is recorded, not hidden.
struct CatalogBuffer {
  unsigned char bytes[kCatalogCapacity];
  size_t length;
  bool overflowed;
};

// Appends one byte; sets overflowed instead when the buffer is full.
void AppendByte(CatalogBuffer& out, unsigned char b);

}  // namespace orvcat
