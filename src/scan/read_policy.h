// What a scan reads for, chosen at compile time: each pass pays only for what its tool uses.
#pragma once

namespace orvcat {

// A read policy says what a scan of the text does beyond finding the reads of a catalog run:
// whether it counts the lines (each MarkerRead then has its line, from the LF masks of the
// chunks the scan classifies anyway). The scanner is instantiated once for each policy.

// orvcat's own run and the viewer's places: the marker reads and their offsets, no lines.
struct CatalogReads {
  static constexpr bool kCountsLines = false;
};

// dump's check, lint's look ahead and every scan that tells lines: the marker reads with the
// line each stands on.
struct CountedReads {
  static constexpr bool kCountsLines = true;
};

}  // namespace orvcat
