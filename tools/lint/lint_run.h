// The lint engine: reads a text as orvcat does and reports what it would meet.
#pragma once

#include <cstdint>

#include "lint/finding.h"
#include "lint/name_books.h"
#include "run/item_lists.h"
#include "scan/file_text.h"
#include "scan/piece_scanner.h"

namespace orvcat::lint {

// What heads a group of M items.
enum class GroupHead {
  kTItem,          // a T item
  kBeforeFirstT,   // nothing: they come before the first T item, and never reach the catalog
  kWithoutTItems,  // nothing: the text has no T item, and a T record without a name heads them
};

// How one text fared, with the headroom of every limit.
struct LintSummary {
  bool readable;  // the text was opened and read to its end
  int errors;
  int warnings;
  int64_t largestGroup;   // M items of the largest group (those before the first T included)
  GroupHead largestHead;  // how that group is named
  char largestName[kNameStorage];  // its T item's name, with kTItem
  int64_t nItems;
  int64_t topItems;  // T + A
  // A + C as its limit test last saw it, and the A items after the last C item, which no
  // test sees; a text that builds keeps acItems within the limit.
  int64_t acItems;
  int64_t acUntested;
  // Records of the main menu as its limit test last saw them, and the T records put in after
  // that, which no test sees; a text that builds keeps menuRecords within the limit.
  int64_t menuRecords;
  int64_t menuUntested;
  int64_t csaItems;  // C, S and A items
};

// The bytes lint reads at once in its passes over the raw text before and after the reads.
inline constexpr size_t kScratchBytes = 256 * 1024;

// Everything one lint keeps, sized by the lists' capacities; large, meant for static storage.
struct LintStorage {
  FileText file;
  PieceScanner<LintReads> reads;     // the reads lint looks at, in ranges side by side when the
                                     // text is large
  PieceScanner<CountedReads> ahead;  // orvcat's scan from a read on, which counts the M items
                                     // still to come
  char scratch[kScratchBytes];       // for the passes over raw bytes before and after the reads
  ItemRecord group[kGroupCapacity];  // the open group's M items, for the menu's order of them
  NameBook<kGroupCapacity> groupNames;
  NameBook<kTCapacity> tNames;
  NameBook<kNCapacity> nNames;
  NameBook<kCsaCapacity> cNames;
  NameBook<kTopItemsMax> topItems;  // the T and A items within the T + A limit
  // The scan of ahead again, in order, kept from one T item in the middle of a line to the
  // next.
  TextRange<CountedReads> regroupAhead;
};

// How the editor that shows the findings decodes the text, which decides what a column
// counts: the file's bytes, or the bytes of the text once the editor has it in UTF-8, as Vim's
// "%c" counts them in a UTF-8 buffer.
enum class ColumnEncoding {
  kBytes,   // the file's bytes; also right for a text in UTF-8
  kLatin1,  // each byte from 0x80 up takes two bytes in UTF-8
  kCp437,   // the PC character set: from 0x80 up two or three bytes in UTF-8
};

// Reads the text at path as a catalog run reads it and reports to sink, in text order, every
// limit it breaks and everything a catalog likely gets wrong. Prints nothing. A text that
// cannot be opened, read to its end, or that another program changed while it was read, is
// reported and not readable.
LintSummary LintText(const char* path, LintStorage& storage, LintSink& sink,
                     ColumnEncoding columns = ColumnEncoding::kBytes);

// LintText on the text that fd is open on, such as standard input: a pipe, a socket, a
// terminal or a file. fd stays open.
LintSummary LintDescriptor(int fd, LintStorage& storage, LintSink& sink,
                           ColumnEncoding columns = ColumnEncoding::kBytes);

// LintText on the text that source holds, such as an editor's buffer: read from its start in
// order, whatever its size, and not looked at for changes. Its findings name no file; the caller
// knows which it is.
LintSummary LintSource(TextSource& source, LintStorage& storage, LintSink& sink);

// LintSource read in at most ranges ranges side by side, whatever the text's size (1: in
// order); the findings are the same whatever ranges is.
LintSummary LintSourceInRanges(TextSource& source, int ranges, LintStorage& storage,
                               LintSink& sink);

}  // namespace orvcat::lint
