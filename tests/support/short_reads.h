// A text source that gives another's bytes in shorter reads.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "scan/text_source.h"

namespace orvcat::testing {

// Another source's text in shorter reads: each read at offset gives at most a length drawn
// from offset and seed, 1 to longest bytes (always longest when seed is 0), so that a block
// may end anywhere. The lengths depend on the offset alone, so workers may read it at once.
class ShortReads : public TextSource {
 public:
  ShortReads(TextSource& inner, size_t longest, uint32_t seed = 0)
      : inner_(inner), longest_(longest), seed_(seed) {}
  int64_t Size() override { return inner_.Size(); }
  long ReadAt(char* buffer, size_t capacity, int64_t offset) override;

 private:
  TextSource& inner_;
  size_t longest_;
  uint32_t seed_;
};

// Another source's text cut short at cut bytes under the scan, as when another program
// truncates the file: Size still gives the length from before.
class CutShort : public TextSource {
 public:
  CutShort(TextSource& inner, int64_t cut) : inner_(inner), cut_(cut) {}
  int64_t Size() override { return inner_.Size(); }
  long ReadAt(char* buffer, size_t capacity, int64_t offset) override;

 private:
  TextSource& inner_;
  int64_t cut_;
};

// A text held in memory, read at any offset or, with in_order, as a pipe is.
class StringSource : public TextSource {
 public:
  explicit StringSource(const std::string& text, bool in_order = false)
      : text_(text), inOrder_(in_order) {}
  int64_t Size() override { return inOrder_ ? -1 : static_cast<int64_t>(text_.size()); }
  long ReadAt(char* buffer, size_t capacity, int64_t offset) override;

 private:
  const std::string& text_;
  bool inOrder_;
};

}  // namespace orvcat::testing
