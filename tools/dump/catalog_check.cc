#include "dump/catalog_check.h"

#include <cstring>

#include "dump/duplicate_names.h"
#include "dump/record_lines.h"
#include "dump/sa_order_check.h"

namespace orvcat::dump {
namespace {

constexpr ListId kAllLists[kListCount] = {ListId::kMenu, ListId::kN, ListId::kCsa, ListId::kT};

uint8_t BitOf(ListId list) {
  constexpr uint8_t kBits[kListCount] = {kInMenu, kInNList, kInCsaList, kInTList};
  return kBits[static_cast<int>(list)];
}

bool IsOwnMarker(const TextMarker& marker, const ItemRecord& record) {
  return marker.kind == record.kind && std::strncmp(marker.name, record.name, kNameStorage) == 0;
}

// The first marker line of the record's kind and name that no record of the list has yet.
int FindUnclaimed(const TextMarkers& text, const ItemRecord& record, uint8_t bit) {
  for (int k = 0; k < text.count; ++k) {
    const TextMarker& m = text.markers[k];
    if ((m.claims & bit) == 0 && IsOwnMarker(m, record)) return k;
  }
  return -1;
}

// First every record that sits where it should takes its marker line, so that a stale
// record later finds only a line that no sound record holds.
void MatchAtOffsets(const ListView& list, TextMarkers& text, int64_t* lines) {
  for (int i = 0; i < list.count; ++i) {
    const ItemRecord& record = list.records[i];
    if (!HasMarkerOffset(list.id, record)) continue;
    const int k = FindMarkerAt(text, record.offset);
    if (k < 0 || !IsOwnMarker(text.markers[k], record)) continue;
    text.markers[k].claims |= BitOf(list.id);
    lines[i] = text.markers[k].line;
  }
}

void ReportMisplaced(const ListView& list, TextMarkers& text, const LineLocator& locator,
                     const int64_t* lines, Findings& findings) {
  for (int i = 0; i < list.count; ++i) {
    const ItemRecord& record = list.records[i];
    if (!HasMarkerOffset(list.id, record) || lines[i] != 0) continue;
    // Past the last marker line kept, a record cannot be judged.
    if (text.overflowed && record.offset > text.markers[text.count - 1].position) continue;
    CheckFinding f{};
    f.list = list.id;
    f.record = &record;
    const int own = FindUnclaimed(text, record, BitOf(list.id));
    if (own >= 0) {
      text.markers[own].claims |= BitOf(list.id);
      f.code = FindingCode::kWrongOffset;
      f.marker = &text.markers[own];
      f.line = f.marker->line;
      // A marker line cut short by a 0x1A byte: its record was made before the byte came.
      if (locator.EndedByMark() && f.marker->position == locator.EndMarkOffset() &&
          record.offset > f.marker->position) {
        f.pastEndMark = true;
        f.endMark = locator.EndMarkOffset();
      }
    } else {
      const int there = FindMarkerAt(text, record.offset);
      f.code = FindingCode::kNoMarkerLine;
      f.marker = there >= 0 ? &text.markers[there] : nullptr;
      f.line = f.marker != nullptr ? f.marker->line : locator.LineOf(record.offset);
      f.beyondEnd = locator.IsBeyondEnd(record.offset);
      if (f.beyondEnd && locator.EndedByMark()) {
        f.pastEndMark = true;
        f.endMark = locator.EndMarkOffset();
        f.line = locator.EndMarkLine();
      }
      // A line of the record's kind in its place was renamed: this finding says all.
      if (f.marker != nullptr && f.marker->kind == record.kind) text.markers[there].reported = true;
    }
    AddFinding(findings, f);
  }
}

void CheckHeadlessT(const ListView& menu, const TextMarkers& text, Findings& findings) {
  if (text.firstT < 0) return;
  for (int i = 0; i < menu.count; ++i) {
    if (!IsHeadlessT(menu.records[i])) continue;
    CheckFinding f{};
    f.code = FindingCode::kHeadlessWithT;
    f.list = ListId::kMenu;
    f.record = &menu.records[i];
    f.marker = &text.markers[text.firstT];
    f.line = f.marker->line;
    AddFinding(findings, f);
  }
}

// The lists that must hold a record of marker line k.
uint8_t ExpectedLists(const TextMarkers& text, int k) {
  switch (text.markers[k].kind) {
    case 'M':
      // M lines before the first T line belong to no group and never reach a catalog.
      return text.firstT >= 0 && k < text.firstT ? 0 : kInMenu;
    case 'N':
      return kInNList;
    case 'T':
      return kInMenu | kInTList;
    default:
      return kInCsaList;
  }
}

void ReportMarkersNotInCatalog(TextMarkers& text, Findings& findings) {
  for (int k = 0; k < text.count; ++k) {
    const TextMarker& marker = text.markers[k];
    const auto missing = static_cast<uint8_t>(ExpectedLists(text, k) & ~marker.claims);
    if (marker.reported || missing == 0) continue;
    CheckFinding f{};
    f.code = FindingCode::kMarkerNotInCatalog;
    f.marker = &marker;
    f.line = marker.line;
    f.missingFrom = missing;
    AddFinding(findings, f);
  }
}

}  // namespace

void WantRecordOffsets(const CatalogContents& contents, LineLocator& locator) {
  for (ListId id : kAllLists) {
    const ListView list = ViewList(contents, id);
    for (int i = 0; i < list.count; ++i) {
      if (HasMarkerOffset(id, list.records[i])) locator.Want(list.records[i].offset);
    }
  }
  locator.FinishWanted();
}

void CheckCatalog(const CatalogContents& contents, TextMarkers& text, const LineLocator& locator,
                  RecordLines& record_lines, Findings& findings) {
  record_lines = RecordLines{};
  for (ListId id : kAllLists) {
    MatchAtOffsets(ViewList(contents, id), text, LinesOf(record_lines, id));
  }
  for (ListId id : kAllLists) {
    ReportMisplaced(ViewList(contents, id), text, locator, LinesOf(record_lines, id), findings);
  }
  CheckHeadlessT(ViewList(contents, ListId::kMenu), text, findings);
  CheckSaOrder(ViewList(contents, ListId::kCsa), text, locator, record_lines.csa, findings);
  ReportMarkersNotInCatalog(text, findings);
  if (text.overflowed) {
    CheckFinding f{};
    f.code = FindingCode::kTooManyMarkers;
    f.line = text.overflowLine;
    AddFinding(findings, f);
  }
  ReportDuplicateNames(contents, record_lines, findings);
}

}  // namespace orvcat::dump
