// Warns of catalog records that a reader cannot tell apart.
#pragma once

#include "catalog/catalog_reader.h"
#include "dump/findings.h"
#include "dump/record_lines.h"

namespace orvcat::dump {

// Warns of every record that a reader cannot tell from an earlier one (IsDuplicateName),
// naming both lines: the M records of each menu group are compared among themselves, and
// the records of the N list, the C/S/A list and the T list each within their list. The T
// records of the menu are judged in the T list. Only records whose marker line was found
// take part.
void ReportDuplicateNames(const CatalogContents& contents, const RecordLines& lines,
                          Findings& findings);

}  // namespace orvcat::dump
