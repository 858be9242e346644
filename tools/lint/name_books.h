// The names of each list as far as it holds them, to find the names a reader sees twice.
#pragma once

#include <cstdint>

#include "common/duplicate_names.h"
#include "run/item_lists.h"

namespace orvcat::lint {

// An item's name and where its marker line stands.
struct NamedItem {
  char name[kNameStorage];
  char kind;
  int64_t line;
  int64_t column;
  int64_t offset;  // of the marker line's first byte
};

// Names of one list as far as the list holds them, to find the names a reader sees twice.
template <int Capacity>
struct NameBook {
  NamedItem items[Capacity];
  int count;
};

// Index of the first item of book that a reader cannot tell from the item of kind named name,
// or -1.
template <int Capacity>
int FindName(const NameBook<Capacity>& book, char kind, const char* name) {
  for (int i = 0; i < book.count; ++i) {
    if (IsDuplicateName(book.items[i].kind, book.items[i].name, kind, name)) return i;
  }
  return -1;
}

struct Lint;
struct TextPlace;

// Warns at at that a reader cannot tell its item from first, and notes where first stands.
void WarnTwice(Lint& lint, const NamedItem& first, TextPlace at);

// Keeps the names of an item of kind other than M, for the names a reader sees twice and the
// notes of the T + A limit.
void KeepNames(Lint& lint, char kind, const char* name, TextPlace at);

}  // namespace orvcat::lint
