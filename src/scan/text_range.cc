#include "scan/text_range.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <new>
#include <type_traits>

#include "scan/open_masks.h"

namespace orvcat {

namespace {

// The raw bytes a kept read needs from its start: the read, and for lint's policy the two bytes
// after it, which tell whether its line goes on.
template <typename Policy>
constexpr size_t kLookAhead = Policy::kLintReads ? kReadBytesMax + 2 : kReadBytesMax;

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

// Lint's policy: where the line that holds block[at] begins, at or after the chunk last
// classified (or before it, on the line open where it begins).
template <typename Policy>
int64_t LineBeginOf(const TextRange<Policy>& r, size_t at) {
  if (r.chunkAt == kNoChunk || at <= r.chunkAt) return r.lineBegin;
  const uint64_t before = r.chunkLf & LowBits(at - r.chunkAt);
  if (before == 0) return r.lineBegin;
  return r.blockBase + static_cast<int64_t>(r.chunkAt) + HighestBit(before) + 1;
}

// The text ends at block[at], a 0x1A; a failed read behind it is never met.
template <typename Policy>
void EndTextAt(TextRange<Policy>& r, size_t at) {
  r.end = at;
  r.textEnds = r.closed = r.endByte = true;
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
    if (got < 0) r.error = errno;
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
  if constexpr (Policy::kLintReads) r.lineBegin = LineBeginOf(r, at);
  std::memmove(r.block, r.block + at, r.end - at);
  r.blockBase += static_cast<int64_t>(at);
  r.end -= at;
  r.begin = r.counted = 0;
  r.chunkAt = kNoChunk;
  while (r.end <= kLookAhead<Policy> && ReadMore(r, source)) {
  }
}

// Fills f with the read that begins at raw offset start, on line, whose bytes from there,
// avail of them, are at raw; text_ends: no byte follows them; line_begin: where its line
// begins (lint's policy), kLineStartUnknown when not known yet. False: the read needs a byte
// past avail.
template <typename Kept>
bool FillRead(Kept& f, int64_t start, const char* raw, size_t avail, bool text_ends, int64_t line,
              int64_t line_begin) {
  TextModeRead read;
  if (!TakeTextModeRead(raw, avail, text_ends, f.text, &read)) return false;
  f.start = start;
  f.position = start + static_cast<int64_t>(read.taken);
  f.line = line;
  f.length = read.length;
  if constexpr (std::is_same_v<Kept, TextRead>) {
    f.column = start - line_begin + 1;
    f.lineStart = start == line_begin;
    const char* next = raw + read.taken;
    const size_t rest = avail - read.taken;
    f.after = rest > 0 ? next[0] : '\0';
    f.lineGoesOn = f.text[read.length - 1] != '\n' && rest > 0 && next[0] != '\n' &&
                   !(next[0] == '\r' && rest >= 2 && next[1] == '\n');
    f.crInside = std::memchr(raw, '\r', read.taken) != nullptr;
  }
  return true;
}

// Keeps the read that begins at raw offset r.blockBase + at, whose bytes from there, avail of
// them, are at raw; text_ends: no byte follows them. A range with a filter keeps only what it
// passes, once its line start is known. False: the read needs a byte the source failed to
// give.
template <typename Policy>
bool KeepRead(TextRange<Policy>& r, size_t at, const char* raw, size_t avail, bool text_ends) {
  CountLinesTo(r, at);
  auto& f = r.found[r.count];
  const int64_t line_begin = Policy::kLintReads ? LineBeginOf(r, at) : 0;
  if (!FillRead(f, r.blockBase + static_cast<int64_t>(at), raw, avail, text_ends,
                Policy::kCountsLines ? r.lineNumber + 1 : 0, line_begin)) {
    return false;
  }
  if (r.lineStart == kLineStartUnknown) {
    // It may not begin a read at all: the reads that begin inside it are looked at too.
    ++r.count;
    ++r.tentative;
    r.begin = at + 1;
    return true;
  }
  if constexpr (Policy::kLintReads) {
    if (r.keep == nullptr || r.keep(f, r.keepContext)) ++r.count;
    r.lineBegin = f.text[f.length - 1] == '\n' ? f.position : line_begin;
  } else {
    ++r.count;
  }
  // The next read starts right after this one, at a line start or 80 bytes into the line.
  const size_t after = at + static_cast<size_t>(f.position - f.start);
  r.begin = std::min(after, r.end);
  r.lineStart = f.position;
  if constexpr (Policy::kLintReads) {
    // A read holds one LF at most, as its last byte: lint's many reads need no count of theirs.
    if (f.text[f.length - 1] == '\n' && after <= r.end) ++r.lineNumber;
    r.counted = r.begin;
  }
  return true;
}

// Where the line start is not known, keeps a read that failed as one of length 0: the text
// fails there only if it begins a read. False: the line start is known, and the range fails.
template <typename Policy>
bool KeepFailedRead(TextRange<Policy>& r, size_t at) {
  if (r.lineStart != kLineStartUnknown) return false;
  auto& f = r.found[r.count++];
  f.start = f.position = r.blockBase + static_cast<int64_t>(at);
  f.line = 0;
  f.length = 0;
  f.text[0] = '\0';
  ++r.tentative;
  r.begin = at + 1;
  return true;
}

// Keeps the read at block[at] from the bytes the block holds.
template <typename Policy>
bool KeepBlockRead(TextRange<Policy>& r, size_t at) {
  // The scan has not looked this far ahead yet.
  ClipAtEndOfText(r, at, kLookAhead<Policy>);
  return KeepRead(r, at, r.block + at, r.end - at, r.textEnds);
}

enum class Bar { kPassOver, kKept, kRescan, kFull, kFailed };

// Decides a read that begins at block[at] and runs on past the range's end: its bytes are read
// apart from the block, which ends at the cut. A 0x1A among them ends the read; the range after
// this one meets it and ends the text there. decided: lint looks at the read whatever follows
// its first byte.
template <typename Policy>
Bar TryReadPastEnd(TextRange<Policy>& r, TextSource& source, size_t at, bool decided) {
  decided = Policy::kLintReads && decided;
  char raw[kLookAhead<Policy>];
  const int64_t from = r.blockBase + static_cast<int64_t>(at);
  size_t have = 0;
  bool ends = false;
  for (;;) {
    if (const void* stop = std::memchr(raw, kEndOfText, have)) {
      have = static_cast<size_t>(static_cast<const char*>(stop) - raw);
      ends = true;
    }
    if (have >= 2 ? !decided && !IsKindLetter(raw[1]) : ends) return Bar::kPassOver;
    // Reads on only while the read needs more: a byte past it may fail where reading in
    // order would not. Lint's policy needs what follows the read too.
    const bool enough = !Policy::kLintReads || have == sizeof raw || ends;
    if (have >= 2 && enough && KeepRead(r, at, raw, have, ends)) return Bar::kKept;
    const long got =
        source.ReadAt(raw + have, sizeof raw - have, from + static_cast<int64_t>(have));
    if (got < 0) {
      r.error = errno;
      return KeepFailedRead(r, at) ? Bar::kKept : Bar::kFailed;
    }
    ends = got == 0;
    have += static_cast<size_t>(got);
  }
}

// Makes room in found of a range whose reads are filtered: its reads go to a block of their own,
// which the taker takes first. False: none is to be had, and the range pauses.
template <typename Policy>
bool SpillFound(TextRange<Policy>& r) {
  if constexpr (Policy::kLintReads) {
    if (r.keep == nullptr || r.tentative > 0 || r.taken > 0 ||
        r.spilled.size() == kSpillBlocksMax) {
      return false;
    }
    auto* block = new (std::nothrow) typename Policy::Kept[kFoundMax<Policy>];
    if (block == nullptr) return false;
    std::copy(r.found, r.found + r.count, block);
    r.spilled.emplace_back(block);
    r.count = 0;
    return true;
  }
  return false;
}

// Decides the read that begins with the '|' at block[at]: a marker read when a kind letter
// follows, or, decided, a read lint looks at. kRescan: the bytes moved to bring in what the
// read needs; the scan goes on from the read, now at begin.
template <typename Policy>
Bar TryBar(TextRange<Policy>& r, TextSource& source, size_t at, bool decided = false) {
  decided = Policy::kLintReads && decided;
  if (r.end - at <= kLookAhead<Policy> && !r.closed) {
    if (r.lineStart != kLineStartUnknown) r.lineStart = r.blockBase + static_cast<int64_t>(at);
    GatherRead(r, source, at);
    return Bar::kRescan;
  }
  const bool past_end = r.atCut && r.end - at <= kLookAhead<Policy>;
  if (at + 1 < r.end ? !decided && !IsKindLetter(r.block[at + 1]) : !past_end) {
    return Bar::kPassOver;
  }
  if (r.count == kFoundMax<Policy> && !SpillFound(r)) {
    // Paused on this read: it is looked at again when the scan goes on.
    if constexpr (Policy::kLintReads) r.lineBegin = LineBeginOf(r, at);
    r.begin = at;
    if (r.lineStart != kLineStartUnknown) r.lineStart = r.blockBase + static_cast<int64_t>(at);
    return Bar::kFull;
  }
  if (past_end) return TryReadPastEnd(r, source, at, decided);
  if (KeepBlockRead(r, at)) return Bar::kKept;
  // Before the first LF the read may not begin at all: the range fails where its block ends.
  return r.lineStart == kLineStartUnknown ? Bar::kPassOver : Bar::kFailed;
}

// Whether a line that begins at p may begin a read lint looks at: a '|' before a letter or a
// second '|', at its start or behind lead bytes. True where the bytes up to end cannot tell.
bool LineMayMatter(const char* p, const char* end) {
  while (p < end && IsLeadByte(*p)) ++p;
  if (p + 1 >= end) return true;
  const char lower = static_cast<char>(p[1] | 0x20);
  return *p == kMarkerBar && ((lower >= 'a' && lower <= 'z') || p[1] == kMarkerBar);
}

// Before the line start is known, keeps the CR at block[at] that may hide a marker as a read of
// length -1: which read holds it is known only once the range's start is resolved.
template <typename Policy>
Bar KeepHidingCr(TextRange<Policy>& r, size_t at) {
  if (r.count == kFoundMax<Policy>) {
    r.begin = at;
    return Bar::kFull;
  }
  auto& f = r.found[r.count++];
  f.start = f.position = r.blockBase + static_cast<int64_t>(at);
  f.line = 1;
  f.length = -1;
  f.text[0] = '\0';
  ++r.tentative;
  r.begin = at + 1;
  return Bar::kKept;
}

// Lint's policy: decides, in text order, the reads of the chunk of n bytes at block[at] that
// lint looks at: the marker bars at read starts (starts), the line starts of opens that may
// matter, and the reads that hold a CR of cr_bars that may hide a marker.
template <typename Policy>
Bar DecideLintChunk(TextRange<Policy>& r, TextSource& source, size_t at, uint64_t starts,
                    uint64_t opens, uint64_t cr_bars) {
  const char* end = r.block + r.end;
  if (!r.hidingCrs) cr_bars = 0;
  uint64_t decided = 0;
  for (; opens != 0; opens &= opens - 1) {
    const int b = LowestBit(opens);
    if (LineMayMatter(r.block + at + b, end)) decided |= uint64_t{1} << b;
  }
  uint64_t hiding = 0;  // CRs before the line start is known
  size_t early = kNoChunk;
  for (; cr_bars != 0; cr_bars &= cr_bars - 1) {
    const int b = LowestBit(cr_bars);
    const size_t p = at + static_cast<size_t>(b);
    if (!LineMayMatter(r.block + p + 1, end)) continue;
    if (r.lineStart == kLineStartUnknown) {
      hiding |= uint64_t{1} << b;
      continue;
    }
    // The read that holds the CR: on its line, reads begin every 80 bytes.
    const int64_t begin = std::max(LineBeginOf(r, p), r.lineStart);
    const int64_t raw = r.blockBase + static_cast<int64_t>(p);
    const int64_t holder = begin + (raw - begin) / kReadLength * kReadLength;
    const int64_t chunk = r.blockBase + static_cast<int64_t>(at);
    if (holder < chunk) {
      early = static_cast<size_t>(holder - r.blockBase);
    } else {
      decided |= uint64_t{1} << (holder - chunk);
    }
  }
  if (early != kNoChunk) {
    if (const Bar bar = TryBar(r, source, early, true); bar != Bar::kPassOver) return bar;
  }
  for (uint64_t all = starts | decided | hiding; all != 0; all &= all - 1) {
    const int b = LowestBit(all);
    const uint64_t bit = uint64_t{1} << b;
    const size_t q = at + static_cast<size_t>(b);
    const Bar bar =
        (hiding & bit) != 0 ? KeepHidingCr(r, q) : TryBar(r, source, q, (decided & bit) != 0);
    if (bar != Bar::kPassOver) return bar;
  }
  return Bar::kPassOver;
}

// Every byte of block has been scanned; the next read replaces them. False: the range is
// finished. Lint's policy keeps the last 80 bytes in front: a read that holds a CR of the next
// block may begin among them.
template <typename Policy>
bool NextBlock(TextRange<Policy>& r, TextSource& source) {
  CountLinesTo(r, r.end);
  const size_t kept = Policy::kLintReads ? std::min<size_t>(r.end, kReadLength) : 0;
  if (kept > 0) std::memmove(r.block, r.block + r.end - kept, kept);
  r.blockBase += static_cast<int64_t>(r.end - kept);
  r.begin = r.end = r.counted = kept;
  r.chunkAt = kNoChunk;
  if (ReadMore(r, source)) return true;
  r.finished = true;
  return false;
}

// Lint's policy: a range that begins right after a LF knows its line start at once.
template <typename Policy>
void PeekLineStart(TextRange<Policy>& r, TextSource& source) {
  char before = '\0';
  if (r.blockBase > 0 && source.ReadAt(&before, 1, r.blockBase - 1) == 1 && before == '\n') {
    r.lineStart = r.lineBegin = r.blockBase;
  }
}

// Reads up to n raw bytes of source from from into raw, ended early by the text's end or a
// 0x1A (then *ends); the count, or -1 when the source failed.
long ReadApart(TextSource& source, int64_t from, char* raw, size_t n, bool* ends) {
  size_t have = 0;
  *ends = false;
  while (have < n) {
    const long got = source.ReadAt(raw + have, n - have, from + static_cast<int64_t>(have));
    if (got < 0) return -1;
    if (got == 0) {
      *ends = true;
      break;
    }
    have += static_cast<size_t>(got);
  }
  if (const void* stop = std::memchr(raw, kEndOfText, have)) {
    have = static_cast<size_t>(static_cast<const char*>(stop) - raw);
    *ends = true;
  }
  return static_cast<long>(have);
}

}  // namespace

template <typename Policy>
void StartRange(TextRange<Policy>& r, int64_t from, int64_t end_at, ChunkPass pass, bool from_read,
                ReadFilter keep, void* keep_context) {
  r.endAt = end_at;
  r.pass = pass;
  r.finished = r.textEnds = r.failed = r.closed = r.atCut = r.endByte = false;
  r.error = 0;
  r.count = r.taken = r.tentative = 0;
  MarkRangePending(r);
  r.blockBase = r.readAt = from;
  r.lineStart = from == 0 || from_read ? from : kLineStartUnknown;
  r.lineNumber = 0;
  r.begin = r.end = r.counted = 0;
  r.chunkAt = kNoChunk;
  r.chunkLf = 0;
  r.lineBegin = from == 0 ? 0 : kLineStartUnknown;
  if constexpr (Policy::kLintReads) {
    r.hidingCrs = true;
    r.keep = keep;
    r.keepContext = keep_context;
    r.spilled.clear();
    r.spillTaken = 0;
  }
}

template <typename Policy>
void ResolveRangeStart(TextRange<Policy>& r, int64_t first_read, int64_t line_begin,
                       TextSource* source) {
  // The reads kept before the first LF all lie on the line open where the range begins, in
  // text order: each begins a read when it lies where the reads before it lead.
  int64_t next = first_read;
  int kept = 0;
  for (int i = 0; i < r.tentative; ++i) {
    auto f = r.found[i];
    bool failed = false;
    if constexpr (Policy::kLintReads) {
      if (f.length < 0) {
        // A CR that may hide a marker: the read that holds it, read again here.
        if (f.start < next) continue;
        const int64_t holder = next + (f.start - next) / kReadLength * kReadLength;
        char raw[kLookAhead<Policy>];
        bool ends = false;
        const long have = ReadApart(*source, holder, raw, sizeof raw, &ends);
        failed =
            have < 0 || !FillRead(f, holder, raw, static_cast<size_t>(have), ends, 1, line_begin);
        if (have < 0) r.error = errno;
      }
    } else {
      (void)line_begin;
      (void)source;
    }
    if (!failed) {
      if (f.start < next || ReadStartAtOrAfter(next, f.start) != f.start) continue;
      failed = f.length == 0;
    }
    if (failed) {
      // A read that failed: the text fails there, and nothing after it is read.
      r.count = r.tentative = kept;
      r.failed = r.finished = true;
      r.textEnds = false;
      return;
    }
    if constexpr (Policy::kLintReads) {
      f.column = f.start - line_begin + 1;
      f.lineStart = f.start == line_begin;
    }
    next = f.position;
    r.found[kept++] = f;
  }
  std::copy(r.found + r.tentative, r.found + r.count, r.found + kept);
  r.count = kept + (r.count - r.tentative);
  r.tentative = 0;
  if (r.lineStart == kLineStartUnknown) r.lineStart = next;
  if constexpr (Policy::kLintReads) {
    if (r.lineBegin == kLineStartUnknown) r.lineBegin = line_begin;
  }
}

template <typename Policy>
void ScanRange(TextRange<Policy>& r, TextSource& source, const std::atomic<bool>* stop,
               ScanPause pause) {
  if constexpr (Policy::kLintReads) {
    if (r.spillTaken == r.spilled.size() * kFoundMax<Policy> && r.taken == r.count) {
      r.spilled.clear();
      r.spillTaken = 0;
    }
    if (r.lineStart == kLineStartUnknown && r.end == 0 && r.readAt == r.blockBase) {
      PeekLineStart(r, source);
    }
  }
  if (r.taken == r.count) r.count = r.taken = 0;
  int64_t* line_feeds = Policy::kCountsLines ? &r.lineNumber : nullptr;
  int64_t* line_begin = nullptr;
  if constexpr (Policy::kLintReads) line_begin = &r.lineBegin;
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
    const size_t at = SkipQuietChunks(r.block, r.end, r.blockBase, r.begin, r.lineStart, r.pass,
                                      line_feeds, line_begin);
    if (line_feeds != nullptr) r.counted = at;
    size_t n = std::min(kChunk, r.end - at);
    const bool whole = r.end - at > kChunk;
    ChunkMasks m = whole ? ClassifyChunk(r.block + at) : ClassifyBytes(r.block + at, n);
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
    const uint64_t starts =
        ReadStartMarkers(m, r.blockBase + static_cast<int64_t>(at), n, line_after);
    Bar bar = Bar::kPassOver;
    if constexpr (Policy::kLintReads) {
      uint64_t opens;
      uint64_t cr_bars;
      const uint64_t carry = r.lineBegin == r.blockBase + static_cast<int64_t>(at);
      if (whole) {
        uint64_t lf;
        OpenMasks(r.block + at, carry, &lf, &opens, &cr_bars);
      } else {
        OpenBytes(r.block + at, r.end - at, carry, &opens, &cr_bars);
      }
      bar = DecideLintChunk(r, source, at, starts, opens & LowBits(n), cr_bars & LowBits(n));
      if (bar == Bar::kPassOver && m.lf != 0) {
        r.lineBegin = r.blockBase + static_cast<int64_t>(at) + HighestBit(m.lf) + 1;
      }
    } else {
      for (uint64_t s = starts; s != 0 && bar == Bar::kPassOver; s &= s - 1) {
        bar = TryBar(r, source, at + static_cast<size_t>(LowestBit(s)));
      }
    }
    if (bar == Bar::kPassOver) r.lineStart = line_after;
    if (bar == Bar::kFull) return;
    if (bar == Bar::kFailed) {
      r.failed = r.finished = true;
      return;
    }
  }
}

template void StartRange(TextRange<CatalogReads>&, int64_t, int64_t, ChunkPass, bool, ReadFilter,
                         void*);
template void StartRange(TextRange<CountedReads>&, int64_t, int64_t, ChunkPass, bool, ReadFilter,
                         void*);
template void StartRange(TextRange<LintReads>&, int64_t, int64_t, ChunkPass, bool, ReadFilter,
                         void*);
template void ResolveRangeStart(TextRange<CatalogReads>&, int64_t, int64_t, TextSource*);
template void ResolveRangeStart(TextRange<CountedReads>&, int64_t, int64_t, TextSource*);
template void ResolveRangeStart(TextRange<LintReads>&, int64_t, int64_t, TextSource*);
template void ScanRange(TextRange<CatalogReads>&, TextSource&, const std::atomic<bool>*, ScanPause);
template void ScanRange(TextRange<CountedReads>&, TextSource&, const std::atomic<bool>*, ScanPause);
template void ScanRange(TextRange<LintReads>&, TextSource&, const std::atomic<bool>*, ScanPause);

}  // namespace orvcat
