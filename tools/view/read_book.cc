/*
 * Chooses between the interactive reader and a plain listing of the catalog. ReadBook looks at
 * standard input and output and either runs the screen reader, whose status it returns, or calls
 * PrintListing, which hands each record to PrintRecord to be printed with its name escaped and its
 * place told.
 */
#include "view/read_book.h"

#include <unistd.h>

#include <cstdio>

#include "common/name_escape.h"
#include "view/screen_reader.h"

namespace orvcat::view {
namespace {

void PrintRecord(const HelpBook& book, dump::ListId list, int index, int depth) {
  const ItemRecord& record = RecordOf(book, {list, index});
  char name[tools::kEscapedNameStorage];
  tools::EscapeName(record.name, name);
  // The empty string padded to 2 * depth makes the indent: depth 2 gives four blanks before the
  // kind.
  std::printf("%*s%c \"%s\"", 2 * depth, "", record.kind, name);
  switch (PlaceOfRecord(book, {list, index})) {
    case RecordPlace::kStands:
    case RecordPlace::kTextStart:
      std::printf(" at %d\n", static_cast<int>(record.offset));
      break;
    case RecordPlace::kElsewhere:
      std::printf(" at %d, which leads elsewhere\n", static_cast<int>(record.offset));
      break;
    case RecordPlace::kNone:
      std::printf(", no place in the catalog\n");
      break;
    case RecordPlace::kImpossible:
      std::printf(" at %d, which is no place in the text\n", static_cast<int>(record.offset));
      break;
  }
}

// What a reader sees of the catalog without a terminal: the lists, each record with its place.
void PrintListing(const HelpBook& book) {
  std::printf("Catalog %s of %s\n", tools::EscapeFileName(book.catalogPath.c_str()).c_str(),
              tools::EscapeFileName(book.textPath.c_str()).c_str());
  if (book.elsewhere > 0) std::printf("%s\n", ElsewhereNotice(book).c_str());
  const CatalogContents& c = book.catalog.contents;
  std::printf("Main menu:\n");
  for (int i = 0; i < c.MenuList.count; ++i) {
    // T records stand one step in and the others two, so that the flat list shows its groups.
    PrintRecord(book, dump::ListId::kMenu, i, c.MenuList.records[i].kind == 'T' ? 1 : 2);
  }
  std::printf("Index:\n");
  for (int i = 0; i < c.NList.count; ++i) PrintRecord(book, dump::ListId::kN, i, 1);
  std::printf("T list:\n");
  for (int i = 0; i < c.TList.count; ++i) PrintRecord(book, dump::ListId::kT, i, 1);
  std::printf("C/S/A list:\n");
  for (int i = 0; i < c.CsaList.count; ++i) PrintRecord(book, dump::ListId::kCsa, i, 1);
}

}  // namespace

int ReadBook(HelpBook& book) {
  // Both ends must be terminals: the screens need keys from one and draw on the other.
  if (!::isatty(STDIN_FILENO) || !::isatty(STDOUT_FILENO)) {
    PrintListing(book);
    return 0;
  }
  return RunScreenReader(book);
}

}  // namespace orvcat::view
