// A catalog and its text opened together: records, where each leads, lookups by name.
#pragma once

#include <cstdint>
#include <string>

#include "dump/catalog_file.h"
#include "dump/catalog_lists.h"
#include "scan/file_text.h"
#include "view/record_place.h"

namespace orvcat::view {

// One record of the catalog, named by its list and its index there.
struct RecordRef {
  dump::ListId list;
  int index;
};

// The catalog and its text. Large: meant for static storage.
struct HelpBook {
  std::string catalogPath;
  std::string textPath;
  dump::LoadedCatalog catalog;
  FileText text;
  int64_t textBytes;  // the text's length when it was opened
  RecordPlace places[dump::kListCount][kSectionRecordsMax];
  int elsewhere;  // records whose offset no longer follows their own marker line, or is none
                  // the text has
};

// Why a book could not be opened, in one line for standard error; empty when it was.
using OpenError = std::string;

// Loads the catalog at catalog_path, opens the text at text_path and tells each record's
// place. On failure book is unusable and the error says what was wrong, with which file.
OpenError OpenHelpBook(const char* catalog_path, const char* text_path, HelpBook& book);

const ItemRecord& RecordOf(const HelpBook& book, RecordRef ref);
RecordPlace PlaceOfRecord(const HelpBook& book, RecordRef ref);

// name as a marker line would store it: 'a' to 'z' upper-cased, at most kNameMax bytes.
std::string StoredName(const std::string& name);

// The first record named name (compared as stored) of kind ('T', 'M', 'N' or 'C'), or of the
// first of those kinds that has one when kind is 0. False when none has that name.
bool FindTopic(const HelpBook& book, const std::string& name, char kind, RecordRef& out);

// The N record an index search for name finds: the first, in the catalog's name order, whose
// name is name, else that begins with it, else that holds it; after is the index to search
// past (-1 from the start), for the next match. False when none matches.
bool SearchIndex(const HelpBook& book, const std::string& name, int after, RecordRef& out);

// For a record whose place is kImpossible, what is wrong with its offset: "has offset -5,
// which no catalog orvcat writes holds" or "has offset 99999, beyond the end of HELP.TXT (1122
// bytes)".
std::string OffsetFault(const HelpBook& book, RecordRef ref);

// "3 records lead elsewhere: build the catalog again with orvcat", or empty when none does.
std::string ElsewhereNotice(const HelpBook& book);

}  // namespace orvcat::view
