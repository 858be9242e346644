#include "lsp/frame_reader.h"

#include <algorithm>
#include <cstring>

namespace orvcat::lsp {
namespace {

bool EqualsNoCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    const auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c + 32) : c; };
    if (lower(a[i]) != lower(b[i])) return false;
  }
  return true;
}

std::string_view Trim(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.remove_suffix(1);
  return s;
}

// The decimal value of digits, or -1 when it is no number; any value past limit is limit + 1.
int64_t ParseLength(std::string_view digits, int64_t limit) {
  if (digits.empty()) return -1;
  int64_t value = 0;
  for (const char c : digits) {
    if (c < '0' || c > '9') return -1;
    const int digit = c - '0';
    // Once past limit the value stays limit + 1, so it never overflows.
    if (value <= limit) value = value > (limit - digit) / 10 ? limit + 1 : value * 10 + digit;
  }
  return value;
}

}  // namespace

bool FrameReader::Fill() {
  if (ended_) return false;
  if (at_ > 0) {
    std::memmove(buffer_.data(), buffer_.data() + at_, end_ - at_);
    end_ -= at_;
    at_ = 0;
  }
  if (end_ == buffer_.size()) buffer_.resize(buffer_.size() * 2);
  const long n = input_.Read(buffer_.data() + end_, buffer_.size() - end_);
  if (n <= 0) {
    ended_ = true;
    return false;
  }
  end_ += static_cast<size_t>(n);
  return true;
}

FrameReader::LineStep FrameReader::ReadLine(std::string* line) {
  size_t scanned = 0;
  bool tooLong = false;
  for (;;) {
    const char* from = buffer_.data() + at_ + scanned;
    const void* lf = std::memchr(from, '\n', end_ - at_ - scanned);
    if (lf != nullptr) {
      const auto length =
          static_cast<size_t>(static_cast<const char*>(lf) - (buffer_.data() + at_));
      if (!tooLong && length <= kHeaderLineMax) {
        line->assign(buffer_.data() + at_, length);
        if (!line->empty() && line->back() == '\r') line->pop_back();
      }
      at_ += length + 1;
      return tooLong || length > kHeaderLineMax ? LineStep::kTooLong : LineStep::kLine;
    }
    scanned = end_ - at_;
    // A line past the limit is dropped as it comes, so it never fills memory.
    if (scanned > kHeaderLineMax) {
      tooLong = true;
      at_ = end_;
      scanned = 0;
    }
    if (!Fill()) return LineStep::kEnd;
  }
}

bool FrameReader::ReadBody(size_t length, std::string* body) {
  body->clear();
  body->reserve(length);
  while (body->size() < length) {
    if (at_ == end_ && !Fill()) return false;
    const size_t n = std::min(length - body->size(), end_ - at_);
    body->append(buffer_.data() + at_, n);
    at_ += n;
  }
  return true;
}

bool FrameReader::Skip(int64_t length) {
  while (length > 0) {
    if (at_ == end_ && !Fill()) return false;
    const size_t n =
        static_cast<size_t>(std::min<int64_t>(length, static_cast<int64_t>(end_ - at_)));
    at_ += n;
    length -= static_cast<int64_t>(n);
  }
  return true;
}

FrameStep FrameReader::Next(std::string* body, std::string* problem) {
  // A length far past the limit is still one to read past, so it is parsed up to a bound of
  // its own.
  constexpr int64_t kSkippable = int64_t{1} << 62;
  int64_t length = -1;
  int lines = 0;
  const char* fault = nullptr;
  std::string line;
  for (;;) {
    const LineStep step = ReadLine(&line);
    if (step == LineStep::kEnd) return FrameStep::kEnd;
    if (step == LineStep::kTooLong) {
      fault = "a header line is too long";
      continue;
    }
    if (line.empty()) {
      if (lines == 0 && fault == nullptr) continue;  // blank lines between messages
      break;
    }
    if (++lines > kHeaderLinesMax) fault = "too many header lines";
    const size_t colon = line.find(':');
    if (colon == std::string::npos) {
      fault = "a header line has no ':'";
      continue;
    }
    const std::string_view name = Trim(std::string_view(line).substr(0, colon));
    if (!EqualsNoCase(name, "Content-Length")) continue;
    length = ParseLength(Trim(std::string_view(line).substr(colon + 1)), kSkippable);
    if (length < 0) fault = "the Content-Length is no number";
  }
  if (fault == nullptr && length < 0) fault = "the header has no Content-Length";
  if (fault != nullptr) {
    *problem = std::string("malformed message header: ") + fault;
    return FrameStep::kRefused;
  }
  if (length > kMessageBytesMax) {
    *problem = "message of " + std::to_string(length) + " bytes refused: larger than 64 MiB";
    return Skip(length) ? FrameStep::kRefused : FrameStep::kEnd;
  }
  return ReadBody(static_cast<size_t>(length), body) ? FrameStep::kMessage : FrameStep::kEnd;
}

std::string Frame(std::string_view body) {
  std::string message = "Content-Length: " + std::to_string(body.size()) + "\r\n\r\n";
  message += body;
  return message;
}

}  // namespace orvcat::lsp
