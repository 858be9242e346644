// Where a topic leads on from: the next and previous topic in reading order, the list or group
// above it, the topics of its group. One rule for the screens and the web pages.
#pragma once

#include <vector>

#include "view/help_book.h"

namespace orvcat::view {

// True when a topic can be opened at ref: it keeps an offset (no S or A record) that the text
// holds. Records that lead elsewhere still have their place.
bool HasPlace(const HelpBook& book, RecordRef ref);

// The next record with a place after from, in the reading order of the list it stands in: the
// main menu's order for T and M records (a T record of the T list reads as the menu's T record
// at its offset), the index order for N, the C/S/A list's text order for C (S and A records,
// which keep no place, are passed over). False, out untouched, when from is the last.
bool NextTopic(const HelpBook& book, RecordRef from, RecordRef& out);

// The previous record with a place before from, by the rule of NextTopic. False, out untouched,
// when from is the first.
bool PreviousTopic(const HelpBook& book, RecordRef from, RecordRef& out);

// What stands above a topic.
struct UpPlace {
  enum class Kind {
    kGroupHead,  // an M record: the T record that heads its group, in head
    kMenu,       // a T record: the main menu, its bar on head
    kIndex,      // an N record: the index, its bar on head
    kCsaList,    // a C, S or A record: the C/S/A list, its bar on head
  };
  Kind kind;
  RecordRef head;
};

// What stands above ref; a T record of the T list reads as the menu's T record at its offset.
UpPlace UpOf(const HelpBook& book, RecordRef ref);

// The records of ref's group, in menu order: the T record and its M records. Empty for a record
// outside the main menu (N, C, S, A) that no menu T record stands for.
std::vector<RecordRef> GroupOf(const HelpBook& book, RecordRef ref);

}  // namespace orvcat::view
