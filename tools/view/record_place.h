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

// Where record of list leads in text: the read that ends at its offset, by the run's own
// read rules, must be a marker line of the record's kind and stored name. Reads the text from
// the start of the line that holds that read to the offset, and no more.
RecordPlace PlaceOf(FileText& text, dump::ListId list, const ItemRecord& record);

}  // namespace orvcat::view
