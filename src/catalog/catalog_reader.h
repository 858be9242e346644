// Reads a catalog file back into its four sections of records.
#pragma once

#include <cstddef>

#include "run/item_lists.h"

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

// The most records of each section that a completed run writes, and so the most a catalog
// may hold: the menu limit lets a last T record follow the 398th record; 99 N items; a full
// C/S/A list; six T items when there are no A items.
inline constexpr int kMenuSectionMax = kMenuRecordsMax + 1;
inline constexpr int kNSectionMax = kNItemsMax;
inline constexpr int kCsaSectionMax = kCsaCapacity;
inline constexpr int kTSectionMax = kTopItemsMax;
// The most records any one section may hold, for storage kept per record of every list.
inline constexpr int kSectionRecordsMax = kCsaSectionMax;
static_assert(kSectionRecordsMax >= kMenuSectionMax && kSectionRecordsMax >= kNSectionMax &&
                  kSectionRecordsMax >= kTSectionMax,
              "a list of records per section must hold the largest section");

struct CatalogReadResult {
  bool ok;
  size_t faultPosition;  // when !ok: byte offset in the file where the fault lies
  const char* fault;     // when !ok: what is wrong there, a fixed English text
};

// Undoes the transform of bytes[0..n) and parses the four sections into out. A file that
// the writer could not have made (bytes outside the grammar, or a section with more records
// than a run writes) is reported with the position of its first fault: the first byte that no
// catalog could hold there, or n when the file ends too early. On a fault, out holds the
// complete records read before it.
CatalogReadResult ReadCatalog(const unsigned char* bytes, size_t n, CatalogContents& out);

}  // namespace orvcat
