// The seam through which the catalog run turns its lists into catalog bytes.
#pragma once

#include <cstddef>

#include "run/item_lists.h"

namespace orvcat {

// The catalog's bytes, whole, as the run hands them to the file in one append.
struct EncodedCatalog {
  const unsigned char* bytes;
  size_t length;
  bool complete;  // false: they did not fit in memory, and must not be stored
};

// Turns the finished lists into the catalog's bytes: the run reaches the catalog writer
// through it, as it reaches the files through CatalogFiles.
class CatalogEncoder {
 public:
  virtual ~CatalogEncoder() = default;
  // Makes the catalog of lists, reordering SortIndex on the way; the bytes stay valid until
  // the next call.
  virtual EncodedCatalog Encode(ItemLists& lists) = 0;
};

}  // namespace orvcat
