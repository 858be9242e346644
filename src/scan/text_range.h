#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>

#include "scan/chunk_classifier.h"
#include "scan/text_mode_read.h"
#include "scan/text_source.h"

namespace orvcat {

// A stretch of a text that begins at a line start, so that it can be scanned on its own: a
// read begins at a line start or 80·k bytes after it, and nothing before the stretch decides
// where. The whole text read in order is one range; a large text read side by side is cut
// into several, each cut moved forward to just after a line feed.

// The most bytes read from the text at once: they stay in the processor's cache.
inline constexpr size_t kBlockCapacity = 64 * 1024;
// The marker reads one range keeps before it pauses. A text within every limit of a catalog
// run holds fewer than 1,000 (under 490 M, 6 T, 99 N, 400 C, S and A items), so only a text
// that breaks a limit makes a range pause before its end.
inline constexpr int kRangeFindingsMax = 1024;
// A range's end when it has none before the text's: its last cut moves past any offset.
inline constexpr int64_t kTextEnd = INT64_MAX;

// A read that begins with '|' and a kind letter, as a DOS text-mode stream delivers it.
struct FoundRead {
  int64_t position;  // raw offset of the first byte after the read
  int64_t line;      // 1-based text line of the read when lines are counted, else 0
  int length;        // characters delivered, 1 to kReadLength
  char text[kReadLength + 1];
};

// One range and the scan of it; large, meant for static storage.
struct TextRange {
  int64_t endFrom;        // the range ends just after its first LF at or after this raw offset
  bool countLines;        // fill FoundRead::line
  bool wide;              // the AVX2 chunk pass
  bool finished;          // nothing of the range is left to scan
  bool textEnds;          // the text ends in the range: at its end of file or a 0x1A
  bool failed;            // reading the text failed in the range
  int count;              // found[0, count) are kept
  int taken;              // found[0, taken) were handed out
  std::atomic<int> done;  // set by the worker that scanned it, once it stopped
  // The scan's working state; see text_range.cc.
  int64_t blockBase;   // raw offset of block[0]
  int64_t readAt;      // raw offset of the next byte to read
  int64_t lineStart;   // a read start of the line that holds block[begin], at or before it
  int64_t lineNumber;  // line ends in the text before block[counted]
  size_t begin;        // first byte of block not yet scanned
  size_t end;          // one past the last byte of block that belongs to the range
  size_t counted;      // with countLines: how far block has been counted
  bool closed;         // no byte past end belongs to the range
  FoundRead found[kRangeFindingsMax];
  // Aligned, so that where the linker happens to place static storage cannot slow the scan:
  // with the blocks off a cache line, a page-cached 1 GiB prose text in 8 ranges took
  // 0.071 s instead of 0.035 s (the kernel's copy into an unaligned buffer is slower).
  alignas(64) char block[kBlockCapacity + kChunk];
};

// Prepares range to begin at raw offset from, a line start, and to end just after its first
// LF at or after end_from (kTextEnd: at the end of the text).
void StartRange(TextRange& range, int64_t from, int64_t end_from, bool count_lines, bool wide);

// Prepares range to be the stretch of the text that follows the first LF at or after
// cut_at - 1, up to the first LF at or after end_from; a stretch without any LF is empty,
// and belongs to the range before it. False: the range is empty, and finished (failed or
// textEnds when the search could not read on), or stop was set.
bool FindRangeStart(TextRange& range, TextSource& source, int64_t cut_at, int64_t end_from,
                    bool wide, const std::atomic<bool>& stop);

// Scans range on from where it stopped, keeping its marker reads in found from count on,
// until the range is finished or found is full (then it pauses before the next marker read),
// or stop is set, or, with hand_out_early, until a block gave a marker read. Safe to run on
// several ranges of one source at once.
void ScanRange(TextRange& range, TextSource& source, const std::atomic<bool>* stop,
               bool hand_out_early);

}  // namespace orvcat
