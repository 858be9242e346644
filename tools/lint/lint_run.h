#pragma once

#include <cstdint>

#include "lint/finding.h"
#include "lint/text_reads.h"
#include "scan/item_lists.h"

namespace orvcat::lint {

// How one text fared, with the headroom of every limit.
struct LintSummary {
  bool readable;  // the text was opened and read to its end
  int errors;
  int warnings;
  int64_t largestGroup;  // M items of the largest group (those before the first T included)
  int64_t nItems;
  int64_t topItems;     // T + A
  int64_t acItems;      // A + C
  int64_t menuRecords;  // records of the main menu once the last group is closed
  int64_t csaItems;     // C, S and A items
};

// An item's name and where its marker line stands.
struct NamedItem {
  char name[kNameStorage];
  char kind;
  int64_t line;
  int64_t column;
};

// Names of one list as far as the list holds them, to find the names a reader sees twice.
template <int Capacity>
struct NameBook {
  NamedItem items[Capacity];
  int count;
};

// Everything one lint keeps, sized by the lists' capacities; large, meant for static storage.
struct LintStorage {
  FileText file;
  TextReads reads;
  TextReads ahead;                   // a second reader, which counts the M items still to come
  ItemRecord group[kGroupCapacity];  // the open group's M items, for the menu's order of them
  NameBook<kGroupCapacity> groupNames;
  NameBook<kTCapacity> tNames;
  NameBook<kNCapacity> nNames;
  NameBook<kCsaCapacity> cNames;
  NameBook<kTopItemsMax> topItems;  // the T and A items within the T + A limit
};

// Reads the text at path as a catalog run reads it and reports to sink, in text order, every
// limit it breaks and everything a catalog likely gets wrong. Prints nothing.
LintSummary LintText(const char* path, LintStorage& storage, LintSink& sink);

// LintText over a text that is already open, such as an editor's buffer in memory. text must
// stay unchanged while it is read.
LintSummary LintSource(TextSource& text, LintStorage& storage, LintSink& sink);

}  // namespace orvcat::lint
