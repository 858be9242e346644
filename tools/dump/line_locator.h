// Reads the text as the scanner does while noting the lines of chosen offsets.
#pragma once

#include <cstddef>
#include <cstdint>

#include "run/item_lists.h"
#include "scan/file_text.h"
#include "scan/text_source.h"

namespace orvcat::dump {

// Every record of a catalog that carries an offset, at most.
inline constexpr int kLocatedOffsetsMax = kMenuCapacity + kNCapacity + kCsaCapacity + kTCapacity;

// The text file as the piece scanner reads it, which also notes on which line each of a
// set of byte offsets lies, so that records whose offset follows no marker line can be
// reported at a line of their own in the same single pass. Large: meant for static storage.
class LineLocator : public TextSource {
 public:
  // Opens path for reading; false (with errno set) when it cannot be opened.
  bool Open(const char* path);
  void Close();
  // Forgets the wanted offsets and all that a read noted, for a check of another text.
  void Reset();

  // Notes offset as one whose line is wanted; call before the text is read. Returns false
  // once kLocatedOffsetsMax offsets are noted.
  bool Want(int32_t offset);
  // Orders the wanted offsets; call once, after the last Want and before the first read.
  void FinishWanted();

  // Read in order, so that every byte passes once: -1.
  int64_t Size() override { return -1; }
  long ReadAt(char* buffer, size_t capacity, int64_t offset) override;

  // After the text was read: the 1-based line on which offset lies, the last line of the
  // text for a wanted offset at or past its end. offset must have been wanted.
  int64_t LineOf(int32_t offset) const;
  // After the text was read: true when offset lies past the text's last byte.
  bool IsBeyondEnd(int32_t offset) const;
  // After the text was read: the number of the text's last line (1 for an empty text).
  int64_t LastLine() const;
  // After the text was read: true when a 0x1A byte ended it before the end of the file.
  bool EndedByMark() const { return ended_; }
  // When EndedByMark: the offset of that 0x1A byte, where the text ends.
  int64_t EndMarkOffset() const { return position_; }
  // When EndedByMark: the 1-based line on which that 0x1A byte stands.
  int64_t EndMarkLine() const { return 1 + lineFeeds_; }

 private:
  // Counts line feeds and settles wanted offsets over bytes[0..n) at file offset position_.
  void Pass(const char* bytes, size_t n);

  FileText file_;
  int32_t wanted_[kLocatedOffsetsMax] = {};
  int64_t lines_[kLocatedOffsetsMax] = {};
  int wantedCount_ = 0;
  int settled_ = 0;        // wanted_[0..settled_) have their line
  int64_t position_ = 0;   // file offset of the next byte to pass
  int64_t lineFeeds_ = 0;  // line feeds in the text before position_
  bool endsWithLineFeed_ = false;
  bool ended_ = false;  // a 0x1A byte ended the text at position_
};

}  // namespace orvcat::dump
