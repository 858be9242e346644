// The marker lines of a text, and which catalog lists hold a record of each.
#pragma once

#include <cstdint>

#include "dump/line_locator.h"
#include "run/item_lists.h"
#include "scan/piece_scanner.h"

namespace orvcat::dump {

// More marker lines than this cannot stand in a text that orvcat makes a catalog of: it is
// the room of all five lists together.
inline constexpr int kTextMarkersMax =
    kGroupCapacity + kMenuCapacity + kNCapacity + kTCapacity + kCsaCapacity;

// Which lists of a catalog hold a record of a marker line.
enum ListBit : uint8_t {
  kInMenu = 1,
  kInNList = 2,
  kInCsaList = 4,
  kInTList = 8,
};

// One marker line of the text with a kind letter orvcat catalogs (M, N, T, C, S or A).
struct TextMarker {
  int64_t position;  // offset of the first byte after the line: what its record must hold
  int64_t line;      // 1-based line of the marker line
  char name[kNameStorage];
  char kind;
  uint8_t claims;  // ListBits of the lists whose records were found to be of this line
  bool reported;   // a finding names this line already
};

// The marker lines of a text in text order (so by ascending position). Large: meant for the
// heap or static storage.
struct TextMarkers {
  TextMarker markers[kTextMarkersMax];
  KnownLine after[kTextMarkersMax];  // each marker line's position and the line it is on
  int count;
  int firstT;            // index of the first T marker line, -1 without one
  bool overflowed;       // more marker lines than kTextMarkersMax; the rest are not kept
  int64_t overflowLine;  // when overflowed: the line of the first marker line not kept
};

enum class TextReadStatus { kRead, kReadError };

// Reads the text that source has open, with the piece scanner and ReadMarkerName exactly as
// a catalog run reads it (with scanner, zeroed before its first use), keeps every marker line
// of a catalogued kind, and settles the lines source was asked for. kReadError (errno set):
// the text could not be read.
TextReadStatus ReadTextMarkers(LineLocator& source, PieceScanner<CountedReads>& scanner,
                               TextMarkers& out);

// Index of the marker line whose position is position, or -1.
int FindMarkerAt(const TextMarkers& text, int64_t position);

}  // namespace orvcat::dump
