#include "lsp/frame_reader.h"

#include <algorithm>
#include <cstring>
#include <new>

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

constexpr std::string_view kHeaderName = "content-length";

// Where the first "Content-Length", in any case, begins in bytes, or npos.
size_t FindHeader(std::string_view bytes) {
  for (size_t at = 0; at + kHeaderName.size() <= bytes.size(); ++at) {
    if (EqualsNoCase(bytes.substr(at, kHeaderName.size()), kHeaderName)) return at;
  }
  return std::string_view::npos;
}

}  // namespace

bool FrameReader::Fill() {
  if (ended_) return false;
  const size_t keep = keeping_ ? std::min(headerStart_, at_) : at_;
  if (keep > 0) {
    std::memmove(buffer_.data(), buffer_.data() + keep, end_ - keep);
    end_ -= keep;
    at_ -= keep;
    headerStart_ -= std::min(headerStart_, keep);
  }
  if (end_ == buffer_.size()) {
    try {
      buffer_.resize(buffer_.size() * 2);
    } catch (const std::bad_alloc&) {
      // No room to keep the header read so far: it is given up, so that should it prove
      // broken the reader goes on at the next "Content-Length" after it, not inside it.
      keeping_ = false;
      std::memmove(buffer_.data(), buffer_.data() + at_, end_ - at_);
      end_ -= at_;
      at_ = 0;
      headerStart_ = 0;
      if (end_ == buffer_.size()) return false;
    }
  }
  const long n = input_.Read(buffer_.data() + end_, buffer_.size() - end_);
  if (n <= 0) {
    ended_ = true;
    return false;
  }
  end_ += static_cast<size_t>(n);
  return true;
}

bool FrameReader::PutBack(std::string_view bytes) {
  if (bytes.size() > at_) {
    const size_t unread = end_ - at_;
    if (buffer_.size() < unread + bytes.size()) {
      try {
        buffer_.resize(unread + bytes.size());
      } catch (const std::bad_alloc&) {
        return false;
      }
    }
    std::memmove(buffer_.data() + bytes.size(), buffer_.data() + at_, unread);
    at_ = bytes.size();
    end_ = bytes.size() + unread;
  }
  at_ -= bytes.size();
  std::memcpy(buffer_.data() + at_, bytes.data(), bytes.size());
  return true;
}

void FrameReader::SeekHeader(size_t from) {
  keeping_ = false;
  at_ = from;
  for (;;) {
    const size_t found = FindHeader(std::string_view(buffer_.data() + at_, end_ - at_));
    if (found != std::string_view::npos) {
      at_ += found;
      return;
    }
    // The name may be cut by the end of what was read: its start stays for the next read.
    at_ = std::max(at_, end_ - std::min(end_, kHeaderName.size() - 1));
    if (!Fill()) {
      at_ = end_;
      return;
    }
  }
}

bool FrameReader::Resync(std::string_view body) {
  const size_t found = FindHeader(body);
  return found == std::string_view::npos || PutBack(body.substr(found));
}

FrameReader::LineStep FrameReader::ReadLine(std::string* line) {
  size_t scanned = 0;
  bool too_long = false;
  for (;;) {
    const char* from = buffer_.data() + at_ + scanned;
    const void* lf = std::memchr(from, '\n', end_ - at_ - scanned);
    if (too_long) {
      // A header in what a line past the limit drops is the next message's: the line ends
      // there, so that the message after it is not taken with it.
      const size_t stop =
          lf != nullptr ? static_cast<size_t>(static_cast<const char*>(lf) - buffer_.data()) : end_;
      const size_t found = FindHeader(std::string_view(buffer_.data() + at_, stop - at_));
      if (found != std::string_view::npos) {
        at_ += found;
        return LineStep::kCutAtHeader;
      }
    }
    if (lf != nullptr) {
      const auto length =
          static_cast<size_t>(static_cast<const char*>(lf) - (buffer_.data() + at_));
      if (!too_long && length > kHeaderLineMax) {
        // Read whole at once and past the limit: a later header in it is the next message's.
        const size_t found = FindHeader(std::string_view(buffer_.data() + at_ + 1, length - 1));
        if (found != std::string_view::npos) {
          at_ += found + 1;
          keeping_ = false;
          return LineStep::kCutAtHeader;
        }
      }
      if (!too_long && length <= kHeaderLineMax) {
        line->assign(buffer_.data() + at_, length);
        if (!line->empty() && line->back() == '\r') line->pop_back();
      }
      at_ += length + 1;
      return too_long || length > kHeaderLineMax ? LineStep::kTooLong : LineStep::kLine;
    }
    scanned = end_ - at_;
    // A line past the limit is dropped as it comes, so it never fills memory; its last bytes
    // stay, since they may begin a header's name that the next read completes.
    if (scanned > kHeaderLineMax) {
      if (!too_long) {
        // The line's own start may be a Content-Length: only a later one is another message.
        const size_t found = FindHeader(std::string_view(buffer_.data() + at_ + 1, end_ - at_ - 1));
        if (found != std::string_view::npos) {
          at_ += found + 1;
          keeping_ = false;
          return LineStep::kCutAtHeader;
        }
      }
      too_long = true;
      keeping_ = false;
      const size_t keep = kHeaderName.size() - 1;
      at_ = end_ - keep;
      scanned = keep;
    }
    if (!Fill()) return LineStep::kEnd;
  }
}

