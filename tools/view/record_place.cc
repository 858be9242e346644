#include "view/record_place.h"

#include <cstring>

#include "run/marker_name.h"
#include "scan/read_walk.h"

namespace orvcat::view {
namespace {

// The start of the line that holds the byte before offset: just after the last LF before
// that byte, or 0. A read that ends at offset ends there with its LF, or inside its line.
int64_t LineStartBefore(FileText& text, int64_t offset) {
  // Most lines are short: a first small look back, then larger ones for a long line.
  constexpr int64_t kFirstLook = 256;
  constexpr int64_t kBlock = 4096;
  char block[kBlock];
  int64_t look = kFirstLook;
  int64_t end = offset - 1;  // bytes [0, end) may hold the LF
  for (; end > 0; look = kBlock) {
    const int64_t from = end > look ? end - look : 0;
    const long n = text.ReadAt(block, static_cast<size_t>(end - from), from);
    if (n != end - from) return -1;
    for (int64_t i = n - 1; i >= 0; --i) {
      if (block[i] == '\n') return from + i + 1;
    }
    end = from;
  }
  return 0;
}

bool IsOwnRead(const ReadWalk& read, const ItemRecord& record) {
  if (read.length() < 2 || read.text()[0] != kMarkerBar || read.text()[1] != record.kind) {
    return false;
  }
  char name[kNameStorage];
  ReadMarkerName(read.text(), read.length(), name);
  return std::strncmp(name, record.name, kNameStorage) == 0;
}

}  // namespace

RecordPlace PlaceOf(FileText& text, dump::ListId list, const ItemRecord& record) {
  if (!dump::CarriesOffset(list, record)) return RecordPlace::kNone;
  if (!dump::HasMarkerOffset(list, record)) return RecordPlace::kTextStart;
  const int64_t offset = record.offset;
  if (offset <= 0 || offset > text.Size()) return RecordPlace::kElsewhere;
  const int64_t line_start = LineStartBefore(text, offset);
  if (line_start < 0) return RecordPlace::kElsewhere;
  ReadWalk reads(text, line_start, static_cast<size_t>(offset - line_start + 1));
  while (reads.Next()) {
    if (reads.end() == offset)
      return IsOwnRead(reads, record) ? RecordPlace::kStands : RecordPlace::kElsewhere;
    if (reads.end() > offset) break;
  }
  return RecordPlace::kElsewhere;
}

}  // namespace orvcat::view
