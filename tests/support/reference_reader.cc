/*
 * Splits raw bytes into reads of up to 80 delivered characters and keeps those that begin with
 * '|'. GetChar moves at_ over the raw bytes, Next gathers its characters into one read and counts
 * the lines, and ReadMarkerReads calls Next until the text ends or a read fails.
 */
#include "support/reference_reader.h"

namespace orvcat::testing {

namespace {

constexpr int kReadMax = 80;
constexpr char kEndOfFileMark = 0x1A;

}  // namespace

ReferenceReader::ReferenceReader(std::string_view bytes, int64_t fail_at)
    : bytes_(bytes), failAt_(fail_at) {}

int ReferenceReader::GetChar() {
  const auto size = static_cast<int64_t>(bytes_.size());
  // Tested before the end, so that a fail_at equal to the size gives a failure and not a normal
  // end.
  if (at_ == failAt_) return kFailed;
  if (at_ == size) return kEndOfText;
  const char c = bytes_[static_cast<size_t>(at_)];
  // at_ stays on the mark, so a further call ends here again.
  if (c == kEndOfFileMark) return kEndOfText;
  if (c == '\r') {
    // Whether this CR ends the line depends on the byte after it.
    if (at_ + 1 == failAt_) return kFailed;
    if (at_ + 1 < size && bytes_[static_cast<size_t>(at_ + 1)] == '\n') {
      at_ += 2;
      return '\n';
    }
  }
  ++at_;
  return static_cast<unsigned char>(c);
}

ReferenceStep ReferenceReader::Next(ReferenceRead& read) {
  read.text.clear();
  read.line = line_;
  // A full read without LF leaves line_ alone: 100 characters and an LF come as reads of 80 and 21
  // with the same line number.
  while (static_cast<int>(read.text.size()) < kReadMax) {
    const int c = GetChar();
    if (c == kFailed) return ReferenceStep::kReadError;
    if (c == kEndOfText) break;
    read.text.push_back(static_cast<char>(c));
    if (c == '\n') {
      ++line_;
      break;
    }
  }
  if (read.text.empty()) return ReferenceStep::kEnd;
  read.position = at_;
  return ReferenceStep::kRead;
}

ReferenceResult ReadMarkerReads(std::string_view bytes, int64_t fail_at) {
  ReferenceResult result;
  ReferenceReader reader(bytes, fail_at);
  ReferenceRead read;
  for (;;) {
    const ReferenceStep step = reader.Next(read);
    if (step == ReferenceStep::kEnd) break;
    if (step == ReferenceStep::kReadError) {
      result.readError = true;
      break;
    }
    if (read.text[0] == '|') result.reads.push_back(read);
  }
  return result;
}

}  // namespace orvcat::testing
