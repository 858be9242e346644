#include "scan/text_range.h"

#include <algorithm>
#include <cstring>

namespace orvcat {

namespace {

void CountLinesTo(TextRange& r, size_t upto) {
  if (r.lines == LineCount::kNotCounted) return;
  r.lineNumber += std::count(r.block + r.counted, r.block + upto, '\n');
  r.counted = upto;
}

// The text ends at block[at], a 0x1A; a failed read behind it is never met.
void EndTextAt(TextRange& r, size_t at) {
  r.end = at;
  r.textEnds = r.closed = true;
  r.failed = false;
}

// Ends the text at the first 0x1A in block[from, from + n), if there is one.
void ClipAtEndOfText(TextRange& r, size_t from, size_t n) {
  n = std::min(n, r.end - from);
  if (const void* stop = std::memchr(r.block + from, kEndOfText, n)) {
    EndTextAt(r, static_cast<size_t>(static_cast<const char*>(stop) - r.block));
  }
}

// Appends one read of the source behind block[end]; false when none came. The range ends
// just after its first LF from endFrom on, so the bytes behind that LF are cut off here.
bool ReadMore(TextRange& r, TextSource& source) {
  if (r.closed) return false;
  const size_t from = r.end;
  const long got = source.ReadAt(r.block + from, kBlockCapacity - from, r.readAt);
  if (got <= 0) {
    r.failed = got < 0;
    r.textEnds = got == 0;
    r.closed = true;
    return false;
  }
  r.end += static_cast<size_t>(got);
  r.readAt += got;
  if (r.endFrom < r.readAt) {
    const int64_t look = std::max(r.endFrom, r.blockBase + static_cast<int64_t>(from));
    const auto at = static_cast<size_t>(look - r.blockBase);
    if (const void* lf = std::memchr(r.block + at, '\n', r.end - at)) {
      r.end = static_cast<size_t>(static_cast<const char*>(lf) - r.block) + 1;
      r.closed = true;
    }
  }
  return true;
}

// Moves the read that begins at block[at] to the front of block and reads on until it holds
// every byte the read can need, or the range has no more.
void GatherRead(TextRange& r, TextSource& source, size_t at) {
  CountLinesTo(r, at);
  std::memmove(r.block, r.block + at, r.end - at);
  r.blockBase += static_cast<int64_t>(at);
  r.end -= at;
  r.begin = r.counted = 0;
  while (r.end <= kReadBytesMax && ReadMore(r, source)) {
  }
}

// Keeps the marker read that begins at block[at]; its bytes are all there, or the range has no
// more. False: it needs a byte the source failed to give.
bool KeepRead(TextRange& r, size_t at) {
  // The scan has not looked this far ahead yet.
  ClipAtEndOfText(r, at, kReadBytesMax);
  CountLinesTo(r, at);
  MarkerRead& f = r.found[r.count];
  TextModeRead read;
  if (!TakeTextModeRead(r.block + at, r.end - at, r.textEnds, f.text, &read)) return false;
  f.position = r.blockBase + static_cast<int64_t>(at + read.taken);
  f.line = r.lines == LineCount::kCounted ? r.lineNumber + 1 : 0;
  f.length = read.length;
  ++r.count;
  // The next read starts right after this one, at a line start or 80 bytes into the line.
  r.begin = at + read.taken;
  r.lineStart = f.position;
  return true;
}

enum class Bar { kPassOver, kKept, kRescan, kFull, kFailed };

// Decides the read that begins with the '|' at block[at]: a marker read when a kind letter
// follows. kRescan: the bytes moved to bring in what the read needs; the scan goes on from the
// '|', now at begin.
Bar TryBar(TextRange& r, TextSource& source, size_t at) {
  if (r.end - at <= kReadBytesMax && !r.closed) {
    r.lineStart = r.blockBase + static_cast<int64_t>(at);
    GatherRead(r, source, at);
    return Bar::kRescan;
  }
  if (at + 1 == r.end || !IsKindLetter(r.block[at + 1])) return Bar::kPassOver;
  if (r.count == kRangeFindingsMax) {
    // Paused on this read: it is looked at again when the scan goes on.
    r.begin = at;
    r.lineStart = r.blockBase + static_cast<int64_t>(at);
    return Bar::kFull;
  }
  return KeepRead(r, at) ? Bar::kKept : Bar::kFailed;
}

// Every byte of block has been scanned; the next read replaces them. False: the range is
// finished.
bool NextBlock(TextRange& r, TextSource& source) {
  CountLinesTo(r, r.end);
  r.blockBase += static_cast<int64_t>(r.end);
  r.begin = r.end = r.counted = 0;
  if (ReadMore(r, source)) return true;
  r.finished = true;
  return false;
}

}  // namespace

void StartRange(TextRange& r, int64_t from, int64_t end_from, LineCount lines, ChunkPass pass) {
  r.endFrom = end_from;
  r.lines = lines;
  r.pass = pass;
  r.finished = r.textEnds = r.failed = r.closed = false;
  r.count = r.taken = 0;
  MarkRangePending(r);
  r.blockBase = r.readAt = r.lineStart = from;
  r.lineNumber = 0;
  r.begin = r.end = r.counted = 0;
}

bool FindRangeStart(TextRange& r, TextSource& source, int64_t cut_at, int64_t end_from,
                    ChunkPass pass, const std::atomic<bool>& stop) {
  StartRange(r, 0, end_from, LineCount::kNotCounted, pass);
  r.finished = true;
  for (int64_t at = std::max<int64_t>(cut_at - 1, 0); at < end_from;) {
    if (stop.load(std::memory_order_relaxed)) return false;
    const long got = source.ReadAt(r.block, kBlockCapacity, at);
    // The range before this one reads these bytes too and mostly meets the same end or failure
    // first; should it not, the bytes up to the cut are lost, so the text must end here.
    if (got <= 0) {
      r.failed = got < 0;
      r.textEnds = got == 0;
      return false;
    }
    const auto n = static_cast<size_t>(std::min<int64_t>(got, end_from - at));
    if (const void* lf = std::memchr(r.block, '\n', n)) {
      StartRange(r, at + (static_cast<const char*>(lf) - r.block) + 1, end_from,
                 LineCount::kNotCounted, pass);
      return true;
    }
    at += got;
  }
  return false;
}

void ScanRange(TextRange& r, TextSource& source, const std::atomic<bool>* stop, ScanPause pause) {
  if (r.taken == r.count) r.count = r.taken = 0;
  for (;;) {
    if (r.begin == r.end) {
      if ((pause == ScanPause::kAfterEachFind && r.count > 0) || r.closed) {
        r.finished = r.closed;
        if (r.finished) CountLinesTo(r, r.end);
        return;
      }
      if (stop != nullptr && stop->load(std::memory_order_relaxed)) return;
      if (!NextBlock(r, source)) return;
    }
    const size_t at = SkipQuietChunks(r.block, r.end, r.blockBase, r.begin, r.lineStart, r.pass);
    size_t n = std::min(kChunk, r.end - at);
    ChunkMasks m =
        r.end - at > kChunk ? ClassifyChunk(r.block + at) : ClassifyBytes(r.block + at, n);
    if (m.end != 0) {
      n = static_cast<size_t>(LowestBit(m.end));
      EndTextAt(r, at + n);
      m.markers &= LowBits(n);
      m.lf &= LowBits(n);
    }
    r.begin = at + n;
    Bar bar = Bar::kPassOver;
    for (uint64_t starts =
             ReadStartMarkers(m, r.blockBase + static_cast<int64_t>(at), n, r.lineStart);
         starts != 0 && bar == Bar::kPassOver; starts &= starts - 1) {
      bar = TryBar(r, source, at + static_cast<size_t>(LowestBit(starts)));
    }
    if (bar == Bar::kFull) return;
    if (bar == Bar::kFailed) {
      r.failed = r.finished = true;
      return;
    }
  }
}

bool TakeMarkerRead(TextRange& r, MarkerRead* read) {
  if (r.taken == r.count) return false;
  *read = r.found[r.taken++];
  return true;
}

RangeState StateOf(const TextRange& r) {
  if (r.failed) return RangeState::kReadError;
  if (r.textEnds) return RangeState::kTextEnds;
  return r.finished ? RangeState::kFinished : RangeState::kScanning;
}

void MarkRangePending(TextRange& r) {
  r.done.store(0, std::memory_order_relaxed);
}

void MarkRangeScanned(TextRange& r) {
  // One handover per range: the taker waits for this, once.
  r.done.store(1, std::memory_order_release);
  r.done.notify_one();
}

void WaitForRangeScanned(const TextRange& r) {
  while (r.done.load(std::memory_order_acquire) == 0) r.done.wait(0);
}

}  // namespace orvcat
