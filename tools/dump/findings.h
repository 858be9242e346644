// What orvcat-dump's check finds, and how it is reported.
#pragma once

#include <cstdint>
#include <cstdio>

#include "dump/catalog_lists.h"
#include "dump/line_locator.h"
#include "dump/text_markers.h"

namespace orvcat::dump {

enum class FindingCode {
  kWrongOffset,         // a record's marker line ends elsewhere than its offset
  kNoMarkerLine,        // no marker line of the record's kind and name is in the text
  kHeadlessWithT,       // a headless T record, but the text has T marker lines
  kSaMismatch,          // an S or A record meets another S or A marker line in its place
  kSaMissingHere,       // an S or A record's marker line is missing before this one
  kSaMissingAtEnd,      // an S or A record is left over when the text's S and A lines ran out
  kSaOutOfOrder,        // an S or A record's marker line stands elsewhere in the S and A order
  kMarkerNotInCatalog,  // a marker line that no record of a list stands for
  kTooManyMarkers,      // the text has more marker lines than any catalog holds
  kDuplicateName,       // a warning: a reader cannot tell two records apart by their names
};

// One thing the check found, kept as facts so that it can be written as text or as JSON.
struct CheckFinding {
  int64_t line;
  int sequence;  // order of finding, which breaks ties between equal lines
  FindingCode code;
  ListId list;               // the record's list
  const ItemRecord* record;  // the record concerned, or nullptr
  const TextMarker* marker;  // the marker line concerned, or nullptr
  int64_t otherLine;  // kDuplicateName: the line of the earlier record; kSaOutOfOrder: of other
  const ItemRecord* other;  // kSaOutOfOrder: a record in order that the catalog holds on the
                            // wrong side of this one, or nullptr
  bool otherIsLater;        // kSaOutOfOrder: the catalog holds the record before other
  uint8_t missingFrom;      // kMarkerNotInCatalog: ListBits of the lists that lack it
  bool beyondEnd;           // kNoMarkerLine: the offset lies past the text's end
  bool pastEndMark;  // the record lies past a 0x1A byte that ends the text: its offset, or for
                     // an S or A record left over, its place in the text
  int64_t endMark;   // when pastEndMark: the offset of that 0x1A byte
};

// Each record, each marker line and each duplicate gives at most one finding.
inline constexpr int kFindingsMax = 2 * kLocatedOffsetsMax + kTextMarkersMax + 2;

struct Findings {
  CheckFinding items[kFindingsMax];
  int count;
  int errors;
  int warnings;
};

// Appends finding (its sequence is set here) and counts it as an error or a warning.
void AddFinding(Findings& findings, CheckFinding finding);

// Orders the findings by line, and by the order they were found within a line.
void SortFindings(Findings& findings);

// True for the codes that only warn and leave the exit status alone.
bool IsWarning(FindingCode code);

// Room for the message of a finding.
inline constexpr int kCheckMessageStorage = 384;

// Writes the message of finding, without the location, into out.
void FormatFindingMessage(const CheckFinding& finding, char out[kCheckMessageStorage]);

// Writes "TEXT:LINE: message" lines (TEXT is text_path escaped), "warning: " before the
// message of a warning, and after them, when there are errors, one line that counts the stale
// records and the marker lines the catalog lacks and says to build the catalog again.
void WriteFindingsText(std::FILE* out, const char* text_path, const Findings& findings);

// Writes one JSON document: "catalog", "text", "findings" (each {"line", "severity",
// "message", "record"}), "errors", "warnings" and "matches".
void WriteFindingsJson(std::FILE* out, const char* catalog_path, const char* text_path,
                       const Findings& findings);

}  // namespace orvcat::dump
