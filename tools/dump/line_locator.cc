#include "dump/line_locator.h"

#include <algorithm>
#include <cerrno>

namespace orvcat::dump {

int LineLocator::Open(const char* path) {
  source_ = &file_;
  return file_.OpenRegular(path);
}

void LineLocator::Use(TextSource& source) {
  file_.Close();
  source_ = &source;
}

void LineLocator::Close() {
  file_.Close();
  source_ = &file_;
}

void LineLocator::Reset() {
  wantedCount_ = settled_ = 0;
  readEnd_ = end_ = lineFeeds_ = 0;
  endsWithLineFeed_ = ended_ = false;
}

bool LineLocator::Want(int32_t offset) {
  if (wantedCount_ == kLocatedOffsetsMax) return false;
  wanted_[wantedCount_++] = offset;
  return true;
}

void LineLocator::FinishWanted() {
  std::sort(wanted_, wanted_ + wantedCount_);
  wantedCount_ = static_cast<int>(std::unique(wanted_, wanted_ + wantedCount_) - wanted_);
  settled_ = 0;
}

long LineLocator::ReadAt(char* buffer, size_t capacity, int64_t offset) {
  const long n = source_->ReadAt(buffer, capacity, offset);
  if (n > 0) readEnd_ = std::max(readEnd_, offset + n);
  return n;
}

bool LineLocator::CountLineFeeds(int64_t from, int64_t to, int64_t& line_feeds) {
  char bytes[16 * 1024];
  while (from < to) {
    const auto want = static_cast<size_t>(std::min<int64_t>(to - from, sizeof bytes));
    const long n = source_->ReadAt(bytes, want, from);
    if (n <= 0) {
      // The file shrank under the check: the text is no longer the one scanned.
      if (n == 0) errno = EIO;
      return false;
    }
    line_feeds += std::count(bytes, bytes + n, '\n');
    from += n;
  }
  return true;
}

bool LineLocator::Settle(const ScannedText& scanned, const KnownLine* known, int count) {
  end_ = scanned.end;
  lineFeeds_ = scanned.lineFeeds;
  // Without a 0x1A the scan reads up to the end of the file and no further.
  ended_ = readEnd_ > end_;
  endsWithLineFeed_ = false;
  if (end_ > 0) {
    char last = 0;
    if (source_->ReadAt(&last, 1, end_ - 1) != 1) {
      errno = errno == 0 ? EIO : errno;
      return false;
    }
    endsWithLineFeed_ = last == '\n';
  }
  // Offsets are settled in ascending order, each with the line of the byte that stands at it,
  // from the last place before it whose line is known; a negative one is on line 1.
  int64_t at = 0;
  int64_t line = 1;
  int k = 0;
  settled_ = 0;
  while (settled_ < wantedCount_ && wanted_[settled_] < end_) {
    const int64_t offset = wanted_[settled_];
    for (; k < count && known[k].offset <= offset; ++k) {
      if (known[k].offset > at) {
        at = known[k].offset;
        line = known[k].line;
      }
    }
    if (offset > at) {
      int64_t line_feeds = 0;
      if (!CountLineFeeds(at, offset, line_feeds)) return false;
      at = offset;
      line += line_feeds;
    }
    lines_[settled_++] = line;
  }
  return true;
}

int64_t LineLocator::LastLine() const {
  // A text that ends with a line feed has no further, empty line after it.
  return endsWithLineFeed_ ? lineFeeds_ : lineFeeds_ + 1;
}

int64_t LineLocator::LineOf(int32_t offset) const {
  const int32_t* found = std::lower_bound(wanted_, wanted_ + wantedCount_, offset);
  const int k = static_cast<int>(found - wanted_);
  return k < settled_ ? lines_[k] : LastLine();
}

bool LineLocator::IsBeyondEnd(int32_t offset) const {
  return offset > end_;
}

}  // namespace orvcat::dump
