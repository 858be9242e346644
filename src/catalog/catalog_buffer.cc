/*
 * Appends bytes to the catalog buffer; once it is full, further bytes are dropped and flagged.
 */
#include "catalog/catalog_buffer.h"

namespace orvcat {

void AppendByte(CatalogBuffer& out, unsigned char b) {
  if (out.length < kCatalogCapacity) {
    out.bytes[out.length++] = b;
  } else {
    out.overflowed = true;
  }
}

}  // namespace orvcat
