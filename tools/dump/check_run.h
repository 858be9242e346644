// The whole check of a catalog against its text: run into the caller's storage, then written.
#pragma once

#include <cstdio>
#include <string>

#include "catalog/catalog_reader.h"
#include "dump/findings.h"
#include "dump/line_locator.h"
#include "dump/record_lines.h"
#include "dump/text_markers.h"
#include "scan/text_source.h"

namespace orvcat::dump {

enum class CheckOutcome {
  kMatches,         // no error: the catalog stands for its text (warnings may be found)
  kStale,           // at least one finding is an error
  kTextUnreadable,  // the text could not be opened or read; systemError says why
};

// What one check found, in storage its caller owns. Large (sized by the lists' capacities):
// meant for the heap or static storage, zeroed before its first use (`new CatalogCheck()`).
// CheckCatalogText resets it on every call.
struct CatalogCheck {
  LineLocator locator;
  PieceScanner<CountedReads> scanner;
  TextMarkers markers;
  RecordLines recordLines;
  Findings findings;  // sorted by line
  CheckOutcome outcome;
  int systemError;  // when kTextUnreadable: the failed open's or read's errno, or kNotRegularFile
};

// Reads the text at text_path (a regular file, opened without blocking on anything else) and
// checks contents against it into check; prints nothing. Returns check.outcome.
CheckOutcome CheckCatalogText(const CatalogContents& contents, const char* text_path,
                              CatalogCheck& check);

// The same check of the text that text holds (bytes already read, which text reads at any
// offset), with no file opened. Returns check.outcome.
CheckOutcome CheckCatalogSource(const CatalogContents& contents, TextSource& text,
                                CatalogCheck& check);

// The status orvcat-dump gives for check: 0 when the catalog matches, 1 when it is stale, 2
// when the text cannot be read.
int CheckStatus(const CatalogCheck& check);

// Writes what check found as orvcat-dump prints it: the findings on out (as JSON with json),
// or, when the text could not be read, "PROGRAM: TEXT: reason" on err.
void WriteCheckReport(std::FILE* out, std::FILE* err, const char* program, const char* catalog_path,
                      const char* text_path, bool json, const CatalogCheck& check);

// Appends to report the bytes WriteCheckReport writes, those of out and err alike. False:
// no memory for them, and report is as it was.
bool AppendCheckReport(std::string& report, const char* program, const char* catalog_path,
                       const char* text_path, bool json, const CatalogCheck& check);

}  // namespace orvcat::dump
