#include "lint/name_books.h"

#include <cstdio>

#include "lint/lint_state.h"
#include "lint/quoted_name.h"

namespace orvcat::lint {
namespace {

// Warns when name is already in book, then keeps it while the book has room.
template <int Capacity>
void CheckTwice(Lint& lint, NameBook<Capacity>& book, char kind, const char* name, TextPlace at) {
  if (const int first = FindName(book, kind, name); first >= 0)
    WarnTwice(lint, book.items[first], at);
  if (book.count < Capacity) book.items[book.count++] = Named(kind, name, at);
}

// Keeps a T or A item of those the T + A limit counts.
void KeepTopItem(Lint& lint, char kind, const char* name, TextPlace at) {
  NameBook<kTopItemsMax>& top = lint.s.topItems;
  if (top.count < kTopItemsMax) top.items[top.count++] = Named(kind, name, at);
}

}  // namespace

void WarnTwice(Lint& lint, const NamedItem& first, TextPlace at) {
  const Quoted quoted(first.name);
  char subject[sizeof quoted.text + 8];  // "K item " and the quoted name
  std::snprintf(subject, sizeof subject, "%c item %s", first.kind, quoted.text);
  char message[kMessageStorage];
  FormatDuplicateName(message, sizeof message, subject, first.kind, first.line);
  Say(lint, Severity::kWarning, FindingKind::kDuplicateName, at, "%s", message);
  Say(lint, Severity::kNote, FindingKind::kDuplicateName, PlaceOfItem(first),
      "the first %c item %s", first.kind, quoted.text);
}

void KeepNames(Lint& lint, char kind, const char* name, TextPlace at) {
  switch (kind) {
    case 'T':
      KeepTopItem(lint, 'T', name, at);
      CheckTwice(lint, lint.s.tNames, 'T', name, at);
      return;
    case 'N':
      CheckTwice(lint, lint.s.nNames, 'N', name, at);
      return;
    case 'C':
      CheckTwice(lint, lint.s.cNames, 'C', name, at);
      return;
    case 'A':
      KeepTopItem(lint, 'A', name, at);
      return;
    default:
      return;
  }
}

}  // namespace orvcat::lint
