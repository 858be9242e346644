// The buffer the findings of orvcat-lint are made in, and the writes that empty it.
#pragma once

#include <cstddef>
#include <cstdio>
#include <memory>

namespace orvcat::lint {

// The bytes a caller's buffer for FindingBytes holds at least; a smaller one is not used.
inline constexpr size_t kFindingBytesMin = 8192;

// Where an output makes its findings: in the caller's buffer, written to out in one large
// write when it fills and at Flush, or, without one (buffer null), in a room of its own, each
// finding written to out as soon as it is made, so a terminal shows them as they come.
class FindingBytes {
 public:
  FindingBytes(std::FILE* out, char* buffer, size_t size);

  // Room for n bytes, at most kFindingBytesMin, the bytes before it written first when there
  // is less.
  char* Room(size_t n) {
    if (size_ - used_ < n) Flush();
    return start_ + used_;
  }
  // The bytes made in Room up to end are taken.
  void Took(char* end) { used_ = static_cast<size_t>(end - start_); }
  // Takes n bytes of any length.
  void Put(const char* bytes, size_t n);
  // Ends a finding: written now when each finding is.
  void EndFinding() {
    if (each_) Flush();
  }
  // Writes to out all that was taken; a failed write is out's error, as for any write to it.
  void Flush();
  std::FILE* out() const { return out_; }

 private:
  std::FILE* out_;
  std::unique_ptr<char[]> own_;
  char* start_;
  size_t size_;
  size_t used_ = 0;
  bool each_;
};

}  // namespace orvcat::lint
