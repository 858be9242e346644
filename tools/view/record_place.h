// Whether a catalog record still leads to its marker line, told from the bytes around it.
#pragma once

#include "catalog/catalog_reader.h"
#include "dump/catalog_lists.h"
#include "scan/file_text.h"

namespace orvcat::view {

enum class RecordPlace {
  kStands,      // the read that ends at the offset is the record's own marker line
  kElsewhere,   // it is not: the text changed since the catalog was built
  kNone,        // an S or A record, which keeps no offset
  kTextStart,   // the T record with no name that heads a text without T items: offset 0
  kImpossible,  // negative or past the text's end: the catalog's fault, no place to read
};

// The place of every record of contents in text, into places (by list, then index): the read
// that ends at a record's offset, by the run's own read rules, must be a marker line of the
// record's kind and stored name. The records are taken in offset order and each line that
// holds one is scanned once, from its start up to its last such offset, whatever its length:
// a line start is looked for back from an offset only as far as the previous offset, and a
// line that runs on past it is scanned on from where that offset's scan stopped.
void PlaceAll(FileText& text, const CatalogContents& contents,
              RecordPlace places[dump::kListCount][kSectionRecordsMax]);

}  // namespace orvcat::view
