#include "dump/sa_order_check.h"

#include <cstring>

namespace orvcat::dump {
namespace {

// The S and A records of the list and the S and A marker lines of the text, by index.
struct SaSequences {
  int records[kCsaCapacity];
  int recordCount;
  int markers[kTextMarkersMax];
  int markerCount;
};

SaSequences sequences;

bool IsSa(char kind) {
  return kind == 'S' || kind == 'A';
}

void Collect(const ListView& csa, const TextMarkers& text, SaSequences& s) {
  s.recordCount = 0;
  for (int i = 0; i < csa.count; ++i) {
    if (IsSa(csa.records[i].kind)) s.records[s.recordCount++] = i;
  }
  s.markerCount = 0;
  for (int k = 0; k < text.count; ++k) {
    if (IsSa(text.markers[k].kind)) s.markers[s.markerCount++] = k;
  }
}

bool Same(const ItemRecord& record, const TextMarker& marker) {
  return record.kind == marker.kind && std::strncmp(record.name, marker.name, kNameStorage) == 0;
}

// The first marker position after j that matches record i, or -1.
int NextMarkerLike(const ListView& csa, const TextMarkers& text, const SaSequences& s, int i,
                   int j) {
  for (int k = j + 1; k < s.markerCount; ++k) {
    if (Same(csa.records[s.records[i]], text.markers[s.markers[k]])) return k;
  }
  return -1;
}

// The first record position after i that matches marker j, or -1.
int NextRecordLike(const ListView& csa, const TextMarkers& text, const SaSequences& s, int i,
                   int j) {
  for (int l = i + 1; l < s.recordCount; ++l) {
    if (Same(csa.records[s.records[l]], text.markers[s.markers[j]])) return l;
  }
  return -1;
}

CheckFinding SaFinding(FindingCode code, const ListView& csa, int record, const TextMarker* marker,
                       int64_t line) {
  CheckFinding f{};
  f.code = code;
  f.list = ListId::kCsa;
  f.record = &csa.records[record];
  f.marker = marker;
  f.line = line;
  return f;
}

}  // namespace

void CheckSaOrder(const ListView& csa, TextMarkers& text, const LineLocator& locator,
                  int64_t* lines, Findings& findings) {
  SaSequences& s = sequences;
  Collect(csa, text, s);
  int i = 0;
  int j = 0;
  while (i < s.recordCount && j < s.markerCount) {
    TextMarker& marker = text.markers[s.markers[j]];
    if (Same(csa.records[s.records[i]], marker)) {
      marker.claims |= kInCsaList;
      lines[s.records[i]] = marker.line;
      ++i;
      ++j;
      continue;
    }
    // Skip whichever side needs the shorter skip to meet again; a tie reads as lines added
    // to the text, the usual edit.
    const int k = NextMarkerLike(csa, text, s, i, j);
    const int l = NextRecordLike(csa, text, s, i, j);
    if (k >= 0 && (l < 0 || k - j <= l - i)) {
      j = k;  // the skipped lines are left unclaimed and reported as lacking
    } else if (l >= 0) {
      for (; i < l; ++i) {
        AddFinding(findings,
                   SaFinding(FindingCode::kSaMissingHere, csa, s.records[i], &marker, marker.line));
      }
    } else {
      marker.reported = true;
      AddFinding(findings,
                 SaFinding(FindingCode::kSaMismatch, csa, s.records[i], &marker, marker.line));
      ++i;
      ++j;
    }
  }
  // With marker lines left unkept, the records left over may well be among them.
  if (text.overflowed) return;
  for (; i < s.recordCount; ++i) {
    AddFinding(findings, SaFinding(FindingCode::kSaMissingAtEnd, csa, s.records[i], nullptr,
                                   locator.LastLine()));
  }
}

}  // namespace orvcat::dump
