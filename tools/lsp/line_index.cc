#include "lsp/line_index.h"

#include <algorithm>
#include <cstring>

namespace orvcat::lsp {
namespace {

// Whether the byte at at ends a line: a line feed, or for the client a CR without one after it.
bool EndsLine(std::string_view bytes, size_t at, bool cr_ends) {
  if (bytes[at] == '\n') return true;
  return cr_ends && bytes[at] == '\r' && (at + 1 == bytes.size() || bytes[at + 1] != '\n');
}

// A start depends on the byte before it and, after a CR, on its own byte; so the starts from
// each change's start to its end are the only ones to look at anew. *lone_cr, when given, is
// set when a CR without a LF after it ends a line among them.
LineStarts UpdateStarts(const LineStarts& starts, std::string_view bytes,
                        const std::vector<ByteChange>& changes, bool cr_ends, bool* lone_cr) {
  LineStarts updated;
  updated.reserve(starts.size());
  updated.push_back(0);  // the first line always starts at 0
  size_t next = 1;
  int64_t delta = 0;  // how far the bytes after the changes so far have moved
  for (const ByteChange& change : changes) {
    const int64_t from = std::max<int64_t>(change.start, 1);
    for (; next < starts.size() && starts[next] < from; ++next) {
      updated.push_back(static_cast<uint32_t>(starts[next] + delta));
    }
    while (next < starts.size() && starts[next] <= change.start + change.removed) ++next;
    const int64_t end = std::min<int64_t>(change.start + delta + change.inserted,
                                          static_cast<int64_t>(bytes.size()));
    for (int64_t at = from - 1 + delta; at < end; ++at) {
      if (EndsLine(bytes, static_cast<size_t>(at), cr_ends)) {
        if (lone_cr != nullptr && bytes[static_cast<size_t>(at)] == '\r') *lone_cr = true;
        updated.push_back(static_cast<uint32_t>(at + 1));
      }
    }
    delta += change.inserted - change.removed;
  }
  for (; next < starts.size(); ++next) {
    updated.push_back(static_cast<uint32_t>(starts[next] + delta));
  }
  return updated;
}

// Orvcat's line starts of bytes, in an array of exactly their count.
LineStarts LfStartsOf(std::string_view bytes) {
  LineStarts starts;
  starts.reserve(static_cast<size_t>(std::count(bytes.begin(), bytes.end(), '\n')) + 1);
  starts.push_back(0);
  for (size_t at = 0; at < bytes.size();) {
    const void* lf = std::memchr(bytes.data() + at, '\n', bytes.size() - at);
    if (lf == nullptr) break;
    at = static_cast<size_t>(static_cast<const char*>(lf) - bytes.data()) + 1;
    starts.push_back(static_cast<uint32_t>(at));
  }
  return starts;
}

}  // namespace

void UpdateLines(LineIndex& index, std::string_view bytes, const std::vector<ByteChange>& changes) {
  bool lone_cr = false;
  index.starts = UpdateStarts(index.starts, bytes, changes, index.loneCrEndsLine, &lone_cr);
  if (!index.lfShared) {
    index.lfOnly = UpdateStarts(index.lfOnly, bytes, changes, false, nullptr);
  } else if (lone_cr) {
    // A lone CR now ends a client's line: orvcat's lines part from the client's here.
    index.lfOnly = LfStartsOf(bytes);
    index.lfShared = false;
  }
}

LineIndex IndexLines(std::string_view bytes, bool lone_cr_ends_line) {
  LineIndex index;
  index.loneCrEndsLine = lone_cr_ends_line;
  const char* data = bytes.data();
  const size_t size = bytes.size();
  // Counted first, so that the array is made once at its size: a text of empty lines is
  // all line starts.
  index.starts.reserve(static_cast<size_t>(std::count(bytes.begin(), bytes.end(), '\n')) + 1);
  index.starts.push_back(0);
  bool lone_cr = false;
  size_t at = 0;
  // Most texts hold no carriage return but at line ends, so the scan looks for line feeds
  // and checks the byte before each.
  while (at < size) {
    const void* lf = std::memchr(data + at, '\n', size - at);
    const size_t stop =
        lf != nullptr ? static_cast<size_t>(static_cast<const char*>(lf) - data) : size;
    const void* first = lone_cr_ends_line ? std::memchr(data + at, '\r', stop - at) : nullptr;
    for (const void* cr = first; cr != nullptr;) {
      const auto cr_at = static_cast<size_t>(static_cast<const char*>(cr) - data);
      if (cr_at + 1 != stop || lf == nullptr) {
        index.starts.push_back(static_cast<uint32_t>(cr_at + 1));
        lone_cr = true;
      }
      cr = cr_at + 1 < stop ? std::memchr(data + cr_at + 1, '\r', stop - cr_at - 1) : nullptr;
    }
    if (lf == nullptr) break;
    index.starts.push_back(static_cast<uint32_t>(stop + 1));
    at = stop + 1;
  }
  if (lone_cr) {
    index.lfShared = false;
    index.lfOnly = LfStartsOf(bytes);
  }
  return index;
}

int64_t StartsAdded(const LineIndex& index, std::string_view bytes, int64_t start, int64_t removed,
                    std::string_view replacement) {
  const LineStarts& starts = index.starts;
  const int64_t from = std::max<int64_t>(start, 1);
  const auto gone = std::upper_bound(starts.begin(), starts.end(), start + removed) -
                    std::lower_bound(starts.begin(), starts.end(), from);
  // The bytes after the edit, as it leaves them, from the one before it.
  const auto at = [&](int64_t i) -> int {
    if (i < start) return static_cast<unsigned char>(bytes[static_cast<size_t>(i)]);
    const int64_t inside = i - start;
    if (inside < static_cast<int64_t>(replacement.size())) {
      return static_cast<unsigned char>(replacement[static_cast<size_t>(inside)]);
    }
    const int64_t after = start + removed + inside - static_cast<int64_t>(replacement.size());
    return after < static_cast<int64_t>(bytes.size())
               ? static_cast<unsigned char>(bytes[static_cast<size_t>(after)])
               : -1;
  };
  int64_t brought = 0;
  for (int64_t i = from - 1; i < start + static_cast<int64_t>(replacement.size()); ++i) {
    const int c = at(i);
    if (c == '\n' || (index.loneCrEndsLine && c == '\r' && at(i + 1) != '\n')) ++brought;
  }
  return brought - static_cast<int64_t>(gone);
}

}  // namespace orvcat::lsp
