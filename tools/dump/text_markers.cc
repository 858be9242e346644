/*
 * Turns one pass over a text into an array of marker lines sorted by position, in which a binary
 * search then looks offsets up. The same pass notes which line each position is on, so that the
 * source can settle its line requests at the end.
 */
#include "dump/text_markers.h"

#include <algorithm>
#include <cstring>

#include "run/marker_name.h"

namespace orvcat::dump {

TextReadStatus ReadTextMarkers(LineLocator& source, PieceScanner<CountedReads>& scanner,
                               TextMarkers& out) {
  out.count = 0;
  out.firstT = -1;
  out.overflowed = false;
  out.overflowLine = 0;
  StartPieceScanner(scanner, source);
  MarkerRead read{};
  for (;;) {
    const PieceStep step = NextMarkerRead(scanner, &read);
    if (step == PieceStep::kEnd) {
      return source.Settle(TextScanned(scanner), out.after, out.count) ? TextReadStatus::kRead
                                                                       : TextReadStatus::kReadError;
    }
    if (step == PieceStep::kReadError) return TextReadStatus::kReadError;
    // A full table does not stop the scan: it has to reach kEnd for Settle to run, and a later
    // read error must still be returned.
    if (out.count == kTextMarkersMax) {
      if (!out.overflowed) out.overflowLine = read.line;
      out.overflowed = true;
      continue;
    }
    TextMarker& marker = out.markers[out.count];
    marker = TextMarker{};
    marker.position = read.position;
    marker.line = read.line;
    marker.kind = read.text[1];
    ReadMarkerName(read.text, read.length, marker.name);
    if (marker.kind == 'T' && out.firstT < 0) out.firstT = out.count;
    // A read holds at most one LF, as its last character.
    out.after[out.count] = {read.position, read.line + (read.text[read.length - 1] == '\n')};
    ++out.count;
  }
}

int FindMarkerAt(const TextMarkers& text, int64_t position) {
  const TextMarker* begin = text.markers;
  const TextMarker* end = text.markers + text.count;
  const TextMarker* found = std::lower_bound(
      begin, end, position, [](const TextMarker& m, int64_t p) { return m.position < p; });
  // With positions 10, 25 and 40, asking for 25 gives index 1, while 30 stops at 40 and gives -1.
  return found != end && found->position == position ? static_cast<int>(found - begin) : -1;
}

}  // namespace orvcat::dump
