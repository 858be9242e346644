#include "dump/line_locator.h"

#include <algorithm>
#include <cstring>

#include "scan/read_rules.h"

namespace orvcat::dump {

bool LineLocator::Open(const char* path) {
  return file_.Open(path);
}

void LineLocator::Close() {
  file_.Close();
}

void LineLocator::Reset() {
  wantedCount_ = settled_ = 0;
  position_ = lineFeeds_ = 0;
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
  const long n = file_.ReadAt(buffer, capacity, offset);
  if (n > 0) Pass(buffer, static_cast<size_t>(n));
  return n;
}

void LineLocator::Pass(const char* bytes, size_t n) {
  if (ended_) return;
  if (const void* stop = std::memchr(bytes, kEndOfText, n); stop != nullptr) {
    n = static_cast<size_t>(static_cast<const char*>(stop) - bytes);
    ended_ = true;
  }
  const int64_t block_end = position_ + static_cast<int64_t>(n);
  size_t at = 0;
  // Offsets are settled in ascending order, each with the line of the byte that stands at
  // it; one below the block (only a negative offset can be) takes the line reached so far.
  while (settled_ < wantedCount_ && wanted_[settled_] < block_end) {
    const int64_t target =
        std::max<int64_t>(wanted_[settled_], position_ + static_cast<int64_t>(at));
    const auto up_to = static_cast<size_t>(target - position_);
    lineFeeds_ += std::count(bytes + at, bytes + up_to, '\n');
    at = up_to;
    lines_[settled_++] = 1 + lineFeeds_;
  }
  lineFeeds_ += std::count(bytes + at, bytes + n, '\n');
  if (n > 0) endsWithLineFeed_ = bytes[n - 1] == '\n';
  position_ = block_end;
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
  return offset > position_;
}

}  // namespace orvcat::dump
