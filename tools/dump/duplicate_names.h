#pragma once

#include "catalog/catalog_reader.h"
#include "dump/findings.h"
#include "dump/record_lines.h"

namespace orvcat::dump {

// Warns of every record whose name an earlier record of the same scope holds too, naming
// both lines: the N list, the C/S/A list and the T list are one scope each, and the M
// records of each menu group one scope (a viewer shows one group at a time). Only records
// whose marker line was found take part.
void ReportDuplicateNames(const CatalogContents& contents, const RecordLines& lines,
                          Findings& findings);

}  // namespace orvcat::dump
