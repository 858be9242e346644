// Lint's text-mode reader: every read of a text with its line and column.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>

#include "scan/file_text.h"
#include "scan/text_mode_read.h"
#include "scan/text_source.h"

namespace orvcat::lint {

// One read of the text as orvcat's text-mode stream delivers it.
struct TextRead {
  const char* text;  // the delivered characters, CR LF given as LF, NUL-ended
  int length;        // 1 to kReadLength
  int64_t start;     // raw offset of its first byte
  int64_t position;  // raw offset of the first byte after it: what a record stores
  int64_t line;      // 1-based line it begins on
  int64_t column;    // 1-based byte column where it begins
  bool lineStart;    // it begins a line
  bool lineGoesOn;   // characters other than the line end follow it on its line
  bool crInside;     // a CR stands among its raw bytes
  char after;        // the raw byte after it, NUL at the end of the text
};

// A byte that may stand before the '|' of a line that looks like a marker line, and that a
// reader sees as nothing or as a blank: a blank, a tab, or a control byte (DEL among them)
// other than the LF and the CR, which end lines.
inline bool IsLeadByte(char c) {
  const auto u = static_cast<unsigned char>(c);
  return c == ' ' || (u < 0x20 && c != '\n' && c != '\r') || u == 0x7F;
}

// A lead byte other than the blank and the tab: one that a reader does not see.
inline bool IsUnseenByte(char c) {
  return IsLeadByte(c) && c != ' ' && c != '\t';
}

// How a message names a byte IsUnseenByte holds: "a NUL byte (0x00)", "a control byte (0x1B)".
struct UnseenName {
  char text[32];
  explicit UnseenName(char c) {
    const auto u = static_cast<unsigned char>(c);
    if (c == '\0') {
      std::snprintf(text, sizeof text, "a NUL byte (0x00)");
    } else if (c == '\f') {
      std::snprintf(text, sizeof text, "a form feed (0x0C)");
    } else if (u == 0x7F) {
      std::snprintf(text, sizeof text, "a DEL byte (0x7F)");
    } else {
      std::snprintf(text, sizeof text, "a control byte (0x%02X)", u);
    }
  }
};

enum class ReadStep { kRead, kEnd, kReadError };

inline constexpr size_t kReadBufferBytes = 256 * 1024;

// What a reader knows of where the next byte of one value stands, so that it looks at each
// byte of its buffer for it once.
struct KnownByte {
  size_t at;    // its first index at or after the reader's next read, or kNone
  size_t from;  // with kNone: the buffer holds none from the next read up to here
  static constexpr size_t kNone = static_cast<size_t>(-1);
};

// Walks a text read by read with the catalog run's read rule (TakeTextModeRead), and hands
// out every read that begins with '|', and every read that begins a line with a blank or a
// tab; with findLoneCrs, also every read that holds a '|' and a kind letter behind a CR
// without a LF. All others cannot matter to a marker line and are passed over unseen. Large: meant
// for static storage.
struct MarkerReads {
  TextSource* file;
  bool endAtSub;     // a 0x1A byte ends the text, as in a catalog run
  bool findLoneCrs;  // hand out the reads that hold a marker behind a lone CR; off after
                     // StartReads
  alignas(64) char buffer[kReadBufferBytes];
  char delivered[kReadLength + 1];  // the characters of the read handed out last
  int64_t base;                     // raw offset of buffer[0]
  size_t at;                        // the next read begins at buffer[at]; what lies before
                                    // it is stale
  size_t end;                       // one past the last byte known
  KnownByte lf;                     // where the next LF is
  KnownByte cr;                     // where the next CR is
  bool ended;         // no bytes follow buffer[end): the file's end, a 0x1A or a failure
  bool failed;        // the file could not be read past end
  int error;          // errno of the failure
  int64_t line;       // line of buffer[at]
  int64_t lineBegin;  // raw offset where that line begins
  int64_t subAt;      // raw offset of the 0x1A byte that ended the text, -1 without one
  int64_t endAt;      // no byte from this raw offset on is read: a line start where a range of
                      // the text ends, or INT64_MAX after StartReads
};

// Closes the text. False when another program changed it while it was read.
bool CloseReads(FileText& file);

// True when a second reader may read the text at any offset: it is a regular file, not a pipe.
bool CanReadAhead(const MarkerReads& reads);

// Starts reads at offset, the beginning of a read in the text, which lies on line; the line
// begins at line_begin.
void StartReads(MarkerReads& reads, TextSource& file, int64_t offset, int64_t line,
                int64_t line_begin, bool end_at_sub);

// The next read that may matter. kEnd: the text ended; kReadError: the file failed (error).
ReadStep NextRead(MarkerReads& reads, TextRead* read);

// The index, at or after from, of the first '|' in read that follows a CR and comes before
// a kind letter: a marker that orvcat does not see, as no LF begins a line there. -1: none.
int NextHiddenMarker(const TextRead& read, int from);

// Where the reads stand: the raw offset, line and column of the next read, or of the end.
int64_t ReadsOffset(const MarkerReads& reads);
int64_t ReadsColumn(const MarkerReads& reads);

// What lies behind a 0x1A byte that ended a text.
struct TextTail {
  int64_t markerLines;  // lines that begin with '|' and a kind letter
  bool failed;          // a read failed before the end: the counts are of bytesRead only
  int error;            // errno of the failure
  int64_t bytesRead;
  // The characters right after the 0x1A up to their line's end, at most kReadLength, CR LF
  // given as LF, as a read would deliver them were the 0x1A not there.
  char first[kReadLength + 1];
  int firstLength;
};

// The characters of bytes[0..n) up to the end of their first line, at most kReadLength, CR LF
// given as LF, as a read delivers them, ended by a NUL in out; returns their count.
int TakeLineStart(const char* bytes, long n, char out[kReadLength + 1]);

// Looks through the raw bytes of text from offset to its end through buffer, capacity bytes;
// text must be read at any offset, as a regular file is.
TextTail ReadTail(char* buffer, size_t capacity, TextSource& text, int64_t offset);

}  // namespace orvcat::lint
