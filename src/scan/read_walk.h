// The reads of a text from any offset on, one after another, as a catalog run delivers them.
#pragma once

#include <cstddef>
#include <cstdint>

#include "scan/read_rules.h"
#include "scan/text_mode_read.h"
#include "scan/text_source.h"

namespace orvcat {

// Where a walk's text ends besides its end and a failed read.
enum class WalkEnd {
  kAtMark,   // at its first 0x1A, as a catalog run reads it
  kAtBytes,  // at its last byte: a 0x1A is read as any other
};

// Walks the text-mode reads of text from a raw offset on, through a buffer of its own, so
// that only the bytes walked are read. The text ends at its end, a 0x1A (as ends says) or a
// failed read.
class ReadWalk {
 public:
  // fetch: the bytes first taken from the text at once, doubled at each further fetch; a walk
  // of a few reads asks for few.
  ReadWalk(TextSource& text, int64_t from, size_t fetch = kBufferBytes,
           WalkEnd ends = WalkEnd::kAtMark);
  ReadWalk(const ReadWalk&) = delete;
  ReadWalk& operator=(const ReadWalk&) = delete;

  // Takes the next read; false at the end of the text.
  bool Next();
  // The read just taken: its characters (CR LF as LF, NUL-ended) and its length.
  const char* text() const { return text_; }
  int length() const { return read_.length; }
  // Its raw bytes as they stand in the file, and their count.
  const char* raw() const { return buffer_ + begin_ - read_.taken; }
  size_t taken() const { return read_.taken; }
  // The raw offset of its first byte, and of the first byte after it.
  int64_t start() const { return position_ - static_cast<int64_t>(read_.taken); }
  int64_t end() const { return position_; }
  // After Next gave false: whether a read of the file failed, and whether a 0x1A ended it.
  bool failed() const { return failed_; }
  bool endedByMark() const { return endedByMark_; }

 private:
  void Refill();

 public:
  static constexpr size_t kBufferBytes = 64 * 1024;

 private:
  TextSource& file_;
  size_t fetch_;
  WalkEnd ends_;
  char buffer_[kBufferBytes];
  size_t begin_ = 0;  // the next byte to read in buffer_
  size_t end_ = 0;    // the bytes known in buffer_
  int64_t position_;  // raw offset of buffer_[begin_]
  int64_t fileAt_;    // raw offset of the next byte to fetch from the file
  bool ended_ = false;
  bool failed_ = false;
  bool endedByMark_ = false;
  char text_[kReadLength + 1] = "";
  TextModeRead read_{};
};

}  // namespace orvcat
