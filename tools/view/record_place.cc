#include "view/record_place.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <vector>

#include "run/marker_name.h"
#include "scan/read_rules.h"
#include "scan/text_range.h"

namespace orvcat::view {
namespace {

constexpr dump::ListId kLists[dump::kListCount] = {dump::ListId::kMenu, dump::ListId::kN,
                                                   dump::ListId::kCsa, dump::ListId::kT};

// How far back from an offset a line start is looked for before the scan of the line before
// goes on instead: past this, reading on costs no more than looking back did.
constexpr int64_t kLookBackMax = 1 << 20;
// Offsets this close after the last one are scanned on to, not looked back from.
constexpr int64_t kScanOnMax = static_cast<int64_t>(kBlockCapacity);

struct Wanted {
  int64_t offset;
  dump::ListId list;
  int index;
};

// The position of the last LF in text's bytes [from, to), or -1 when there is none or a read
// fails. Looks back from to in growing blocks, so a short line costs a short read.
int64_t LastLineFeed(FileText& text, int64_t from, int64_t to, std::vector<char>& block) {
  int64_t look = 256;
  while (to > from) {
    const int64_t start = std::max(from, to - look);
    const long n = text.ReadAt(block.data(), static_cast<size_t>(to - start), start);
    if (n != to - start) return -1;
    if (const void* lf = ::memrchr(block.data(), '\n', static_cast<size_t>(n))) {
      return start + (static_cast<const char*>(lf) - block.data());
    }
    to = start;
    look = std::min<int64_t>(look * 16, static_cast<int64_t>(block.size()));
  }
  return -1;
}

bool IsOwnRead(const MarkerRead& read, const ItemRecord& record) {
  if (read.length < 2 || read.text[1] != record.kind) return false;
  char name[kNameStorage];
  ReadMarkerName(read.text, read.length, name);
  return std::strncmp(name, record.name, kNameStorage) == 0;
}

}  // namespace

void PlaceAll(FileText& text, const CatalogContents& contents,
              RecordPlace places[dump::kListCount][kSectionRecordsMax]) {
  const int64_t size = text.Size();
  std::vector<Wanted> wanted;
  for (const dump::ListId list : kLists) {
    const dump::ListView view = dump::ViewList(contents, list);
    for (int i = 0; i < view.count; ++i) {
      const ItemRecord& record = view.records[i];
      RecordPlace& place = places[static_cast<int>(list)][i];
      if (!dump::CarriesOffset(list, record)) {
        place = RecordPlace::kNone;
      } else if (!dump::HasMarkerOffset(list, record)) {
        place = RecordPlace::kTextStart;
      } else if (record.offset < 0 || record.offset > size) {
        place = RecordPlace::kImpossible;
      } else {
        // Stands only once a marker read that ends there says so.
        place = RecordPlace::kElsewhere;
        if (record.offset > 0) wanted.push_back({record.offset, list, i});
      }
    }
  }
  if (wanted.empty()) return;
  std::sort(wanted.begin(), wanted.end(),
            [](const Wanted& a, const Wanted& b) { return a.offset < b.offset; });
  const auto range = std::make_unique<TextRange<CatalogReads>>();
  const ChunkPass pass = BestChunkPass();
  std::vector<char> block(static_cast<size_t>(kLookBackMax));
  bool scanned = false;     // a range was scanned, and the text goes on past its end
  int64_t scanned_end = 0;  // where it ended
  for (size_t first = 0; first < wanted.size();) {
    // The offsets scanned together: each one close after the one before.
    size_t last = first;
    while (last + 1 < wanted.size() &&
           wanted[last + 1].offset - wanted[last].offset <= kScanOnMax) {
      ++last;
    }
    const int64_t offset = wanted[first].offset;
    const int64_t end = wanted[last].offset;
    // A read that ends at offset begins on the line that holds the byte before it.
    const int64_t floor = std::max(scanned ? scanned_end : 0, offset - kLookBackMax);
    const int64_t lf = LastLineFeed(text, floor, offset - 1, block);
    if (lf >= 0) {
      StartRange(*range, lf + 1, end, pass);
      ResolveRangeStart(*range, lf + 1);
    } else if (scanned) {
      const int64_t next = NextReadStart(*range);
      StartRange(*range, scanned_end, end, pass);
      ResolveRangeStart(*range, next);
    } else if (scanned_end == 0) {
      StartRange(*range, 0, end, pass);
    } else {
      // The text ended, or failed, before the line that holds offset: nothing here stands.
      first = last + 1;
      continue;
    }
    MarkerRead read;
    do {
      ScanRange(*range, text, nullptr, ScanPause::kWhenFull);
      while (TakeMarkerRead(*range, &read)) {
        auto at =
            std::lower_bound(wanted.begin() + static_cast<std::ptrdiff_t>(first),
                             wanted.begin() + static_cast<std::ptrdiff_t>(last + 1), read.position,
                             [](const Wanted& w, int64_t position) { return w.offset < position; });
        for (; at != wanted.begin() + static_cast<std::ptrdiff_t>(last + 1) &&
               at->offset == read.position;
             ++at) {
          const ItemRecord& record = dump::ViewList(contents, at->list).records[at->index];
          if (IsOwnRead(read, record))
            places[static_cast<int>(at->list)][at->index] = RecordPlace::kStands;
        }
      }
    } while (StateOf(*range) == RangeState::kScanning);
    scanned = StateOf(*range) == RangeState::kFinished;
    scanned_end = scanned ? end : -1;
    first = last + 1;
  }
}

}  // namespace orvcat::view
