// The text read as the scanner reads it, and the lines of chosen offsets, from the scan.
#pragma once

#include <cstddef>
#include <cstdint>

#include "run/item_lists.h"
#include "scan/file_text.h"
#include "scan/piece_scanner.h"
#include "scan/text_source.h"

namespace orvcat::dump {

// Every record of a catalog that carries an offset, at most.
inline constexpr int kLocatedOffsetsMax = kMenuCapacity + kNCapacity + kCsaCapacity + kTCapacity;

// A place in the text whose line the scan gave: the first byte after a marker line.
struct KnownLine {
  int64_t offset;
  int64_t line;  // 1-based line of the byte at offset
};

// The text file as the piece scanner reads it, which also tells on which line each of a set
// of byte offsets lies, so that records whose offset follows no marker line can be reported at
// a line of their own. The lines come from the scan that counted them: an offset that follows
// a marker line takes that line's, and only the bytes between another offset and the place
// before it whose line is known are read again. Large: meant for the heap or static storage.
class LineLocator : public TextSource {
 public:
  // Opens path, a regular file, for reading, without blocking on anything else. Returns 0, or
  // the error as OpenRegularToRead gives it (OpenErrorText says it).
  int Open(const char* path);
  // Reads source, which reads at any offset, in place of a file of its own until Close; the
  // caller keeps it alive that long.
  void Use(TextSource& source);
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

  // Once the scan that counted lines ended, with the file still open: settles the line of each
  // wanted offset from scanned and the places known[0..count) (ascending). False (with errno
  // set): the text could not be read again where needed.
  bool Settle(const ScannedText& scanned, const KnownLine* known, int count);

  // After Settle: the 1-based line on which offset lies, the last line of the text for a
  // wanted offset at or past its end. offset must have been wanted.
  int64_t LineOf(int32_t offset) const;
  // After Settle: true when offset lies past the text's last byte.
  bool IsBeyondEnd(int32_t offset) const;
  // After Settle: the number of the text's last line (1 for an empty text).
  int64_t LastLine() const;
  // After Settle: true when a 0x1A byte ended the text before the end of the file.
  bool EndedByMark() const { return ended_; }
  // When EndedByMark: the offset of that 0x1A byte, where the text ends.
  int64_t EndMarkOffset() const { return end_; }
  // When EndedByMark: the 1-based line on which that 0x1A byte stands.
  int64_t EndMarkLine() const { return 1 + lineFeeds_; }

 private:
  // Adds the line feeds of the text's bytes [from, to) to line_feeds. False: a read failed.
  bool CountLineFeeds(int64_t from, int64_t to, int64_t& line_feeds);

  FileText file_;
  TextSource* source_ = &file_;  // file_, or what Use gave
  int32_t wanted_[kLocatedOffsetsMax] = {};
  int64_t lines_[kLocatedOffsetsMax] = {};
  int wantedCount_ = 0;
  int settled_ = 0;        // wanted_[0..settled_) have their line: those before the text's end
  int64_t readEnd_ = 0;    // one past the last byte the scan read
  int64_t end_ = 0;        // the text's end
  int64_t lineFeeds_ = 0;  // line feeds in the text before end_
  bool endsWithLineFeed_ = false;
  bool ended_ = false;  // a 0x1A byte ended the text at end_
};

}  // namespace orvcat::dump
