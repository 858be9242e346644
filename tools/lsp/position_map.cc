/*
 * Converts between byte offsets and the client's line and character by finding the line in an
 * index and then counting characters along it. PositionOf and OffsetOf do the counting on the
 * bytes as they stand, while PositionMap adds two things: a memory of two places to count on from,
 * and the extra width of characters that the buffer holds only as '?'. The remembered places leave
 * that extra width out, so a change to the unsaveable list alone does not make them stale. The
 * const lookups write to this memory, so lookups on one map from several threads need a lock
 * around them.
 */
#include "lsp/position_map.h"

#include <algorithm>

#include "lsp/unsaveable_chars.h"

namespace orvcat::lsp {
namespace {

// The end of the content of the client's line: before the LF, CR LF or CR that begins the
// next line, or the end of the buffer for the last.
int64_t ContentEnd(const LineIndex& index, std::string_view bytes, int64_t line) {
  const auto next = static_cast<size_t>(line + 1);
  if (next >= index.starts.size()) return static_cast<int64_t>(bytes.size());
  int64_t end = index.starts[next] - 1;
  // In "ab\r\ncd" the second line starts at 4, so end is first 3, the LF, and then 2, the CR. The
  // comparison with the line's start keeps the look at end - 1 inside the line when the line is
  // empty.
  if (end > index.starts[next - 1] && bytes[static_cast<size_t>(end)] == '\n' &&
      bytes[static_cast<size_t>(end - 1)] == '\r') {
    --end;
  }
  return end;
}

int64_t Clamp(int64_t value, int64_t low, int64_t high) {
  return std::max(low, std::min(value, high));
}

// Binary search for the first mark at or after offset; the list must be sorted by offset.
std::vector<Unsaveable>::const_iterator FirstFrom(const std::vector<Unsaveable>& list,
                                                  int64_t offset) {
  return std::lower_bound(list.begin(), list.end(), offset,
                          [](const Unsaveable& u, int64_t wanted) { return u.offset < wanted; });
}

// The units the client counts for the unsaveable characters of list in [begin, end) beyond
// the one that each '?' counts.
int64_t WidthBefore(const std::vector<Unsaveable>& list, int64_t begin, int64_t end,
                    PositionEncoding units) {
  int64_t extra = 0;
  for (auto at = FirstFrom(list, begin); at != list.end() && at->offset < end; ++at) {
    extra += UnitsOf(at->codePoint, units) - 1;
  }
  return extra;
}

}  // namespace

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
  // Whole characters are stepped over, so an offset inside a multi-byte character gets the
  // position after it.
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
  // A known place helps only if it is on this line and not past the wanted character, since the
  // count runs forward only.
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
  // The place kept holds the character really counted, not the one asked for: character 50 on a
  // line of 10 units is kept as 10. A step that ran past the line's content is not kept.
  if (reached != nullptr && at <= end) *reached = {at, {position.line, character}};
  return std::min(at, end);
}

void PositionMap::Reset(std::string_view bytes, std::vector<Unsaveable> unsaveable,
                        BufferEncoding buffer, PositionEncoding units, bool lone_cr_ends_line) {
  Forget(0);
  buffer_ = buffer;
  units_ = units;
  unsaveable_ = std::move(unsaveable);
  lines_ = IndexLines(bytes, lone_cr_ends_line);
}

void PositionMap::Reindex(std::string_view before, std::string_view after) {
  Forget(0);
  RemapUnsaveable(unsaveable_, before, after);
  lines_ = IndexLines(after, lines_.loneCrEndsLine);
}

// Places before the first change stay known, which relies on no later change starting before it.
// The unsaveable characters are not touched here; SpliceUnsaveable brings those up to date.
void PositionMap::Update(std::string_view bytes, const std::vector<ByteChange>& changes) {
  if (changes.empty()) return;
  Forget(changes.front().start);
  UpdateLines(lines_, bytes, changes);
}

// The index does not say which bytes differ, so every known place is dropped.
void PositionMap::RestoreLines(LineIndex lines) {
  Forget(0);
  lines_ = std::move(lines);
}

// The qualified name reaches the free function, which this member of the same name hides.
void PositionMap::SpliceUnsaveable(int64_t start, int64_t removed,
                                   const std::vector<Unsaveable>& marks, int64_t inserted) {
  ::orvcat::lsp::SpliceUnsaveable(unsaveable_, start, removed, marks, inserted);
}

// The count of line feed starts at or before offset is already the 1-based line: with starts 0 and
// 4, offset 4 gives 2.
int64_t PositionMap::LintLineAt(int64_t offset) const {
  const LineStarts& starts = lines_.LfStarts();
  return std::upper_bound(starts.begin(), starts.end(), offset) - starts.begin();
}

