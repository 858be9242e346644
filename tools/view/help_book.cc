/*
 * Opens a catalog together with the text it indexes and looks up its records by name. OpenHelpBook
 * has to succeed first, since the other calls read the catalog, places and counts it fills in.
 * FindTopic and SearchIndex bring a typed name into its stored form and hand back a RecordRef, a
 * list and an index in it, which RecordOf, PlaceOfRecord and OffsetFault resolve against the same
 * book.
 */
#include "view/help_book.h"

#include <cerrno>
#include <cstring>

#include "base/fd_io.h"
#include "common/name_escape.h"

namespace orvcat::view {
namespace {

constexpr dump::ListId kLists[dump::kListCount] = {dump::ListId::kMenu, dump::ListId::kN,
                                                   dump::ListId::kCsa, dump::ListId::kT};

std::string FileError(const char* path, const char* what) {
  return tools::EscapeFileName(path) + ": " + what;
}

// Only a malformed catalog of size 0 gets the hint about a stopped run. A message longer than 199
// bytes is cut.
std::string LoadError(const char* path, const dump::LoadOutcome& outcome, size_t size) {
  char message[200];
  switch (outcome.status) {
    case dump::LoadStatus::kLoaded:
      return "";
    case dump::LoadStatus::kCantRead:
      return FileError(path, OpenErrorText(outcome.systemError));
    case dump::LoadStatus::kTooLarge:
      std::snprintf(message, sizeof message, "byte %zu: longer than any catalog can be",
                    outcome.faultPosition);
      break;
    case dump::LoadStatus::kMalformed:
      std::snprintf(message, sizeof message, "byte %zu: %s%s", outcome.faultPosition, outcome.fault,
                    size == 0 ? " (the run that wrote it stopped before the end)" : "");
      break;
  }
  return FileError(path, message);
}

// Equal up to the first NUL or kNameStorage bytes, whichever comes first. Case counts, so stored
// must come from StoredName.
bool Named(const ItemRecord& record, const std::string& stored) {
  return std::strncmp(record.name, stored.c_str(), kNameStorage) == 0;
}

}  // namespace

// Returns "" on success. On failure book is left partly changed: the paths are already the new
// ones, while places and elsewhere are not yet worked out for them.
OpenError OpenHelpBook(const char* catalog_path, const char* text_path, HelpBook& book) {
  book.catalogPath = catalog_path;
  book.textPath = text_path;
  const dump::LoadOutcome outcome = dump::LoadCatalogFile(catalog_path, book.catalog);
  if (outcome.status != dump::LoadStatus::kLoaded) {
    return LoadError(catalog_path, outcome, book.catalog.size);
  }
  // The places are read at any offset: a pipe cannot be a text here, and is not waited on.
  if (const int error = book.text.OpenRegular(text_path); error != 0)
    return FileError(text_path, OpenErrorText(error));
  book.textBytes = book.text.Size();
  PlaceAll(book.text, book.catalog.contents, book.places);
  book.elsewhere = 0;
  for (const dump::ListId list : kLists) {
    const dump::ListView view = dump::ViewList(book.catalog.contents, list);
    for (int i = 0; i < view.count; ++i) {
      const RecordPlace place = book.places[static_cast<int>(list)][i];
      if (place == RecordPlace::kElsewhere || place == RecordPlace::kImpossible) ++book.elsewhere;
    }
  }
  return "";
}

// ref is not checked: its index must be below the count of its list in this very book.
const ItemRecord& RecordOf(const HelpBook& book, RecordRef ref) {
  return dump::ViewList(book.catalog.contents, ref.list).records[ref.index];
}

RecordPlace PlaceOfRecord(const HelpBook& book, RecordRef ref) {
  return book.places[static_cast<int>(ref.list)][ref.index];
}

// Cuts to kNameMax bytes, then upper-cases only a to z: "wq" becomes "WQ", and other bytes stay as
// typed.
std::string StoredName(const std::string& name) {
  std::string stored = name.substr(0, kNameMax);
  for (char& c : stored) {
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  }
  return stored;
}

// A kind of 0 tries each row of the table in turn, so a name held by both a T and an N record
// gives the T one. out is written only on success.
bool FindTopic(const HelpBook& book, const std::string& name, char kind, RecordRef& out) {
  const std::string stored = StoredName(name);
  // A T record stands in the menu and in the T list alike; the T list finds it by name, the
  // menu the T record with no name that heads a text without T items.
  constexpr struct {
    char kind;
    dump::ListId list;
  } kOrder[] = {{'T', dump::ListId::kT},
                {'T', dump::ListId::kMenu},
                {'M', dump::ListId::kMenu},
                {'N', dump::ListId::kN},
                {'C', dump::ListId::kCsa}};
  for (const auto& where : kOrder) {
    if (kind != 0 && kind != where.kind) continue;
    const dump::ListView view = dump::ViewList(book.catalog.contents, where.list);
    for (int i = 0; i < view.count; ++i) {
      if (view.records[i].kind == where.kind && Named(view.records[i], stored)) {
        out = {where.list, i};
        return true;
      }
    }
  }
  return false;
}

// Looks only past index after: -1 starts at the top, and the last hit's index goes on from there.
// With records AB, B and BC, the name "b" gives 1 from -1, 2 from 1, and false from 2.
bool SearchIndex(const HelpBook& book, const std::string& name, int after, RecordRef& out) {
  const std::string stored = StoredName(name);
  const dump::ListView index = dump::ViewList(book.catalog.contents, dump::ListId::kN);
  // Each way of matching, closest first; a next match goes on in the same way.
  for (int how = 0; how < 3; ++how) {
    for (int i = after + 1; i < index.count; ++i) {
      const std::string_view candidate(index.records[i].name);
      const bool match = how == 0   ? candidate == stored
                         : how == 1 ? candidate.starts_with(stored)
                                    : candidate.find(stored) != std::string_view::npos;
      if (match) {
        out = {dump::ListId::kN, i};
        return true;
      }
    }
  }
  return false;
}

// Takes an offset that is not negative to be past the end without testing it, so ask only about a
// record whose offset is known to be out of range.
std::string OffsetFault(const HelpBook& book, RecordRef ref) {
  const int32_t offset = RecordOf(book, ref).offset;
  const std::string has = "has offset " + std::to_string(offset);
  if (offset < 0) return has + ", which no catalog orvcat writes holds";
  return has + ", beyond the end of " + tools::EscapeFileName(book.textPath.c_str()) + " (" +
         std::to_string(book.textBytes) + " bytes)";
}

std::string ElsewhereNotice(const HelpBook& book) {
  if (book.elsewhere == 0) return "";
  return std::to_string(book.elsewhere) +
         (book.elsewhere == 1 ? " record leads" : " records lead") +
         " elsewhere: build the catalog again with orvcat";
}

}  // namespace orvcat::view
