#pragma once

#include <cstddef>

#include "scan/item_lists.h"

namespace orvcat {

// The records of a catalog file, section by section, in stored order. Every record's kind
// holds the letter it was stored with ('N' in NList, 'T' in TList). S and A records carry no
// offset; theirs reads as 0.
struct CatalogContents {
  MenuRecords MenuList;
  NRecords NList;
  CsaRecords CsaList;
  TRecords TList;
};

struct CatalogReadResult {
  bool ok;
  size_t faultPosition;  // when !ok: byte offset in the file where the fault lies
  const char* fault;     // when !ok: what is wrong there, a fixed English text
};

// Undoes the transform of bytes[0..n) and parses the four sections into out. A file that
// the writer could not have made is reported with the position of its first fault: the first
// byte that no catalog could hold there, or n when the file ends too early. On a fault, out
// holds the complete records read before it.
CatalogReadResult ReadCatalog(const unsigned char* bytes, size_t n, CatalogContents& out);

}  // namespace orvcat
