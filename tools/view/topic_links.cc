// Where a topic leads on from: the next and previous topic in reading order, the list or group
// above it, the topics of its group.
#include "view/topic_links.h"

namespace orvcat::view {
namespace {

using dump::ListId;

// A T record of the T list stands for the menu's T record at its offset, so the two lists read
// as one order; without one it reads in the T list.
RecordRef InReadingList(const HelpBook& book, RecordRef ref) {
  if (ref.list != ListId::kT) return ref;
  const ItemRecord& record = RecordOf(book, ref);
  const dump::ListView menu = dump::ViewList(book.catalog.contents, ListId::kMenu);
  for (int i = 0; i < menu.count; ++i) {
    if (menu.records[i].kind == 'T' && menu.records[i].offset == record.offset) {
      return {ListId::kMenu, i};
    }
  }
  return ref;
}

bool StepTopic(const HelpBook& book, RecordRef from, int step, RecordRef& out) {
  const RecordRef at = InReadingList(book, from);
  const int count = dump::ViewList(book.catalog.contents, at.list).count;
  for (int i = at.index + step; i >= 0 && i < count; i += step) {
    if (HasPlace(book, {at.list, i})) {
      out = {at.list, i};
      return true;
    }
  }
  return false;
}

// The menu T record that heads the group of the menu record at index, or -1 before any T.
int GroupHead(const dump::ListView& menu, int index) {
  for (int i = index; i >= 0; --i) {
    if (menu.records[i].kind == 'T') return i;
  }
  return -1;
}

}  // namespace

bool HasPlace(const HelpBook& book, RecordRef ref) {
  const RecordPlace place = PlaceOfRecord(book, ref);
  return place != RecordPlace::kNone && place != RecordPlace::kImpossible;
}

bool NextTopic(const HelpBook& book, RecordRef from, RecordRef& out) {
  return StepTopic(book, from, 1, out);
}

bool PreviousTopic(const HelpBook& book, RecordRef from, RecordRef& out) {
  return StepTopic(book, from, -1, out);
}

UpPlace UpOf(const HelpBook& book, RecordRef ref) {
  const RecordRef at = InReadingList(book, ref);
  switch (at.list) {
    case ListId::kN:
      return {UpPlace::Kind::kIndex, at};
    case ListId::kCsa:
      return {UpPlace::Kind::kCsaList, at};
    case ListId::kT:
      return {UpPlace::Kind::kMenu, at};
    case ListId::kMenu:
      break;
  }
  const dump::ListView menu = dump::ViewList(book.catalog.contents, ListId::kMenu);
  if (menu.records[at.index].kind == 'T') return {UpPlace::Kind::kMenu, at};
  const int head = GroupHead(menu, at.index);
  // An M record before any T record has no group to go up to: the menu stands above it.
  if (head < 0) return {UpPlace::Kind::kMenu, at};
  return {UpPlace::Kind::kGroupHead, {ListId::kMenu, head}};
}

std::vector<RecordRef> GroupOf(const HelpBook& book, RecordRef ref) {
  const RecordRef at = InReadingList(book, ref);
  std::vector<RecordRef> group;
  if (at.list != ListId::kMenu) return group;
  const dump::ListView menu = dump::ViewList(book.catalog.contents, ListId::kMenu);
  const int head = GroupHead(menu, at.index);
  const int first = head < 0 ? 0 : head;
  for (int i = first; i < menu.count; ++i) {
    if (i > first && menu.records[i].kind == 'T') break;
    group.push_back({ListId::kMenu, i});
  }
  return group;
}

}  // namespace orvcat::view
