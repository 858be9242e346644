#pragma once

#include <cstddef>

#include "scan/item_lists.h"

namespace orvcat {

// The records of a catalog file, section by section, in stored order. S and A records carry
// no offset; theirs reads as 0.
struct CatalogContents {
  MenuRecords MenuList;
  NRecords NList;
  CsaRecords CsaList;
  TRecords TList;
};

struct CatalogReadResult {
  bool ok;
  size_t faultPosition;   // when !ok: byte offset in the file where the fault lies
  const char* fault;      // when !ok: what is wrong there, a fixed English text
};

// Undoes the transform of bytes[0..n) and parses the four sections into out. A file that
// the writer could not have made is reported with the position of its first fault.
CatalogReadResult ReadCatalog(const unsigned char* bytes, size_t n, CatalogContents& out);

}  // namespace orvcat
