// What a scan reads for, chosen at compile time: each pass pays only for what its tool uses.
#pragma once

#include <cstdint>

#include "scan/read_rules.h"

namespace orvcat {

// A read policy says what a scan of the text does beyond finding the reads of a catalog run:
// whether it counts the lines (each kept read then has its line, from the LF masks of the
// chunks the scan classifies anyway), whether it makes lint's masks and keeps the reads lint
// looks at, and what record a kept read is (Kept). The scanner is instantiated once for each.

// A marker read: a read that begins with '|' and a kind letter, as a DOS text-mode stream
// delivers it, so the marker line of one item.
struct MarkerRead {
  int64_t start;     // raw offset of the read's first byte, the '|'
  int64_t position;  // raw offset of the first byte after the read: what its record stores
  int64_t line;      // 1-based text line of the read when the policy counts lines, else 0
  int length;        // characters delivered, 2 to kReadLength
  char text[kReadLength + 1];  // the delivered characters (CR LF given as LF), NUL-ended
};

// A read lint looks at: a marker read, a read at a line start that holds a '|' before a letter
// or a second '|' (also behind blanks, tabs or control bytes), or one that holds a CR that such
// a '|' follows; with where it stands and what follows it.
struct TextRead {
  int64_t start;               // raw offset of its first byte
  int64_t position;            // raw offset of the first byte after it: what a record stores
  int64_t line;                // 1-based line it begins on
  int length;                  // 1 to kReadLength
  char text[kReadLength + 1];  // the delivered characters, CR LF given as LF, NUL-ended
  int64_t column;              // 1-based byte column where it begins
  bool lineStart;              // it begins a line
  bool lineGoesOn;             // characters other than the line end follow it on its line
  bool crInside;               // a CR stands among its raw bytes
  char after;                  // the raw byte after it, NUL at the end of the text
};

// orvcat's own run and the viewer's places: the marker reads and their offsets, no lines.
struct CatalogReads {
  static constexpr bool kCountsLines = false;
  static constexpr bool kLintReads = false;
  using Kept = MarkerRead;
};

// dump's check, lint's look ahead and every scan that tells lines: the marker reads with the
// line each stands on.
struct CountedReads {
  static constexpr bool kCountsLines = true;
  static constexpr bool kLintReads = false;
  using Kept = MarkerRead;
};

// Lint: every read a TextRead describes, with its line and column.
struct LintReads {
  static constexpr bool kCountsLines = true;
  static constexpr bool kLintReads = true;
  using Kept = TextRead;
};

}  // namespace orvcat
