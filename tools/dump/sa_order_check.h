// Pairs the catalog's S and A records with the text's S and A marker lines in order.
#pragma once

#include <cstdint>

#include "dump/catalog_lists.h"
#include "dump/findings.h"
#include "dump/line_locator.h"
#include "dump/text_markers.h"

namespace orvcat::dump {

// S and A records carry no offset, so they must match the text's S and A marker lines one
// for one, in order. Pairs them up, resynchronising past marker lines the catalog lacks and
// records the text lacks, and reports a record whose line stands elsewhere among them as out
// of order at that line; claims each line found and sets lines[i] for record i of csa.
void CheckSaOrder(const ListView& csa, TextMarkers& text, const LineLocator& locator,
                  int64_t* lines, Findings& findings);

}  // namespace orvcat::dump