int64_t PositionMap::OffsetOfLintPlace(std::string_view bytes, int64_t line, int64_t column) const {
  const auto bytes_size = static_cast<int64_t>(bytes.size());
  const auto lines = static_cast<int64_t>(lines_.LfStarts().size());
  if (line < 1) return 0;
  if (line > lines) return bytes_size;
  // Line and column both count from 1: a line starting at 4 with column 3 gives offset 6.
  return Clamp(lines_.LfStarts()[static_cast<size_t>(line - 1)] + column - 1, 0, bytes_size);
}

// May return a place on an earlier line; PositionOf checks the line and then counts from the
// line's start instead.
const KnownPosition* PositionMap::NearOffset(int64_t offset) const {
  const KnownPosition* best = nullptr;
  for (const KnownPosition& place : recent_) {
    if (place.offset <= offset && (best == nullptr || place.offset > best->offset)) best = &place;
  }
  return best;
}

const KnownPosition* PositionMap::NearPosition(Position position) const {
  const KnownPosition* best = nullptr;
  for (const KnownPosition& place : recent_) {
    if (place.position.line == position.line && place.position.character <= position.character &&
        (best == nullptr || place.offset > best->offset)) {
      best = &place;
    }
  }
  return best;
}

void PositionMap::Forget(int64_t changed_from) {
  // The position of an offset hangs on the bytes before it and, after a CR, on its own.
  for (KnownPosition& place : recent_) {
    if (changed_from <= place.offset) place = {};
  }
}

void PositionMap::Remember(KnownPosition place) const {
  // The two places furthest on are kept: a finding's range ends past where the next finding
  // of the same read begins, and a note looks back at the item it counts.
  if (place.offset == recent_[0].offset || place.offset == recent_[1].offset) return;
  // Only the place further back is ever replaced: with 10 and 40 known, 25 replaces 10, while 5 is
  // ignored.
  KnownPosition& behind = recent_[0].offset <= recent_[1].offset ? recent_[0] : recent_[1];
  if (place.offset > behind.offset) behind = place;
}

Position PositionMap::PositionAt(std::string_view bytes, int64_t offset) const {
  const Position position = BytePositionAt(bytes, offset);
  if (unsaveable_.empty()) return position;
  const int64_t begin = lines_.starts[static_cast<size_t>(position.line)];
  // Only marks on this line and before offset count, as characters start again at 0 on each line.
  return {position.line, position.character + WidthBefore(unsaveable_, begin, offset, units_)};
}

int64_t PositionMap::OffsetAt(std::string_view bytes, Position position) const {
  const auto lines = static_cast<int64_t>(lines_.starts.size());
  if (unsaveable_.empty() || position.line < 0 || position.line >= lines) {
    return ByteOffsetAt(bytes, position);
  }
  // Each unsaveable character before the client's place counts one unit as a '?'.
  const int64_t begin = lines_.starts[static_cast<size_t>(position.line)];
  int64_t extra = 0;
  // With UTF-16 units and U+1F600 at byte 2 of the first line, after two ASCII characters, client
  // character 4 is past the mark, so extra becomes 1 and byte character 3 is looked up. Character
  // 3 falls inside the mark and gives offset 3, its end; character 2 stops the loop with nothing
  // to take off.
  for (auto at = FirstFrom(unsaveable_, begin); at != unsaveable_.end(); ++at) {
    const Position mark = BytePositionAt(bytes, at->offset);
    if (mark.line != position.line) break;
    const int64_t client = mark.character + extra;
    const int width = UnitsOf(at->codePoint, units_);
    if (position.character >= client + width) {
      extra += width - 1;
    } else {
      // A place inside the character stands for its end.
      if (position.character > client) return at->offset + 1;
      break;
    }
  }
  return ByteOffsetAt(bytes, {position.line, position.character - extra});
}

Position PositionMap::BytePositionAt(std::string_view bytes, int64_t offset) const {
  offset = std::clamp<int64_t>(offset, 0, static_cast<int64_t>(bytes.size()));
  const Position position = PositionOf(lines_, bytes, offset, buffer_, units_, NearOffset(offset));
  Remember({offset, position});
  return position;
}

int64_t PositionMap::ByteOffsetAt(std::string_view bytes, Position position) const {
  // The offset -1 shows afterwards whether OffsetOf counted to a place; it leaves reached alone
  // for a line outside the buffer, and then nothing is remembered.
  KnownPosition reached{-1, {}};
  const int64_t offset =
      OffsetOf(lines_, bytes, position, buffer_, units_, NearPosition(position), &reached);
  if (reached.offset >= 0) Remember(reached);
  return offset;
}

}  // namespace orvcat::lsp
