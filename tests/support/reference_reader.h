// The plain text-mode reader the fast scanner is checked against.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace orvcat::testing {

// One read as a DOS text-mode stream delivers it.
struct ReferenceRead {
  std::string text;  // the delivered characters, CR LF already one LF
  int64_t position;  // raw offset of the first byte not yet read
  int64_t line;      // 1-based text line the read belongs to
};

enum class ReferenceStep { kRead, kEnd, kReadError };

// The plain reader the fast scanner is checked against: it takes one character at a time
// exactly as the text-mode rules say (CR LF is one LF, a lone CR is a character, the first
// 0x1A ends the text) and stops a read after its LF or after 80 characters. Nothing in it is
// clever, so that it is obviously right.
class ReferenceReader {
 public:
  // fail_at: the byte whose reading fails (-1: none); at the size of bytes, the end of the
  // file cannot be told and that fails too.
  explicit ReferenceReader(std::string_view bytes, int64_t fail_at = -1);

  // The next delivered read, or the end of the text, or a failed read.
  ReferenceStep Next(ReferenceRead& read);

 private:
  static constexpr int kEndOfText = -1;
  static constexpr int kFailed = -2;
  int GetChar();

  std::string_view bytes_;
  int64_t failAt_;
  int64_t at_ = 0;
  int64_t line_ = 1;
};

struct ReferenceResult {
  std::vector<ReferenceRead> reads;
  bool readError = false;
};

// Only the reads that begin with '|', the ones the fast scanner stops at.
ReferenceResult ReadMarkerReads(std::string_view bytes, int64_t fail_at = -1);

}  // namespace orvcat::testing
