/*
 * Gathers the findings of one check in a fixed array and renders them either as text lines or as
 * one JSON document. AddFinding appends each finding and keeps the totals, SortFindings then puts
 * them in line order, and both writers print the array in the order it has, so sorting belongs
 * between the last add and the writing. The wording comes from FormatFindingMessage for both
 * outputs, and IsWarning decides the severity wherever it matters. Findings point at catalog
 * records and text markers without owning them, so those must stay alive until the writing is
 * done.
 */
#include "dump/findings.h"

#include <algorithm>

#include "common/duplicate_names.h"
#include "common/name_escape.h"
#include "dump/json_view.h"

namespace orvcat::dump {
namespace {

// The longest list label, " record ", the kind, and the quoted escaped name.
constexpr int kRecordPhraseStorage = 80;

// "menu record M "SETUP"": how every message names a record.
void NameRecord(const CheckFinding& f, char out[kRecordPhraseStorage]) {
  char name[tools::kEscapedNameStorage];
  tools::EscapeName(f.record->name, name);
  std::snprintf(out, kRecordPhraseStorage, "%s record %c \"%s\"", ListLabel(f.list), f.record->kind,
                name);
}

// Where a marker line lacks: the whole catalog, or the one list of the two a T line needs.
const char* MissingPlace(const CheckFinding& f) {
  // A T line can be lacking from the menu, the T list or both, and a single list is named only
  // when exactly one lacks it. With only kInMenu set the message ends in "the menu"; with both
  // bits set, or for a marker of another kind, it ends in "the catalog".
  if (f.marker->kind != 'T' || f.missingFrom == (kInMenu | kInTList)) return "the catalog";
  return f.missingFrom == kInMenu ? "the menu" : "the T list";
}

// Writes the closing line of a check that found the catalog stale: how many of its records
// and how many of the text's marker lines do not match, and what to do about it.
void WriteStaleSummary(std::FILE* out, const Findings& findings) {
  // Each error adds to the records when it carries one, so an S or A mismatch, which has both a
  // record and a marker, counts as one stale record and not as a marker line. An error with no
  // record and another code than kMarkerNotInCatalog adds to neither, so this line can be absent
  // although errors is not 0.
  int records = 0;
  int markers = 0;
  for (int i = 0; i < findings.count; ++i) {
    const CheckFinding& f = findings.items[i];
    if (IsWarning(f.code)) continue;
    if (f.record != nullptr) ++records;
    if (f.code == FindingCode::kMarkerNotInCatalog) ++markers;
  }
  if (records == 0 && markers == 0) return;
  // One record and two markers give "1 stale record and 2 marker lines not in the catalog",
  // followed by the advice below; when one count is 0, its part and the "and" drop out.
  if (records > 0) std::fprintf(out, "%d stale record%s", records, records == 1 ? "" : "s");
  if (records > 0 && markers > 0) std::fputs(" and ", out);
  if (markers > 0) {
    std::fprintf(out, "%d marker line%s not in the catalog", markers, markers == 1 ? "" : "s");
  }
  std::fputs("; build the catalog again with orvcat\n", out);
}

}  // namespace

void AddFinding(Findings& findings, CheckFinding finding) {
  // kFindingsMax bounds what one check can find, so nothing is ever dropped here.
  if (findings.count == kFindingsMax) return;
  // The index before the increment serves as the sequence, so it is unique in the array, and
  // whatever the caller left in the field is overwritten.
  finding.sequence = findings.count;
  findings.items[findings.count++] = finding;
  if (IsWarning(finding.code)) {
    ++findings.warnings;
  } else {
    ++findings.errors;
  }
}

void SortFindings(Findings& findings) {
  std::sort(findings.items, findings.items + findings.count,
            [](const CheckFinding& a, const CheckFinding& b) {
              return a.line != b.line ? a.line < b.line : a.sequence < b.sequence;
            });
}

bool IsWarning(FindingCode code) {
  return code == FindingCode::kDuplicateName;
}

void FormatFindingMessage(const CheckFinding& f, char out[kCheckMessageStorage]) {
  char record[kRecordPhraseStorage] = "";
  if (f.record != nullptr) NameRecord(f, record);
  char marker[tools::kEscapedNameStorage] = "";
  if (f.marker != nullptr) tools::EscapeName(f.marker->name, marker);
  const char marker_kind = f.marker != nullptr ? f.marker->kind : '?';
  const int offset = f.record != nullptr ? static_cast<int>(f.record->offset) : 0;
  char own_name[tools::kEscapedNameStorage] = "";
  if (f.record != nullptr) tools::EscapeName(f.record->name, own_name);
  switch (f.code) {
    case FindingCode::kWrongOffset:
      std::snprintf(out, kCheckMessageStorage,
                    "%s has offset %d, but its marker line ends at offset %lld%s", record, offset,
                    static_cast<long long>(f.marker->position),
                    f.pastEndMark ? ", where a 0x1A byte ends the text" : "");
      return;
    case FindingCode::kNoMarkerLine:
      // The text ends at the 0x1A byte, so an offset past that byte is beyond the text's end as
      // well; testing this first keeps the message that names the byte.
      if (f.pastEndMark) {
        std::snprintf(out, kCheckMessageStorage,
                      "%s has offset %d, past the 0x1A byte at offset %lld that ends the text here",
                      record, offset, static_cast<long long>(f.endMark));
      } else if (f.beyondEnd) {
        std::snprintf(out, kCheckMessageStorage,
                      "%s has offset %d, beyond the end of the text, which has no %c marker "
                      "line \"%s\"",
                      record, offset, f.record->kind, own_name);
      } else if (f.marker != nullptr) {
        // This marker is not the record's own: it is the line that happens to end at the record's
        // offset.
        std::snprintf(out, kCheckMessageStorage,
                      "%s has offset %d, which follows the marker line %c \"%s\"; the text has no "
                      "%c marker line \"%s\"",
                      record, offset, marker_kind, marker, f.record->kind, own_name);
      } else {
        std::snprintf(out, kCheckMessageStorage,
                      "%s has offset %d, which follows no marker line; the text has no %c marker "
                      "line \"%s\"",
                      record, offset, f.record->kind, own_name);
      }
      return;
    case FindingCode::kHeadlessWithT:
      std::snprintf(out, kCheckMessageStorage,
                    "%s, offset 0, stands for a text without T items, but this line is the "
                    "marker line T \"%s\"",
                    record, marker);
      return;
    case FindingCode::kSaMismatch:
      std::snprintf(out, kCheckMessageStorage,
                    "%s does not match the S or A marker line in its place, %c \"%s\"", record,
                    marker_kind, marker);
      return;
    case FindingCode::kSaMissingHere:
      std::snprintf(out, kCheckMessageStorage,
                    "%s is not in the text before this S or A marker line, %c \"%s\"", record,
                    marker_kind, marker);
      return;
    case FindingCode::kSaMissingAtEnd:
      if (f.pastEndMark) {
        std::snprintf(out, kCheckMessageStorage,
                      "%s is not in the text, which the 0x1A byte at offset %lld ends here: no S "
                      "or A marker line is left for it",
                      record, static_cast<long long>(f.endMark));
      } else {
        std::snprintf(out, kCheckMessageStorage,
                      "%s is not in the text: no S or A marker line is left for it", record);
      }
      return;
    case FindingCode::kSaOutOfOrder:
      if (f.other != nullptr) {
        char other[tools::kEscapedNameStorage];
        tools::EscapeName(f.other->name, other);
        std::snprintf(out, kCheckMessageStorage,
                      "%s is out of order: its marker line is here, but the catalog holds it %s "
                      "%c \"%s\" of line %lld",
                      record, f.otherIsLater ? "before" : "after", f.other->kind, other,
                      static_cast<long long>(f.otherLine));
      } else {
        std::snprintf(out, kCheckMessageStorage,
                      "%s is out of order: its marker line is here, but the catalog holds the S "
                      "and A records in another order",
                      record);
      }
      return;
    case FindingCode::kMarkerNotInCatalog:
      std::snprintf(out, kCheckMessageStorage, "%c marker line \"%s\" is not in %s", marker_kind,
                    marker, MissingPlace(f));
      return;
    case FindingCode::kTooManyMarkers:
      std::snprintf(out, kCheckMessageStorage,
                    "more marker lines than any catalog holds (%d); this one and those after it "
                    "are not checked",
                    kTextMarkersMax);
      return;
    case FindingCode::kDuplicateName:
      FormatDuplicateName(out, kCheckMessageStorage, record, f.record->kind, f.otherLine);
      return;
  }
}

void WriteFindingsText(std::FILE* out, const char* text_path, const Findings& findings) {
  // Escaped once for all lines; the JSON writer passes the raw path on instead, since
  // WriteJsonString does its own quoting.
  const std::string shown = tools::EscapeFileName(text_path);
  char message[kCheckMessageStorage];
  for (int i = 0; i < findings.count; ++i) {
    const CheckFinding& f = findings.items[i];
    FormatFindingMessage(f, message);
    std::fprintf(out, "%s:%lld: %s%s\n", shown.c_str(), static_cast<long long>(f.line),
                 IsWarning(f.code) ? "warning: " : "", message);
  }
  WriteStaleSummary(out, findings);
}

void WriteFindingsJson(std::FILE* out, const char* catalog_path, const char* text_path,
                       const Findings& findings) {
  std::fputs("{\n  \"catalog\": ", out);
  tools::WriteJsonString(out, catalog_path);
  std::fputs(",\n  \"text\": ", out);
  tools::WriteJsonString(out, text_path);
  std::fputs(",\n  \"findings\": [", out);
  char message[kCheckMessageStorage];
  for (int i = 0; i < findings.count; ++i) {
    const CheckFinding& f = findings.items[i];
    FormatFindingMessage(f, message);
    // The comma goes before each object but the first, so none trails after the last.
    std::fprintf(out,
                 "%s\n    {\"line\": %lld, \"severity\": \"%s\", \"message\": ", i == 0 ? "" : ",",
                 static_cast<long long>(f.line), IsWarning(f.code) ? "warning" : "error");
    tools::WriteJsonString(out, message);
    // A finding without a record leaves out both keys rather than writing null.
    if (f.record != nullptr) {
      std::fputs(", \"list\": ", out);
      tools::WriteJsonString(out, ListJsonKey(f.list));
      std::fputs(", \"record\": ", out);
      WriteJsonRecord(out, f.list, *f.record);
    }
    std::fputc('}', out);
  }
  // With no findings the array closes at once as "[]"; otherwise the bracket goes on its own line.
  // Warnings alone leave "matches" true, as only errors count against it.
  std::fprintf(out, "%s],\n  \"errors\": %d,\n  \"warnings\": %d,\n  \"matches\": %s\n}\n",
               findings.count > 0 ? "\n  " : "", findings.errors, findings.warnings,
               findings.errors == 0 ? "true" : "false");
}

}  // namespace orvcat::dump
