// Scans one stretch of a text for its marker reads, also one that begins inside a line.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "scan/chunk_classifier.h"
#include "scan/read_policy.h"
#include "scan/text_mode_read.h"
#include "scan/text_source.h"

namespace orvcat {

// A range is a stretch of a text scanned on its own: the reads that begin in it. A large text
// read side by side is cut at fixed offsets, whatever the bytes there, and each range scans
// its own bytes once. Within a line, reads begin at the line's start and every 80 bytes after
// it (a CR LF counts as one character only at the line's end, and a 0x1A ends the text), so
// from its first LF on a range knows every read start itself. Before that LF it cannot, as
// the line began in a range before it, perhaps many ranges before; there it keeps every '|'
// followed by a kind letter as a read that may begin there, with the read's bytes, and scans
// on. A read that begins before the range's end and runs past it is read whole, apart from
// the block. The taker takes the ranges in text order: once one is finished, the first read
// start at or after its end is known (NextReadStart), and ResolveRangeStart hands it to the
// next range, which keeps of its possible reads exactly those that lie where the reads before
// them lead. A range without any LF passes its line's read start on in the same way, so a text
// without LF is split like any other, and the records, their order and the first limit a text
// breaks are those of reading it in order.

// The most bytes read from the text at once: they stay in the processor's cache.
inline constexpr size_t kBlockCapacity = 64 * 1024;
// The marker reads one range keeps before it pauses. A text within every limit of a catalog
// run holds fewer than 1,000 (under 490 M, 6 T, 99 N, 400 C, S and A items), so only a text
// that breaks a limit, or one with more '|' and kind letters than that before a range's first
// LF, makes a range pause before its end; the taker then reads on from there.
inline constexpr int kRangeFindingsMax = 1024;
// The reads one range of Policy keeps in found. Lint's, many more of which are kept, fewer: the
// blocks they spill into then stay below malloc's threshold for a mapping of their own (128
// KiB), whose unmapping stalls every thread of the process; a 10 MiB text of a finding on every
// line took 0.06 s instead of 0.03 s with blocks of 1,024 of them (medians of 7, page-cached).
template <typename Policy>
inline constexpr int kFoundMax = Policy::kLintReads ? 896 : kRangeFindingsMax;
// A range's end when it has none before the text's.
inline constexpr int64_t kTextEnd = INT64_MAX;
// Where a range whose reads are filtered (lint's on the worker threads) keeps what found cannot
// hold: blocks of kFoundMax reads, made as they fill, so that a range of a finding on
// every line need not wait for the taker; past this many (14 MiB of lint's reads) it
// pauses, and the taker reads on from there.
inline constexpr size_t kSpillBlocksMax = 128;

// Whether a range keeps read, one lint's policy found; context is the filter's own. Called on
// the worker threads, several at once.
using ReadFilter = bool (*)(const TextRead& read, void* context);

// When ScanRange pauses before the range is finished.
enum class ScanPause {
  kWhenFull,       // only when its kept reads fill found
  kAfterEachFind,  // also after each block that gave a marker read, so it is handed out at once
};

// How a range stands, as its taker sees it.
enum class RangeState {
  kScanning,   // more of the range is to be scanned
  kFinished,   // scanned to its end, which is not the text's
  kTextEnds,   // the text ends in the range: at its end of file or a 0x1A
  kReadError,  // reading the text failed in the range
};

// One range and the scan of it by Policy (read_policy.h); large, meant for static storage. The
// piece scanner hands it over between threads only through the calls below.
template <typename Policy>
struct TextRange {
  int64_t endAt;          // reads that begin before this raw offset belong to the range
  ChunkPass pass;         // the form of the chunk pass
  bool finished;          // nothing of the range is left to scan
  bool textEnds;          // the text ends in the range: at its end of file or a 0x1A
  bool failed;            // reading the text failed in the range
  int count;              // found[0, count) are kept
  int taken;              // found[0, taken) were handed out
  int tentative;          // found[0, tentative) lie before the range's first LF: reads that may
                          // begin there, until ResolveRangeStart
  std::atomic<int> done;  // 1 once the worker that scanned it stopped
  // The scan's working state; see text_range.cc.
  int64_t blockBase;   // raw offset of block[0]
  int64_t readAt;      // raw offset of the next byte to read
  int64_t lineStart;   // a read start of the line that holds block[begin], or kLineStartUnknown
  int64_t lineNumber;  // line ends in the text before block[counted]
  size_t begin;        // first byte of block not yet scanned
  size_t end;          // one past the last byte of block that belongs to the range
  size_t counted;      // when the policy counts lines: how far block has been counted
  size_t chunkAt;      // block[chunkAt] begins the chunk last classified, or kNoChunk
  uint64_t chunkLf;    // its LF mask, as far as the chunk belongs to the range
  bool closed;         // no byte past end belongs to the range
  bool atCut;          // closed at endAt, before the text's end: a read may run on past it
  bool endByte;        // the text ends at a 0x1A in the range
  int error;           // errno of the read that failed
  // Lint's policy only: where the line open at the chunk being decided begins (raw offset, or
  // kLineStartUnknown before the range's first LF), the filter of the reads kept (null: all),
  // and the full blocks of kept reads that precede found, of which spillTaken were handed out.
  int64_t lineBegin;
  bool hidingCrs;  // look for the CRs that may hide a marker (none do in a text without LF)
  ReadFilter keep;
  void* keepContext;
  std::vector<std::unique_ptr<typename Policy::Kept[]>> spilled;
  size_t spillTaken;
  typename Policy::Kept found[kFoundMax<Policy>];
  // Aligned, so that where the linker happens to place static storage cannot slow the scan:
  // with the blocks off a cache line, a page-cached 1 GiB prose text in 8 ranges took
  // 0.071 s instead of 0.035 s (the kernel's copy into an unaligned buffer is slower).
  alignas(64) char block[kBlockCapacity + kChunk];
};

// TextRange::chunkAt when no classified chunk stands in the block.
inline constexpr size_t kNoChunk = SIZE_MAX;

// Prepares range to be the reads of the text that begin from raw offset from up to end_at
// (kTextEnd: to the end of the text). from_read: from is a read start, as offset 0 is; a
// range that begins anywhere else learns where its first read begins from ResolveRangeStart.
// keep: for lint's policy, the reads the range keeps (null: all it finds).
template <typename Policy>
void StartRange(TextRange<Policy>& range, int64_t from, int64_t end_at, ChunkPass pass,
                bool from_read = false, ReadFilter keep = nullptr, void* keep_context = nullptr);

// The first read start at or after the end of range, a finished range whose line start is
// known: where the range after it must begin reading.
template <typename Policy>
int64_t NextReadStart(const TextRange<Policy>& range) {
  return ReadStartAtOrAfter(range.lineStart, range.endAt);
}

// Tells range, which begins where the range before it ends, a read start of the line open where
// it begins, at or before its first read (NextReadStart of the range before, or that range's
// lineStart): of the reads it kept before its first LF, only those that begin a read stay, and
// its scan goes on as one whose line start is known. Call it once the range's worker has
// stopped, before its reads are taken. Lint's policy also needs where that line begins
// (line_begin) and the source, to read what a CR before the range's first LF hides.
template <typename Policy>
void ResolveRangeStart(TextRange<Policy>& range, int64_t first_read, int64_t line_begin = 0,
                       TextSource* source = nullptr);

// Scans range on from where it stopped, until the range is finished or found is full (then it
// pauses before the next marker read), or stop is set, or as pause says. Reads handed out by
// TakeMarkerRead make room first, once all are taken. Safe to run on several ranges of one
// source at once.
template <typename Policy>
void ScanRange(TextRange<Policy>& range, TextSource& source, const std::atomic<bool>* stop,
               ScanPause pause);

// The next read that range kept, in text order, where range keeps it until it scans on; null:
// none is left.
template <typename Policy>
typename Policy::Kept* TakeKeptRead(TextRange<Policy>& range) {
  if constexpr (Policy::kLintReads) {
    constexpr auto kBlock = static_cast<size_t>(kFoundMax<Policy>);
    if (range.spillTaken < range.spilled.size() * kBlock) {
      const size_t i = range.spillTaken++;
      return &range.spilled[i / kBlock][i % kBlock];
    }
  }
  if (range.taken == range.count) return nullptr;
  return &range.found[range.taken++];
}

// Hands out a copy of the next read that range kept, in text order. False: none is left.
template <typename Policy>
bool TakeMarkerRead(TextRange<Policy>& range, typename Policy::Kept* read) {
  const typename Policy::Kept* kept = TakeKeptRead(range);
  if (kept == nullptr) return false;
  *read = *kept;
  return true;
}

// Once a range whose policy counts lines is finished: the line feeds of the text before its
// end.
template <typename Policy>
int64_t LineFeedsBefore(const TextRange<Policy>& range) {
  return range.lineNumber;
}

// Once a range is finished: the raw offset where it ends (where the text ends, when it does).
template <typename Policy>
int64_t RangeEnd(const TextRange<Policy>& range) {
  return range.blockBase + static_cast<int64_t>(range.end);
}

// How range stands once its kept reads are all taken.
template <typename Policy>
RangeState StateOf(const TextRange<Policy>& range) {
  if (range.failed) return RangeState::kReadError;
  if (range.textEnds) return RangeState::kTextEnds;
  return range.finished ? RangeState::kFinished : RangeState::kScanning;
}

// The handover of a range scanned by a worker thread: the taker marks it pending before the
// worker starts, the worker marks it scanned once it stopped, and the taker waits for that.
template <typename Policy>
void MarkRangePending(TextRange<Policy>& range) {
  range.done.store(0, std::memory_order_relaxed);
}

template <typename Policy>
void MarkRangeScanned(TextRange<Policy>& range) {
  // One handover per range: the taker waits for this, once.
  range.done.store(1, std::memory_order_release);
  range.done.notify_one();
}

template <typename Policy>
void WaitForRangeScanned(const TextRange<Policy>& range) {
  while (range.done.load(std::memory_order_acquire) == 0) range.done.wait(0);
}

}  // namespace orvcat
