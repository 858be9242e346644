#include "dump/sa_order_check.h"

#include <cstring>

namespace orvcat::dump {
namespace {

// The S and A records of the list and the S and A marker lines of the text, by index, and
// how each record was paired with a line.
struct SaSequences {
  int records[kCsaCapacity];
  int recordCount;
  int markers[kTextMarkersMax];
  int markerCount;
  bool inOrder[kCsaCapacity];       // record p met its line in the walk
  int missingBefore[kCsaCapacity];  // an unmet record p: the line position it lacks before,
                                    // markerCount at the end, -1 when it was met
};

bool IsSa(char kind) {
  return kind == 'S' || kind == 'A';
}

void Collect(const ListView& csa, const TextMarkers& text, SaSequences& s) {
  s.recordCount = 0;
  for (int i = 0; i < csa.count; ++i) {
    if (!IsSa(csa.records[i].kind)) continue;
    s.inOrder[s.recordCount] = false;
    s.missingBefore[s.recordCount] = -1;
    s.records[s.recordCount++] = i;
  }
  s.markerCount = 0;
  for (int k = 0; k < text.count; ++k) {
    if (IsSa(text.markers[k].kind)) s.markers[s.markerCount++] = k;
  }
}

bool Same(const ItemRecord& record, const TextMarker& marker) {
  return record.kind == marker.kind && std::strncmp(record.name, marker.name, kNameStorage) == 0;
}

bool IsFree(const TextMarker& marker) {
  return (marker.claims & kInCsaList) == 0 && !marker.reported;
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

// The first marker position before end that matches record i and that no record holds, or -1.
int FreeMarkerLike(const ListView& csa, const TextMarkers& text, const SaSequences& s, int i,
                   int end) {
  for (int k = 0; k < end; ++k) {
    const TextMarker& marker = text.markers[s.markers[k]];
    if (IsFree(marker) && Same(csa.records[s.records[i]], marker)) return k;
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

// Pairs the records with the text's lines in order, resynchronising past lines the catalog
// lacks and records the text lacks; notes the unmet records in missingBefore.
void Walk(const ListView& csa, TextMarkers& text, SaSequences& s, int64_t* lines,
          Findings& findings) {
  int i = 0;
  int j = 0;
  while (i < s.recordCount && j < s.markerCount) {
    TextMarker& marker = text.markers[s.markers[j]];
    if (Same(csa.records[s.records[i]], marker)) {
      marker.claims |= kInCsaList;
      lines[s.records[i]] = marker.line;
      s.inOrder[i] = true;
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
      for (; i < l; ++i) s.missingBefore[i] = j;
    } else if (FreeMarkerLike(csa, text, s, i, j) >= 0) {
      // The record's line was passed over earlier: it moved, and this line may be another's.
      s.missingBefore[i++] = j;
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
  for (; i < s.recordCount; ++i) s.missingBefore[i] = s.markerCount;
}

// The record met in order nearest to record p in the catalog that stands on the other side
// of line in the text, or -1; *later: the catalog holds record p before it.
int OutOfOrderPartner(const SaSequences& s, const int64_t* lines, int p, int64_t line,
                      bool* later) {
  for (int q = p - 1; q >= 0; --q) {
    if (!s.inOrder[q]) continue;
    if (lines[s.records[q]] > line) {
      *later = false;
      return q;
    }
    break;
  }
  for (int q = p + 1; q < s.recordCount; ++q) {
    if (!s.inOrder[q]) continue;
    if (lines[s.records[q]] < line) {
      *later = true;
      return q;
    }
    break;
  }
  return -1;
}

void ReportOutOfOrder(const ListView& csa, const TextMarker& marker, const SaSequences& s,
                      const int64_t* lines, int p, Findings& findings) {
  CheckFinding f = SaFinding(FindingCode::kSaOutOfOrder, csa, s.records[p], &marker, marker.line);
  const int q = OutOfOrderPartner(s, lines, p, marker.line, &f.otherIsLater);
  if (q >= 0) {
    f.other = &csa.records[s.records[q]];
    f.otherLine = lines[s.records[q]];
  }
  AddFinding(findings, f);
}

void ReportMissing(const ListView& csa, const TextMarkers& text, const LineLocator& locator,
                   const SaSequences& s, int p, Findings& findings) {
  const int before = s.missingBefore[p];
  if (before < s.markerCount) {
    const TextMarker& marker = text.markers[s.markers[before]];
    AddFinding(findings,
               SaFinding(FindingCode::kSaMissingHere, csa, s.records[p], &marker, marker.line));
    return;
  }
  CheckFinding f =
      SaFinding(FindingCode::kSaMissingAtEnd, csa, s.records[p], nullptr, locator.LastLine());
  if (locator.EndedByMark()) {
    f.line = locator.EndMarkLine();
    f.pastEndMark = true;
    f.endMark = locator.EndMarkOffset();
  }
  AddFinding(findings, f);
}

}  // namespace

void CheckSaOrder(const ListView& csa, TextMarkers& text, const LineLocator& locator,
                  int64_t* lines, Findings& findings) {
  // About 10 KiB: the stack holds it for the one check.
  SaSequences s;
  Collect(csa, text, s);
  Walk(csa, text, s, lines, findings);
  // An unmet record whose line the walk passed over is out of order, not missing: it and its
  // line make one finding, so that neither reads as lacking from the other side.
  for (int p = 0; p < s.recordCount; ++p) {
    if (s.missingBefore[p] < 0) continue;
    const int k = FreeMarkerLike(csa, text, s, p, s.markerCount);
    if (k < 0) {
      ReportMissing(csa, text, locator, s, p, findings);
      continue;
    }
    TextMarker& marker = text.markers[s.markers[k]];
    marker.claims |= kInCsaList;
    lines[s.records[p]] = marker.line;
    ReportOutOfOrder(csa, marker, s, lines, p, findings);
  }
}

}  // namespace orvcat::dump
