#include "scan/text_range.h"

#include <algorithm>
#include <cstring>

namespace orvcat {

namespace {

// Counts the line feeds of block[counted, upto). The chunks are counted from their LF masks
// as the scan classifies them (the quiet ones by SkipQuietChunks); only the few bytes a kept
// read reaches past its chunk are counted one by one.
template <typename Policy>
void CountLinesTo(TextRange<Policy>& r, size_t upto) {
  if (!Policy::kCountsLines || upto <= r.counted) return;
  if (r.chunkAt != kNoChunk && r.counted >= r.chunkAt && upto - r.chunkAt <= kChunk) {
    const uint64_t between = LowBits(upto - r.chunkAt) & ~LowBits(r.counted - r.chunkAt);
    r.lineNumber += __builtin_popcountll(r.chunkLf & between);
  } else {
    r.lineNumber += std::count(r.block + r.counted, r.block + upto, '\n');
  }
  r.counted = upto;
}

// The text ends at block[at], a 0x1A; a failed read behind it is never met.
template <typename Policy>
void EndTextAt(TextRange<Policy>& r, size_t at) {
  r.end = at;
  r.textEnds = r.closed = true;
  r.failed = r.atCut = false;
}

// Ends the text at the first 0x1A in block[from, from + n), if there is one.
template <typename Policy>
void ClipAtEndOfText(TextRange<Policy>& r, size_t from, size_t n) {
  n = std::min(n, r.end - from);
  if (const void* stop = std::memchr(r.block + from, kEndOfText, n)) {
    EndTextAt(r, static_cast<size_t>(static_cast<const char*>(stop) - r.block));
  }
}

// Appends one read of the source behind block[end], up to the range's end; false when none
// came.
template <typename Policy>
bool ReadMore(TextRange<Policy>& r, TextSource& source) {
  if (r.closed) return false;
  const size_t from = r.end;
  const auto want = static_cast<size_t>(
      std::min<int64_t>(static_cast<int64_t>(kBlockCapacity - from), r.endAt - r.readAt));
  const long got = want == 0 ? 0 : source.ReadAt(r.block + from, want, r.readAt);
  if (got <= 0) {
    r.atCut = want == 0;
    r.failed = got < 0;
    r.textEnds = got == 0 && !r.atCut;
    r.closed = true;
    return false;
  }
  r.end += static_cast<size_t>(got);
  r.readAt += got;
  if (r.readAt == r.endAt) r.closed = r.atCut = true;
  return true;
}

// Moves the read that begins at block[at] to the front of block and reads on until it holds
// every byte the read can need, or the range has no more.
template <typename Policy>
void GatherRead(TextRange<Policy>& r, TextSource& source, size_t at) {
  CountLinesTo(r, at);
  std::memmove(r.block, r.block + at, r.end - at);
  r.blockBase += static_cast<int64_t>(at);
  r.end -= at;
  r.begin = r.counted = 0;
  r.chunkAt = kNoChunk;
  while (r.end <= kReadBytesMax && ReadMore(r, source)) {
  }
}

// Keeps the marker read that begins at raw offset r.blockBase + at, whose bytes from there,
// avail of them, are at raw; text_ends: no byte follows them. False: the read needs a byte the
// source failed to give.
template <typename Policy>
bool KeepRead(TextRange<Policy>& r, size_t at, const char* raw, size_t avail, bool text_ends) {
  CountLinesTo(r, at);
  MarkerRead& f = r.found[r.count];
  TextModeRead read;
  if (!TakeTextModeRead(raw, avail, text_ends, f.text, &read)) return false;
  f.start = r.blockBase + static_cast<int64_t>(at);
  f.position = f.start + static_cast<int64_t>(read.taken);
  f.line = Policy::kCountsLines ? r.lineNumber + 1 : 0;
  f.length = read.length;
  ++r.count;
  if (r.lineStart == kLineStartUnknown) {
    // It may not begin a read at all: the reads that begin inside it are looked at too.
    ++r.tentative;
    r.begin = at + 1;
    return true;
  }
  // The next read starts right after this one, at a line start or 80 bytes into the line.
  r.begin = std::min(at + read.taken, r.end);
  r.lineStart = f.position;
  return true;
}

// Where the line start is not known, keeps a read that failed as one of length 0: the text
// fails there only if it begins a read. False: the line start is known, and the range fails.
template <typename Policy>
bool KeepFailedRead(TextRange<Policy>& r, size_t at) {
  if (r.lineStart != kLineStartUnknown) return false;
  MarkerRead& f = r.found[r.count++];
  f.start = f.position = r.blockBase + static_cast<int64_t>(at);
  f.line = 0;
  f.length = 0;
  f.text[0] = '\0';
  ++r.tentative;
  r.begin = at + 1;
  return true;
}

// Keeps the marker read at block[at] from the bytes the block holds.
template <typename Policy>
bool KeepBlockRead(TextRange<Policy>& r, size_t at) {
  // The scan has not looked this far ahead yet.
  ClipAtEndOfText(r, at, kReadBytesMax);
  return KeepRead(r, at, r.block + at, r.end - at, r.textEnds);
}

enum class Bar { kPassOver, kKept, kRescan, kFull, kFailed };

// Decides a read that begins with the '|' at block[at] and runs on past the range's end: its
// bytes are read apart from the block, which ends at the cut. A 0x1A among them ends the read;
// the range after this one meets it and ends the text there.
template <typename Policy>
Bar TryReadPastEnd(TextRange<Policy>& r, TextSource& source, size_t at) {
  char raw[kReadBytesMax];
  const int64_t from = r.blockBase + static_cast<int64_t>(at);
  size_t have = 0;
  bool ends = false;
  for (;;) {
    if (const void* stop = std::memchr(raw, kEndOfText, have)) {
      have = static_cast<size_t>(static_cast<const char*>(stop) - raw);
      ends = true;
    }
    if (have >= 2 ? !IsKindLetter(raw[1]) : ends) return Bar::kPassOver;
    // Reads on only while the read needs more: a byte past it may fail where reading in
    // order would not.
    if (have >= 2 && KeepRead(r, at, raw, have, ends)) return Bar::kKept;
    const long got =
        source.ReadAt(raw + have, kReadBytesMax - have, from + static_cast<int64_t>(have));
    if (got < 0) return KeepFailedRead(r, at) ? Bar::kKept : Bar::kFailed;
    ends = got == 0;
    have += static_cast<size_t>(got);
  }
}

// Decides the read that begins with the '|' at block[at]: a marker read when a kind letter
// follows. kRescan: the bytes moved to bring in what the read needs; the scan goes on from the
// '|', now at begin.
template <typename Policy>
Bar TryBar(TextRange<Policy>& r, TextSource& source, size_t at) {
  if (r.end - at <= kReadBytesMax && !r.closed) {
    if (r.lineStart != kLineStartUnknown) r.lineStart = r.blockBase + static_cast<int64_t>(at);
    GatherRead(r, source, at);
    return Bar::kRescan;
  }
  const bool past_end = r.atCut && r.end - at <= kReadBytesMax;
  if (at + 1 < r.end ? !IsKindLetter(r.block[at + 1]) : !past_end) return Bar::kPassOver;
  if (r.count == kRangeFindingsMax) {
    // Paused on this read: it is looked at again when the scan goes on.
    r.begin = at;
    if (r.lineStart != kLineStartUnknown) r.lineStart = r.blockBase + static_cast<int64_t>(at);
    return Bar::kFull;
  }
  if (past_end) return TryReadPastEnd(r, source, at);
  if (KeepBlockRead(r, at)) return Bar::kKept;
  // Before the first LF the read may not begin at all: the range fails where its block ends.
  return r.lineStart == kLineStartUnknown ? Bar::kPassOver : Bar::kFailed;
}

// Every byte of block has been scanned; the next read replaces them. False: the range is
// finished.
template <typename Policy>
bool NextBlock(TextRange<Policy>& r, TextSource& source) {
  CountLinesTo(r, r.end);
  r.blockBase += static_cast<int64_t>(r.end);
  r.begin = r.end = r.counted = 0;
  r.chunkAt = kNoChunk;
  if (ReadMore(r, source)) return true;
  r.finished = true;
  return false;
}

}  // namespace

template <typename Policy>
void StartRange(TextRange<Policy>& r, int64_t from, int64_t end_at, ChunkPass pass,
                bool from_read) {
  r.endAt = end_at;
  r.pass = pass;
  r.finished = r.textEnds = r.failed = r.closed = r.atCut = false;
  r.count = r.taken = r.tentative = 0;
  MarkRangePending(r);
  r.blockBase = r.readAt = from;
  r.lineStart = from == 0 || from_read ? from : kLineStartUnknown;
  r.lineNumber = 0;
  r.begin = r.end = r.counted = 0;
  r.chunkAt = kNoChunk;
  r.chunkLf = 0;
}

template <typename Policy>
void ResolveRangeStart(TextRange<Policy>& r, int64_t first_read) {
  // The reads kept before the first LF all lie on the line open where the range begins, in
  // text order: each begins a read when it lies where the reads before it lead.
  int64_t next = first_read;
  int kept = 0;
  for (int i = 0; i < r.tentative; ++i) {
    const MarkerRead& f = r.found[i];
    if (f.start < next || ReadStartAtOrAfter(next, f.start) != f.start) continue;
    if (f.length == 0) {
      // A read that failed: the text fails there, and nothing after it is read.
      r.count = r.tentative = kept;
      r.failed = r.finished = true;
      r.textEnds = false;
      return;
    }
    next = f.position;
    r.found[kept++] = f;
  }
  std::copy(r.found + r.tentative, r.found + r.count, r.found + kept);
  r.count = kept + (r.count - r.tentative);
  r.tentative = 0;
  if (r.lineStart == kLineStartUnknown) r.lineStart = next;
}

template <typename Policy>
void ScanRange(TextRange<Policy>& r, TextSource& source, const std::atomic<bool>* stop,
               ScanPause pause) {
  if (r.taken == r.count) r.count = r.taken = 0;
  int64_t* line_feeds = Policy::kCountsLines ? &r.lineNumber : nullptr;
  for (;;) {
    // The chunk just decided, or the rest of a read kept.
    CountLinesTo(r, r.begin);
    if (r.begin == r.end) {
      if ((pause == ScanPause::kAfterEachFind && r.count > 0) || r.closed) {
        r.finished = r.closed;
        if (r.finished) CountLinesTo(r, r.end);
        return;
      }
      if (stop != nullptr && stop->load(std::memory_order_relaxed)) return;
      if (!NextBlock(r, source)) return;
    }
    const size_t at =
        SkipQuietChunks(r.block, r.end, r.blockBase, r.begin, r.lineStart, r.pass, line_feeds);
    if (line_feeds != nullptr) r.counted = at;
    size_t n = std::min(kChunk, r.end - at);
    ChunkMasks m =
        r.end - at > kChunk ? ClassifyChunk(r.block + at) : ClassifyBytes(r.block + at, n);
    if (m.end != 0) {
      n = static_cast<size_t>(LowestBit(m.end));
      EndTextAt(r, at + n);
      m.markers &= LowBits(n);
      m.lf &= LowBits(n);
    }
    if (r.lineStart == kLineStartUnknown && m.lf != 0) {
      // The first LF tells where the reads after it begin; the reads kept before it may not
      // begin at all, so the chunk ends there.
      n = static_cast<size_t>(LowestBit(m.lf)) + 1;
      m.markers &= LowBits(n);
      m.lf &= LowBits(n);
    }
    r.chunkAt = at;
    r.chunkLf = m.lf;
    r.begin = at + n;
    // The line start moves past this chunk only once its reads are decided: TryBar keeps a
    // read as one that may not begin a read while the line start is not known.
    int64_t line_after = r.lineStart;
    Bar bar = Bar::kPassOver;
    for (uint64_t starts =
             ReadStartMarkers(m, r.blockBase + static_cast<int64_t>(at), n, line_after);
         starts != 0 && bar == Bar::kPassOver; starts &= starts - 1) {
      bar = TryBar(r, source, at + static_cast<size_t>(LowestBit(starts)));
    }
    if (bar == Bar::kPassOver) r.lineStart = line_after;
    if (bar == Bar::kFull) return;
    if (bar == Bar::kFailed) {
      r.failed = r.finished = true;
      return;
    }
  }
}

template void StartRange(TextRange<CatalogReads>&, int64_t, int64_t, ChunkPass, bool);
template void StartRange(TextRange<CountedReads>&, int64_t, int64_t, ChunkPass, bool);
template void ResolveRangeStart(TextRange<CatalogReads>&, int64_t);
template void ResolveRangeStart(TextRange<CountedReads>&, int64_t);
template void ScanRange(TextRange<CatalogReads>&, TextSource&, const std::atomic<bool>*, ScanPause);
template void ScanRange(TextRange<CountedReads>&, TextSource&, const std::atomic<bool>*, ScanPause);

}  // namespace orvcat
