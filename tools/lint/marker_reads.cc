#include "lint/marker_reads.h"

#include <algorithm>
#include <bit>
#include <cerrno>
#include <cstring>

#include "scan/chunk_classifier.h"

namespace orvcat::lint {
namespace {

constexpr size_t kNoLf = KnownByte::kNone;
// Bytes a read may look at: 80 characters, and the CR LF that may follow them, which tells
// whether the line goes on.
constexpr size_t kReadNeeds = kReadBytesMax + 1;
// Read into the buffer at an address that agrees with the file's offset within this: a copy
// into a buffer off the cache line of its source is slower (see TextRange's block).
constexpr size_t kCopyAlignment = 64;

// The first index at or after at that holds c, or kNoLf when none is known; known keeps
// what the search found.
size_t FindKnown(const MarkerReads& r, KnownByte& known, char c) {
  if (known.at != kNoLf && known.at >= r.at) return known.at;
  const size_t from = known.from > r.at ? known.from : r.at;
  if (known.at == kNoLf && from >= r.end) return kNoLf;
  const void* found = std::memchr(r.buffer + from, c, r.end - from);
  if (found == nullptr) {
    known.at = kNoLf;
    known.from = r.end;
    return kNoLf;
  }
  known.at = static_cast<size_t>(static_cast<const char*>(found) - r.buffer);
  return known.at;
}

// Whether a read in the middle of a line that begins at buffer[p] may be a marker line: '|'
// and a kind letter. True when the bytes known cannot tell.
bool MidReadMayMatter(const MarkerReads& r, size_t p) {
  return r.buffer[p] == '|' && (p + 1 >= r.end || IsKindLetter(r.buffer[p + 1]));
}

bool IsLetter(char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

// Whether a short line beginning at buffer[p] may hold a marker line or one that looks like
// it: '|' and a letter or a second '|', at its start or behind blanks, tabs and other bytes
// a reader does not see. True when the bytes known cannot tell.
bool LineMayMatter(const MarkerReads& r, size_t p) {
  while (p < r.end && IsLeadByte(r.buffer[p])) ++p;
  if (p + 1 >= r.end) return true;
  return r.buffer[p] == '|' && (IsLetter(r.buffer[p + 1]) || r.buffer[p + 1] == '|');
}

// Whether the CR at buffer[p] may hide a marker or one that looks like it: behind blanks,
// tabs or other bytes a reader does not see, a '|' before a letter or a second '|'. True when
// the bytes known cannot tell.
bool HidesMarker(const MarkerReads& r, size_t p) {
  size_t bar = p + 1;
  while (bar < r.end && IsLeadByte(r.buffer[bar])) ++bar;
  if (bar + 1 >= r.end) return true;
  if (r.buffer[bar] != '|') return false;
  return IsLetter(r.buffer[bar + 1]) || r.buffer[bar + 1] == '|';
}

// Whether a CR in buffer[at..to) hides a marker whose '|' lies in that range too. The first
// CR is found once for the buffer, as most texts have none or one a line.
inline bool HidesMarkerIn(MarkerReads& r, size_t to) {
  if (!r.findLoneCrs) return false;
  const size_t first = FindKnown(r, r.cr, '\r');
  if (first == kNoLf || first >= to) return false;
  const char* p = r.buffer + first;
  const char* end = r.buffer + to;
  while (p + 1 < end) {
    const void* cr = std::memchr(p, '\r', static_cast<size_t>(end - 1 - p));
    if (cr == nullptr) return false;
    const auto at = static_cast<size_t>(static_cast<const char*>(cr) - r.buffer);
    if (HidesMarker(r, at)) return true;
    p = static_cast<const char*>(cr) + 1;
  }
  return false;
}

// Moves what known says along with the bytes of the buffer, which move shift bytes down.
void ShiftKnown(KnownByte& known, size_t shift) {
  known.at = (known.at != kNoLf && known.at >= shift) ? known.at - shift : kNoLf;
  known.from = known.from > shift ? known.from - shift : 0;
}

// Keeps the unread bytes and appends what the file holds next, until a read can be taken
// or nothing follows.
void Fill(MarkerReads& r) {
  // Each byte is kept at an address that agrees with its offset in the text within a cache
  // line, so that the kernel copies the file's pages in at full speed: the bytes kept move
  // only once a cache line or more of the buffer lies behind them.
  if (r.at >= kCopyAlignment) {
    const size_t kept = r.end - r.at;
    const size_t lead = static_cast<size_t>((r.base + static_cast<int64_t>(r.at)) %
                                            static_cast<int64_t>(kCopyAlignment));
    const size_t shift = r.at - lead;
    std::memmove(r.buffer + lead, r.buffer + r.at, kept);
    r.base += static_cast<int64_t>(shift);
    // Indexes behind at are stale; nothing before at is looked at again.
    ShiftKnown(r.lf, shift);
    ShiftKnown(r.cr, shift);
    r.end = lead + kept;
    r.at = lead;
  }
  while (!r.ended && r.end - r.at < kReadNeeds) {
    // A range ends at a line start, so its last read ends with its LF and needs nothing after.
    const int64_t left = r.endAt - (r.base + static_cast<int64_t>(r.end));
    if (left <= 0) {
      r.ended = true;
      break;
    }
    const size_t want =
        static_cast<size_t>(std::min<int64_t>(static_cast<int64_t>(sizeof r.buffer - r.end), left));
    const long n = r.file->ReadAt(r.buffer + r.end, want, r.base + static_cast<int64_t>(r.end));
    if (n <= 0) {
      r.failed = n < 0;
      r.error = n < 0 ? errno : 0;
      r.ended = true;
      break;
    }
    char* fresh = r.buffer + r.end;
    r.end += static_cast<size_t>(n);
    if (!r.endAtSub) continue;
    if (const void* sub = std::memchr(fresh, kEndOfText, static_cast<size_t>(n))) {
      r.end = static_cast<size_t>(static_cast<const char*>(sub) - r.buffer);
      r.subAt = r.base + static_cast<int64_t>(r.end);
      r.ended = true;
    }
  }
}

// The first LF at or after at, or kNoLf when none is known.
size_t FindLf(MarkerReads& r) {
  return FindKnown(r, r.lf, '\n');
}

void BeginLine(MarkerReads& r) {
  ++r.line;
  r.lineBegin = r.base + static_cast<int64_t>(r.at);
}

// Steps over a read that cannot matter when the read rule's outcome is plain without taking
// it: true when it did. A read ends at its LF if that is one of its first 80 bytes, and is 80
// characters when no LF is among its first 81 bytes.
bool SkipPlainRead(MarkerReads& r, bool line_start) {
  if (line_start ? LineMayMatter(r, r.at) : MidReadMayMatter(r, r.at)) return false;
  const size_t lf = FindLf(r);
  const size_t known = r.end - r.at;
  if (lf != kNoLf && lf - r.at < static_cast<size_t>(kReadLength)) {
    if (HidesMarkerIn(r, lf)) return false;
    r.at = lf + 1;
    BeginLine(r);
    return true;
  }
  if ((lf == kNoLf && known >= kReadBytesMax) || (lf != kNoLf && lf - r.at >= kReadBytesMax)) {
    if (HidesMarkerIn(r, r.at + kReadLength)) return false;
    r.at += kReadLength;
    return true;
  }
  return false;
}

// Whether the reads of the long line that begins at buffer[begin] that begin in
// buffer[from..to) cannot matter: after its first, a read of the line begins every 80 bytes,
// and only one that MidReadMayMatter passes can be a marker line.
bool LongLinePlain(const MarkerReads& r, size_t begin, size_t from, size_t to) {
  // The read at the line start itself is not among them.
  const size_t first = ReadStartAtOrAfter(begin, std::max(from, begin + 1));
  for (size_t p = first; p < to; p += kReadLength) {
    if (MidReadMayMatter(r, p)) return false;
  }
  return true;
}

// Whether a CR of cr_bars, the CRs before a '|' of the chunk at buffer[i], hides a marker;
// false when lone CRs are not looked for.
bool AnyHiding(const MarkerReads& r, size_t i, uint64_t cr_bars) {
  if (!r.findLoneCrs) return false;
  for (; cr_bars != 0; cr_bars &= cr_bars - 1) {
    if (HidesMarker(r, i + static_cast<size_t>(std::countr_zero(cr_bars)))) return true;
  }
  return false;
}

// From a line start, steps over whole lines, 64 bytes at a time, while each is one read
// (fewer than 80 bytes before its LF) that LineMayMatter passes, or a long line whose reads
// LongLinePlain passes: no such read can matter, and most lines of a text are such. True
// when it stepped.
template <int (*Masks)(const char*, uint64_t, uint64_t*, uint64_t*, uint64_t*)>
bool SkipPlainLinesWith(MarkerReads& r) {
  size_t begin = r.at;  // the start of the line in progress
  size_t i = r.at;
  int64_t lines = 0;
  uint64_t carry = 1;  // byte i begins a line
  // The masks look at the byte after the chunk too.
  while (r.end - i > kChunk) {
    uint64_t lf;
    uint64_t opens;
    uint64_t cr_bars;
    const int lf_count = Masks(r.buffer + i, carry, &lf, &opens, &cr_bars);
    // A chunk where a CR hides a marker is left to the reads from the line it begins in: such
    // chunks are rare, and the pass then costs a test a chunk.
    if (cr_bars != 0 && AnyHiding(r, i, cr_bars)) break;
    const size_t first_lf = lf == 0 ? kChunk : static_cast<size_t>(std::countr_zero(lf));
    if (i + first_lf - begin >= static_cast<size_t>(kReadLength)) {
      // The line in progress is long: it is stepped over chunk by chunk while its reads
      // cannot matter, up to its LF, and the lines after that as any others.
      if (!LongLinePlain(r, begin, i, i + first_lf)) break;
      if (lf == 0) {
        carry = 0;
        i += kChunk;
        continue;
      }
    }
    uint64_t stops = opens;
    while (stops != 0 && !LineMayMatter(r, i + static_cast<size_t>(std::countr_zero(stops)))) {
      stops &= stops - 1;
    }
    if (stops != 0) {
      const int b = std::countr_zero(stops);
      const uint64_t before = b == 0 ? 0 : lf & ((uint64_t{1} << b) - 1);
      lines += std::popcount(before);
      begin = i + static_cast<size_t>(b);
      break;
    }
    lines += lf_count;
    if (lf != 0) begin = i + kChunk - static_cast<size_t>(std::countl_zero(lf));
    carry = lf >> 63;
    i += kChunk;
  }
  if (begin == r.at) return false;
  r.at = begin;
  r.line += lines;
  r.lineBegin = r.base + static_cast<int64_t>(begin);
  return true;
}

bool SkipPlainLinesBase(MarkerReads& r) {
  return SkipPlainLinesWith<OpenMasks>(r);
}

#if defined(__x86_64__)
// Flattened, so that the chunk pass runs as AVX2 code throughout.
__attribute__((target("avx2,popcnt"), flatten)) bool SkipPlainLinesWide(MarkerReads& r) {
  return SkipPlainLinesWith<OpenMasksWide>(r);
}
#endif

bool SkipPlainLines(MarkerReads& r) {
#if defined(__x86_64__)
  // Measured on the 1 GiB texts of bench/compare: the chunk pass takes most of lint's time, and
  // AVX2 halves it where the processor has it.
  static const bool kWide = BestChunkPass() == ChunkPass::kWide;
  if (kWide) return SkipPlainLinesWide(r);
#endif
  return SkipPlainLinesBase(r);
}

// True when characters other than the line end follow the bytes before at on their line.
bool LineGoesOn(const MarkerReads& r) {
  const size_t rest = r.end - r.at;
  if (rest == 0) return false;
  const char c = r.buffer[r.at];
  if (c == '\n') return false;
  return !(c == '\r' && rest >= 2 && r.buffer[r.at + 1] == '\n');
}

}  // namespace

bool CloseReads(FileText& file) {
  const bool unchanged = !file.ChangedSinceOpen();
  file.Close();
  return unchanged;
}

bool CanReadAhead(const MarkerReads& reads) {
  return reads.file->Size() >= 0;
}

void StartReads(MarkerReads& reads, TextSource& file, int64_t offset, int64_t line,
                int64_t line_begin, bool end_at_sub) {
  reads.file = &file;
  reads.endAtSub = end_at_sub;
  reads.findLoneCrs = false;
  const size_t lead = static_cast<size_t>(offset % static_cast<int64_t>(kCopyAlignment));
  reads.base = offset - static_cast<int64_t>(lead);
  reads.at = lead;
  reads.end = lead;
  reads.lf = {kNoLf, 0};
  reads.cr = {kNoLf, 0};
  reads.ended = false;
  reads.failed = false;
  reads.error = 0;
  reads.line = line;
  reads.lineBegin = line_begin;
  reads.subAt = -1;
  reads.endAt = INT64_MAX;
}

ReadStep NextRead(MarkerReads& r, TextRead* read) {
  for (;;) {
    if (r.end - r.at < kReadNeeds && !r.ended) Fill(r);
    if (r.at == r.end) return r.failed ? ReadStep::kReadError : ReadStep::kEnd;
    const int64_t start = r.base + static_cast<int64_t>(r.at);
    const bool line_start = start == r.lineBegin;
    if (line_start && SkipPlainLines(r)) continue;
    if (SkipPlainRead(r, line_start)) continue;
    TextModeRead taken;
    if (!TakeTextModeRead(r.buffer + r.at, r.end - r.at, r.ended && !r.failed, r.delivered,
                          &taken)) {
      return ReadStep::kReadError;  // the read needs bytes the file failed to give
    }
    read->text = r.delivered;
    read->length = taken.length;
    read->start = start;
    read->position = start + static_cast<int64_t>(taken.taken);
    read->line = r.line;
    read->column = start - r.lineBegin + 1;
    read->lineStart = line_start;
    read->crInside = r.findLoneCrs && FindKnown(r, r.cr, '\r') < r.at + taken.taken;
    r.at += taken.taken;
    const bool ends_line = r.delivered[taken.length - 1] == '\n';
    read->lineGoesOn = !ends_line && LineGoesOn(r);
    read->after = r.at < r.end ? r.buffer[r.at] : '\0';
    if (ends_line) BeginLine(r);
    return ReadStep::kRead;
  }
}

int NextHiddenMarker(const TextRead& read, int from) {
  // Most reads that hold a CR hold it only before their LF, which they deliver as a LF.
  const char* end = read.text + read.length;
  for (const char* p = read.text + std::max(from, 1) - 1; p + 1 < end; ++p) {
    p = static_cast<const char*>(std::memchr(p, '\r', static_cast<size_t>(end - 1 - p)));
    if (p == nullptr) return -1;
    if (p[1] != '|') continue;
    const auto j = static_cast<int>(p + 1 - read.text);
    const char next = j + 1 < read.length ? read.text[j + 1] : read.after;
    if (IsKindLetter(next)) return j;
  }
  return -1;
}

int64_t ReadsOffset(const MarkerReads& reads) {
  return reads.base + static_cast<int64_t>(reads.at);
}

int64_t ReadsColumn(const MarkerReads& reads) {
  return ReadsOffset(reads) - reads.lineBegin + 1;
}

int TakeLineStart(const char* bytes, long n, char out[kReadLength + 1]) {
  int length = 0;
  for (long i = 0; i < n && length < kReadLength; ++i) {
    if (bytes[i] == '\r' && i + 1 < n && bytes[i + 1] == '\n') continue;
    out[length++] = bytes[i];
    if (bytes[i] == '\n') break;
  }
  out[length] = '\0';
  return length;
}

TextTail ReadTail(char* buffer, size_t capacity, TextSource& text, int64_t offset) {
  TextTail tail{};
  // The byte after the 0x1A still stands on the 0x1A's line.
  bool at_line_start = false;
  bool after_bar = false;
  for (;;) {
    const long n = text.ReadAt(buffer, capacity, offset);
    if (n <= 0) {
      tail.failed = n < 0;
      tail.error = tail.failed ? errno : 0;
      return tail;
    }
    if (tail.bytesRead == 0) tail.firstLength = TakeLineStart(buffer, n, tail.first);
    offset += n;
    tail.bytesRead += n;
    for (long i = 0; i < n; ++i) {
      const char c = buffer[i];
      if (after_bar && IsKindLetter(c)) ++tail.markerLines;
      after_bar = at_line_start && c == '|';
      at_line_start = c == '\n';
    }
  }
}

}  // namespace orvcat::lint
