// For each catalog record, the line of the marker line found to be its own.
#pragma once

#include <cstdint>

#include "dump/catalog_lists.h"
#include "run/item_lists.h"

namespace orvcat::dump {

// For every record of a catalog, the line of the marker line found to be its own: 0 until
// one is found. Index i of a list's array belongs to record i of that list.
struct RecordLines {
  int64_t menu[kMenuCapacity];
  int64_t n[kNCapacity];
  int64_t csa[kCsaCapacity];
  int64_t t[kTCapacity];
};

// The array of lines that belongs to list.
inline int64_t* LinesOf(RecordLines& lines, ListId list) {
  switch (list) {
    case ListId::kMenu:
      return lines.menu;
    case ListId::kN:
      return lines.n;
    case ListId::kCsa:
      return lines.csa;
    case ListId::kT:
      break;
  }
  return lines.t;
}

}  // namespace orvcat::dump