bool FrameReader::ReadBody(size_t length, std::string* body) {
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
  bool length_broken = false;  // a Content-Length that is no number, or two that differ
  bool lengths_differ = false;
  int lines = 0;
  const char* fault = nullptr;
  std::string& line = line_;
  for (;;) {
    if (lines == 0 && fault == nullptr) {
      headerStart_ = at_;
      keeping_ = true;
    }
    const LineStep step = ReadLine(&line);
    if (step == LineStep::kEnd) return FrameStep::kEnd;
    if (step == LineStep::kCutAtHeader) {
      // The reader stands at the next message's header; this one's length is not to be used.
      keeping_ = false;
      *problem = "malformed message header: a header line is too long";
      return FrameStep::kRefused;
    }
    if (step == LineStep::kTooLong) {
      fault = "a header line is too long";
      continue;
    }
    if (line.empty()) {
      if (lines == 0 && fault == nullptr) continue;  // blank lines between messages
      break;
    }
    if (++lines > kHeaderLinesMax) {
      fault = "too many header lines";
      keeping_ = false;
    }
    const size_t colon = line.find(':');
    if (colon == std::string::npos) {
      fault = "a header line has no ':'";
      continue;
    }
    const std::string_view name = Trim(std::string_view(line).substr(0, colon));
    if (!EqualsNoCase(name, "Content-Length")) continue;
    const int64_t value = ParseLength(Trim(std::string_view(line).substr(colon + 1)), kSkippable);
    if (value < 0) {
      fault = "the Content-Length is no number";
      length_broken = true;
    } else if (length >= 0 && value != length) {
      fault = "two Content-Length headers that differ";
      length_broken = true;
      lengths_differ = true;
    }
    length = value;
  }
  const bool kept = keeping_;
  keeping_ = false;
  if (fault == nullptr && length < 0) fault = "the header has no Content-Length";
  // Each refusal is said once the reader stands after the message: should the words find no
  // memory, the reader has moved on all the same.
  if (fault != nullptr) {
    if (length >= 0 && !length_broken) {
      if (!Skip(length)) return FrameStep::kEnd;
    } else {
      // Which bytes are the body is not known: the next message begins at the next header,
      // which may stand inside this one's lines when its body ran into them. Two lengths
      // that differ are both this header's own: the next header is after its blank line,
      // never the second of them.
      SeekHeader(kept && !lengths_differ ? headerStart_ + 1 : at_);
    }
    *problem = std::string("malformed message header: ") + fault;
    return FrameStep::kRefused;
  }
  if (length > kMessageBytesMax) {
    if (!Skip(length)) return FrameStep::kEnd;
    *problem = "message of " + std::to_string(length) + " bytes refused: larger than 64 MiB";
    return FrameStep::kRefused;
  }
  try {
    body->clear();
    body->reserve(static_cast<size_t>(length));
  } catch (const std::bad_alloc&) {
    // No room for the body: it is read past, and the messages after it are read as ever.
    std::string().swap(*body);
    if (!Skip(length)) return FrameStep::kEnd;
    *problem = "message of " + std::to_string(length) +
               " bytes refused: the server had no memory to read it";
    return FrameStep::kRefused;
  }
  if (ReadBody(static_cast<size_t>(length), body)) return FrameStep::kMessage;
  // The input ended inside the body: a length longer than the body may have taken in the
  // messages after it, whose header then stands in what was read.
  const size_t found = FindHeader(*body);
  if (found == std::string::npos) return FrameStep::kEnd;
  const bool put_back = PutBack(std::string_view(*body).substr(found));
  *problem = "message of " + std::to_string(length) +
             (put_back ? " bytes refused: the input ended before its end, and a header stands in it"
                       : " bytes refused: the input ended before its end, and the server had no "
                         "memory to read the messages in it");
  return FrameStep::kRefused;
}

std::string Frame(std::string_view body) {
  std::string message = "Content-Length: " + std::to_string(body.size()) + "\r\n\r\n";
  message += body;
  return message;
}

}  // namespace orvcat::lsp
