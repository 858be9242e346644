#include "lint/text_reads.h"

#include <bit>
#include <cerrno>
#include <cstring>

#include "lint/chunk_masks.h"

namespace orvcat::lint {
namespace {

constexpr char kEndOfText = 0x1A;
constexpr size_t kNoLf = static_cast<size_t>(-1);
// Bytes a read may look at: 80 characters, and the CR LF that may follow them, which tells
// whether the line goes on.
constexpr size_t kReadNeeds = kPieceBytesMax + 1;

bool IsKindLetter(char c) {
  return c == 'M' || c == 'N' || c == 'T' || c == 'C' || c == 'S' || c == 'A';
}

// Whether a read in the middle of a line that begins at buffer[p] may be a marker line: '|'
// and a kind letter. True when the bytes known cannot tell.
bool MidReadMayMatter(const TextReads& r, size_t p) {
  return r.buffer[p] == '|' && (p + 1 >= r.end || IsKindLetter(r.buffer[p + 1]));
}

bool IsLetter(char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

// Whether a short line beginning at buffer[p] may hold a marker line or one that looks like
// it: '|' and a letter, at its start or behind blanks and tabs. True when the bytes known
// cannot tell.
bool LineMayMatter(const TextReads& r, size_t p) {
  while (p < r.end && (r.buffer[p] == ' ' || r.buffer[p] == '\t')) ++p;
  if (p + 1 >= r.end) return true;
  return r.buffer[p] == '|' && IsLetter(r.buffer[p + 1]);
}

// Keeps the unread bytes and appends what the file holds next, until a read can be taken
// or nothing follows.
void Fill(TextReads& r) {
  if (r.at > 0) {
    const size_t kept = r.end - r.at;
    std::memmove(r.buffer, r.buffer + r.at, kept);
    r.base += static_cast<int64_t>(r.at);
    // Indexes behind at are stale; nothing before at is looked at again.
    r.lfAt = (r.lfAt != kNoLf && r.lfAt >= r.at) ? r.lfAt - r.at : kNoLf;
    r.lfFrom = r.lfFrom > r.at ? r.lfFrom - r.at : 0;
    r.end = kept;
    r.at = 0;
  }
  while (!r.ended && r.end - r.at < kReadNeeds) {
    const long n = r.file->ReadAt(r.buffer + r.end, sizeof r.buffer - r.end,
                                  r.base + static_cast<int64_t>(r.end));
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
size_t FindLf(TextReads& r) {
  if (r.lfAt != kNoLf && r.lfAt >= r.at) return r.lfAt;
  const size_t from = r.lfFrom > r.at ? r.lfFrom : r.at;
  const void* lf = std::memchr(r.buffer + from, '\n', r.end - from);
  if (lf == nullptr) {
    r.lfAt = kNoLf;
    r.lfFrom = r.end;
    return kNoLf;
  }
  r.lfAt = static_cast<size_t>(static_cast<const char*>(lf) - r.buffer);
  return r.lfAt;
}

void BeginLine(TextReads& r) {
  ++r.line;
  r.lineBegin = r.base + static_cast<int64_t>(r.at);
}

// Steps over a read that cannot matter when the read rule's outcome is plain without taking
// it: true when it did. A read ends at its LF if that is one of its first 80 bytes, and is 80
// characters when no LF is among its first 81 bytes.
bool SkipPlainRead(TextReads& r, bool line_start) {
  if (line_start ? LineMayMatter(r, r.at) : MidReadMayMatter(r, r.at)) return false;
  const size_t lf = FindLf(r);
  const size_t known = r.end - r.at;
  if (lf != kNoLf && lf - r.at < static_cast<size_t>(kPieceMax)) {
    r.at = lf + 1;
    BeginLine(r);
    return true;
  }
  if ((lf == kNoLf && known >= kPieceBytesMax) || (lf != kNoLf && lf - r.at >= kPieceBytesMax)) {
    r.at += kPieceMax;
    return true;
  }
  return false;
}

// Whether the reads of the long line that begins at buffer[begin] that begin in
// buffer[from..to) cannot matter: after its first, a read of the line begins every 80 bytes,
// and only one that MidReadMayMatter passes can be a marker line.
bool LongLinePlain(const TextReads& r, size_t begin, size_t from, size_t to) {
  const size_t first = begin + kPieceMax;
  size_t p = from <= first ? first : first + (from - first + kPieceMax - 1) / kPieceMax * kPieceMax;
  for (; p < to; p += kPieceMax) {
    if (MidReadMayMatter(r, p)) return false;
  }
  return true;
}

// From a line start, steps over whole lines, 64 bytes at a time, while each is one read
// (fewer than 80 bytes before its LF) that LineMayMatter passes, or a long line whose reads
// LongLinePlain passes: no such read can matter, and most lines of a text are such. True
// when it stepped.
template <int (*Masks)(const char*, uint64_t*, uint64_t*)>
bool SkipPlainLinesWith(TextReads& r) {
  size_t begin = r.at;  // the start of the line in progress
  size_t i = r.at;
  int64_t lines = 0;
  uint64_t carry = 1;  // byte i begins a line
  // The masks look at the byte after the chunk too.
  while (r.end - i > kChunk) {
    uint64_t lf;
    uint64_t opens;
    const int lfCount = Masks(r.buffer + i, &lf, &opens);
    const size_t firstLf = lf == 0 ? kChunk : static_cast<size_t>(std::countr_zero(lf));
    if (i + firstLf - begin >= static_cast<size_t>(kPieceMax)) {
      // The line in progress is long: it is stepped over chunk by chunk while its reads
      // cannot matter, up to its LF, and the lines after that as any others.
      if (!LongLinePlain(r, begin, i, i + firstLf)) break;
      if (lf == 0) {
        carry = 0;
        i += kChunk;
        continue;
      }
    }
    uint64_t stops = ((lf << 1) | carry) & opens;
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
    lines += lfCount;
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

bool SkipPlainLinesBase(TextReads& r) {
  return SkipPlainLinesWith<ChunkMasks>(r);
}

#if defined(__x86_64__)
// Flattened, so that the chunk pass runs as AVX2 code throughout.
__attribute__((target("avx2,popcnt"), flatten)) bool SkipPlainLinesWide(TextReads& r) {
  return SkipPlainLinesWith<ChunkMasksWide>(r);
}
#endif

bool SkipPlainLines(TextReads& r) {
#if defined(__x86_64__)
  // Measured on the 1 GiB texts of bench/compare: the chunk pass takes most of lint's time, and
  // AVX2 halves it where the processor has it.
  static const bool wide = __builtin_cpu_supports("avx2");
  if (wide) return SkipPlainLinesWide(r);
#endif
  return SkipPlainLinesBase(r);
}

// True when characters other than the line end follow the bytes before at on their line.
bool LineGoesOn(const TextReads& r) {
  const size_t rest = r.end - r.at;
  if (rest == 0) return false;
  const char c = r.buffer[r.at];
  if (c == '\n') return false;
  return !(c == '\r' && rest >= 2 && r.buffer[r.at + 1] == '\n');
}

}  // namespace

bool OpenReads(TextReads& reads, FileText& file, const char* path) {
  if (!file.Open(path)) return false;
  StartReads(reads, file, 0, 1, 0, true);
  return true;
}

bool CloseReads(FileText& file) {
  const bool unchanged = !file.ChangedSinceOpen();
  file.Close();
  return unchanged;
}

bool CanReadAhead(const TextReads& reads) {
  return reads.file->Size() >= 0;
}

void StartReads(TextReads& reads, TextSource& file, int64_t offset, int64_t line, int64_t line_begin,
                bool end_at_sub) {
  reads.file = &file;
  reads.endAtSub = end_at_sub;
  reads.base = offset;
  reads.at = 0;
  reads.end = 0;
  reads.lfAt = kNoLf;
  reads.lfFrom = 0;
  reads.ended = false;
  reads.failed = false;
  reads.error = 0;
  reads.line = line;
  reads.lineBegin = line_begin;
  reads.subAt = -1;
}

ReadStep NextRead(TextReads& r, TextRead* read) {
  for (;;) {
    if (r.end - r.at < kReadNeeds && !r.ended) Fill(r);
    if (r.at == r.end) return r.failed ? ReadStep::kReadError : ReadStep::kEnd;
    const int64_t start = r.base + static_cast<int64_t>(r.at);
    const bool lineStart = start == r.lineBegin;
    if (lineStart && SkipPlainLines(r)) continue;
    if (SkipPlainRead(r, lineStart)) continue;
    TextModeRead taken;
    if (!TakeTextModeRead(r.buffer + r.at, r.end - r.at, r.ended && !r.failed, r.piece, &taken)) {
      return ReadStep::kReadError;  // the read needs bytes the file failed to give
    }
    read->text = r.piece;
    read->length = taken.length;
    read->start = start;
    read->position = start + static_cast<int64_t>(taken.taken);
    read->line = r.line;
    read->column = start - r.lineBegin + 1;
    read->lineStart = lineStart;
    r.at += taken.taken;
    const bool endsLine = r.piece[taken.length - 1] == '\n';
    read->lineGoesOn = !endsLine && LineGoesOn(r);
    if (endsLine) BeginLine(r);
    return ReadStep::kRead;
  }
}

int64_t ReadsOffset(const TextReads& reads) {
  return reads.base + static_cast<int64_t>(reads.at);
}

int64_t ReadsColumn(const TextReads& reads) {
  return ReadsOffset(reads) - reads.lineBegin + 1;
}

TextTail ReadTail(TextReads& reads, TextSource& file, int64_t offset) {
  TextTail tail{};
  // The byte after the 0x1A still stands on the 0x1A's line.
  bool atLineStart = false;
  bool afterBar = false;
  for (;;) {
    const long n = file.ReadAt(reads.buffer, sizeof reads.buffer, offset);
    if (n <= 0) {
      tail.failed = n < 0;
      return tail;
    }
    offset += n;
    for (long i = 0; i < n; ++i) {
      const char c = reads.buffer[i];
      if (afterBar && IsKindLetter(c)) ++tail.markerLines;
      afterBar = atLineStart && c == '|';
      atLineStart = c == '\n';
      if (c != '\n' && c != '\r' && c != kEndOfText) tail.hasText = true;
    }
  }
}

}  // namespace orvcat::lint
