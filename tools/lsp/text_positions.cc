#include "lsp/text_positions.h"

#include <algorithm>
#include <cstring>

namespace orvcat::lsp {
namespace {

// The end of the content of the client's line: before the LF, CR LF or CR that begins the
// next line, or the end of the buffer for the last.
int64_t ContentEnd(const LineIndex& index, std::string_view bytes, int64_t line) {
  const auto next = static_cast<size_t>(line + 1);
  if (next >= index.starts.size()) return static_cast<int64_t>(bytes.size());
  int64_t end = index.starts[next] - 1;
  if (end > index.starts[next - 1] && bytes[static_cast<size_t>(end)] == '\n' &&
      bytes[static_cast<size_t>(end - 1)] == '\r') {
    --end;
  }
  return end;
}

int64_t Clamp(int64_t value, int64_t low, int64_t high) {
  return std::max(low, std::min(value, high));
}

// Whether the byte at at ends a line: a line feed, or for the client a CR without one after it.
bool EndsLine(std::string_view bytes, size_t at, bool cr_ends) {
  if (bytes[at] == '\n') return true;
  return cr_ends && bytes[at] == '\r' && (at + 1 == bytes.size() || bytes[at + 1] != '\n');
}

// A start depends on the byte before it and, after a CR, on its own byte; so the starts from
// each change's start to its end are the only ones to look at anew.
std::vector<int64_t> UpdateStarts(const std::vector<int64_t>& starts, std::string_view bytes,
                                  const std::vector<ByteChange>& changes, bool cr_ends) {
  std::vector<int64_t> updated;
  updated.reserve(starts.size());
  updated.push_back(0);  // the first line always starts at 0
  size_t next = 1;
  int64_t delta = 0;  // how far the bytes after the changes so far have moved
  for (const ByteChange& change : changes) {
    const int64_t from = std::max<int64_t>(change.start, 1);
    for (; next < starts.size() && starts[next] < from; ++next) {
      updated.push_back(starts[next] + delta);
    }
    while (next < starts.size() && starts[next] <= change.start + change.removed) ++next;
    const int64_t end = std::min<int64_t>(change.start + delta + change.inserted,
                                          static_cast<int64_t>(bytes.size()));
    for (int64_t at = from - 1 + delta; at < end; ++at) {
      if (EndsLine(bytes, static_cast<size_t>(at), cr_ends)) updated.push_back(at + 1);
    }
    delta += change.inserted - change.removed;
  }
  for (; next < starts.size(); ++next) updated.push_back(starts[next] + delta);
  return updated;
}

}  // namespace

void UpdateLines(LineIndex& index, std::string_view bytes, const std::vector<ByteChange>& changes) {
  index.starts = UpdateStarts(index.starts, bytes, changes, index.loneCrEndsLine);
  index.lfStarts = UpdateStarts(index.lfStarts, bytes, changes, false);
}

LineIndex IndexLines(std::string_view bytes, bool lone_cr_ends_line) {
  LineIndex index;
  index.loneCrEndsLine = lone_cr_ends_line;
  index.starts.push_back(0);
  index.lfStarts.push_back(0);
  const char* data = bytes.data();
  const size_t size = bytes.size();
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
      if (cr_at + 1 != stop || lf == nullptr)
        index.starts.push_back(static_cast<int64_t>(cr_at + 1));
      cr = cr_at + 1 < stop ? std::memchr(data + cr_at + 1, '\r', stop - cr_at - 1) : nullptr;
    }
    if (lf == nullptr) break;
    index.starts.push_back(static_cast<int64_t>(stop + 1));
    index.lfStarts.push_back(static_cast<int64_t>(stop + 1));
    at = stop + 1;
  }
  return index;
}

Position PositionOf(const LineIndex& index, std::string_view bytes, int64_t offset,
                    BufferEncoding buffer, PositionEncoding units, const KnownPosition* near) {
  offset = Clamp(offset, 0, static_cast<int64_t>(bytes.size()));
  const auto after = std::upper_bound(index.starts.begin(), index.starts.end(), offset);
  const int64_t line = (after - index.starts.begin()) - 1;
  int64_t at = index.starts[static_cast<size_t>(line)];
  int64_t character = 0;
  if (near != nullptr && near->position.line == line && near->offset >= at &&
      near->offset <= offset) {
    at = near->offset;
    character = near->position.character;
  }
  while (at < offset) {
    const BufferChar c = CharAt(bytes, static_cast<size_t>(at), buffer, units);
    at += c.bytes;
    character += c.units;
  }
  return {line, character};
}

int64_t OffsetOf(const LineIndex& index, std::string_view bytes, Position position,
                 BufferEncoding buffer, PositionEncoding units, const KnownPosition* near,
                 KnownPosition* reached) {
  const auto lines = static_cast<int64_t>(index.starts.size());
  if (position.line < 0) return 0;
  if (position.line >= lines) return static_cast<int64_t>(bytes.size());
  int64_t at = index.starts[static_cast<size_t>(position.line)];
  const int64_t end = ContentEnd(index, bytes, position.line);
  int64_t character = 0;
  if (near != nullptr && near->position.line == position.line && near->offset >= at &&
      near->offset <= end && near->position.character <= position.character) {
    at = near->offset;
    character = near->position.character;
  }
  while (at < end && character < position.character) {
    const BufferChar c = CharAt(bytes, static_cast<size_t>(at), buffer, units);
    at += c.bytes;
    character += c.units;
  }
  if (reached != nullptr && at <= end) *reached = {at, {position.line, character}};
  return std::min(at, end);
}

int64_t OffsetOfLintPlace(const LineIndex& index, int64_t bytes_size, int64_t line,
                          int64_t column) {
  const auto lines = static_cast<int64_t>(index.lfStarts.size());
  if (line < 1) return 0;
  if (line > lines) return bytes_size;
  return Clamp(index.lfStarts[static_cast<size_t>(line - 1)] + column - 1, 0, bytes_size);
}

}  // namespace orvcat::lsp
