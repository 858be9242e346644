// Checks a catalog against the marker lines of its text.
#pragma once

#include "catalog/catalog_reader.h"
#include "dump/findings.h"
#include "dump/line_locator.h"
#include "dump/record_lines.h"
#include "dump/text_markers.h"

namespace orvcat::dump {

// Tells locator every offset of contents whose line a finding may need; call before the
// text is read.
void WantRecordOffsets(const CatalogContents& contents, LineLocator& locator);

// Checks contents against the marker lines of its text and appends what does not match:
// records whose offset follows no marker line of their kind and name, S and A records and a
// headless T record that do not match the text's own marker lines in order, marker lines
// that no record stands for, and (as warnings) names that a reader cannot tell apart.
// record_lines is the check's working storage, filled afresh.
void CheckCatalog(const CatalogContents& contents, TextMarkers& text, const LineLocator& locator,
                  RecordLines& record_lines, Findings& findings);

}  // namespace orvcat::dump
