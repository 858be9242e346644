// Lint's reads of a large text in ranges side by side, each range cut at a line start.
#pragma once

#include <cstdint>
#include <cstring>
#include <memory>
#include <vector>

#include "lint/marker_reads.h"
#include "scan/text_source.h"

namespace orvcat::lint {

// A read kept by a range, followed in its block by its delivered characters, NUL-ended; small,
// as a text may hold a finding on every line.
struct KeptRead {
  int64_t start;
  int64_t position;
  int64_t line;  // counted from the range's first line as line 1
  int64_t column;
  int length;
  bool lineStart;
  bool lineGoesOn;
  bool crInside;
  char after;
};

// The bytes of one block of kept reads: blocks are made once and never moved, so that a text
// of a finding on every line costs no copies of what its ranges kept.
inline constexpr size_t kKeptBlockBytes = 2 << 20;
// The blocks one range keeps at most, so that a text of findings on every line takes at most
// 16 MiB a range beside the text: past them the taker reads the rest of the range itself, in
// order. A range of the 1 GiB bench shapes keeps under 4 MiB.
inline constexpr size_t kKeptBlocksMax = 8;

// The bytes one kept read takes in its block, its characters with it, 8-aligned.
constexpr size_t KeptBytes(int length) {
  return (sizeof(KeptRead) + static_cast<size_t>(length) + 1 + 7) & ~static_cast<size_t>(7);
}

struct FreeBlock {
  void operator()(char* block) const;
};

// One range of the text and what its reads kept, in blocks made once and kept for the next
// lint; reads is large, made once and kept.
struct ReadRange {
  std::unique_ptr<MarkerReads> reads;
  std::vector<std::unique_ptr<char, FreeBlock>> blocks;
  std::vector<size_t> used;  // bytes used of each block; blocks past the range's last are empty
  ReadStep step;             // how its reads ended: kEnd at its end or the text's, or kReadError
  // No block was left, or one could not be made: the range stopped keeping at the read that begins
  // at raw offset resumeAt, on its line resumeLine, which begins at resumeLineBegin; its reads from
  // there on are still to be read.
  bool full;
  int64_t resumeAt;
  int64_t resumeLine;
  int64_t resumeLineBegin;
};

// Hands each read range kept, in text order, to take as a TextRead on line_base + its line.
template <typename Take>
void ForEachKept(const ReadRange& range, int64_t line_base, Take&& take) {
  for (size_t b = 0; b < range.used.size(); ++b) {
    const char* at = range.blocks[b].get();
    const char* end = at + range.used[b];
    while (at < end) {
      KeptRead kept;
      std::memcpy(&kept, at, sizeof kept);
      const char* text = at + sizeof kept;
      take(TextRead{text, kept.length, kept.start, kept.position, line_base + kept.line,
                    kept.column, kept.lineStart, kept.lineGoesOn, kept.crInside, kept.after});
      at += KeptBytes(kept.length);
    }
  }
}

// Whether a read may give a finding or file a record: what a range keeps of its reads.
using ReadMatters = bool (*)(const TextRead& read, void* context);

// The ranges of one lint, kept between lints so that their reads are made once.
struct RangedReads {
  std::vector<ReadRange> ranges;
  int count;  // ranges[0, count) belong to the text being read
};

// What the first range does with each of its reads, on the calling thread, as they come.
using TakeFirstRead = void (*)(const TextRead& read, const MarkerReads& reads, void* context);

// Cuts source, which is wanted ranges or more bytes from its start on, into at most wanted
// ranges that each begin at a line start, and reads them side by side, each with MarkerReads
// from its first byte on its own line 1: the first on the calling thread, handing each read
// to take_first as it is read, the others each on a thread of its own, keeping in text order
// the reads that matters passes (called on several threads at once). Ranges from the first
// that ended the text (its end, a 0x1A or a failure) on are what the text holds. False: the
// ranges could not be made, and nothing was read.
bool ReadInRanges(RangedReads& ranged, TextSource& source, int wanted, ReadMatters matters,
                  TakeFirstRead take_first, void* context, char* scratch, size_t scratch_size);

// Whether reads, which ended with step, ended the text: at its end, a 0x1A or a failure, not
// at the cut where their range ends.
bool ReadsEndText(const MarkerReads& reads, ReadStep step);

}  // namespace orvcat::lint
