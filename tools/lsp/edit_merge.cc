#include "lsp/edit_merge.h"

#include <algorithm>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "lsp/line_ends.h"
#include "lsp/line_index.h"
#include "lsp/position_map.h"
#include "lsp/unsaveable_chars.h"

namespace orvcat::lsp {
namespace {

// What one change replaced, to take it back.
struct Undo {
  int64_t start;
  int64_t inserted;
  std::string removed;
  // Set for edits spliced together: removed then holds the whole buffer before them.
  std::optional<LineIndex> lines;
};

// An edit not yet spliced in.
struct Edit {
  int64_t start;
  int64_t removed;
  std::string replacement;
  std::vector<Unsaveable> marks;  // of the replacement, offsets within it
};

// Edits found in the buffer as it stands, to splice in one pass: each lies before the one
// before it, or each after it; lineDelta and byteDelta say how far the edits so far move
// what lies after them.
struct PendingEdits {
  std::vector<Edit> edits;
  bool ascending = false;
  int64_t lineDelta = 0;
  int64_t byteDelta = 0;
  // The client's positions of the first edit's start and of its replacement's end, once a
  // change was looked for in it.
  std::optional<Position> firstAt;
  std::optional<Position> endAt;
};

// A change found inside the one pending edit's replacement, or touching it, or reaching back
// from it to bytes before the edit: the bytes of the replacement it replaces (from below 0 for
// those before it) and, from 0 on, the line starts it adds.
struct Inside {
  int64_t from = 0;
  int64_t to = 0;
  int64_t linesAdded = 0;
};

// The changes of one message on one buffer, with how to take back those made so far.
class Merge {
 public:
  explicit Merge(Document& document) : document_(document), map_(document.positions) {}

  MergeStop Run(const std::vector<TextChange>& changes, size_t bytes_max, size_t open_room);

 private:
  // The edit a change's range stands for in the buffer as it stands.
  Edit Find(const TextChange& change) const;
  // Replaces removed bytes at start by replacement, the lines with them.
  void Splice(int64_t start, int64_t removed, std::string_view replacement);
  // Splices the pending edits in one pass, keeps how to take them back, and empties pending.
  void SpliceAll();
  // Whether range, found to end at end, lies wholly before the byte limit.
  bool Before(const Range& range, int64_t end, int64_t limit) const;
  // Whether range, in the buffer as the pending edits leave it, lies wholly after them on
  // lines they do not touch; then *edit is the change, in the buffer as it stands.
  bool After(const Range& range, Edit* edit) const;
  // Whether range, in the buffer as the one pending edit leaves it, ends within that edit's
  // replacement or touches it, from there or from before the edit; then *inside says where,
  // and what replacement would add.
  bool Within(const Range& range, std::string_view replacement,
              const std::vector<Unsaveable>& marks, Inside* inside);
  // Takes every change made so far back, the last first.
  void TakeBack(std::vector<Unsaveable> unsaveable);

  Document& document_;
  PositionMap& map_;
  PendingEdits pending_;
  std::vector<Undo> undos_;
  // undos_ holds the whole buffer and its lines as one change of this message found them: the
  // changes after it need no undo of their own, so that a message of many changes at places
  // that alternate keeps one copy of the buffer, not one a change.
  bool wholeKept_ = false;
};

Edit Merge::Find(const TextChange& change) const {
  if (!change.range) return {0, static_cast<int64_t>(document_.bytes.size()), {}, {}};
  int64_t start = map_.OffsetAt(document_.bytes, change.range->start);
  int64_t end = map_.OffsetAt(document_.bytes, change.range->end);
  if (end < start) std::swap(start, end);
  return {start, end - start, {}, {}};
}

void Merge::Splice(int64_t start, int64_t removed, std::string_view replacement) {
  document_.bytes.replace(static_cast<size_t>(start), static_cast<size_t>(removed), replacement);
  // The next change of the same message counts its positions in the changed buffer.
  map_.Update(document_.bytes, {{start, removed, static_cast<int64_t>(replacement.size())}});
}

void Merge::SpliceAll() {
  std::vector<Edit>& edits = pending_.edits;
  std::string& bytes = document_.bytes;
  if (edits.size() == 1) {
    // One edit is spliced in place, which moves only what lies after it.
    const Edit& edit = edits.front();
    if (!wholeKept_) {
      undos_.push_back(
          {edit.start,
           static_cast<int64_t>(edit.replacement.size()),
           bytes.substr(static_cast<size_t>(edit.start), static_cast<size_t>(edit.removed)),
           {}});
    }
    Splice(edit.start, edit.removed, edit.replacement);
    map_.SpliceUnsaveable(edit.start, edit.removed, edit.marks,
                          static_cast<int64_t>(edit.replacement.size()));
  } else if (!edits.empty()) {
    if (!pending_.ascending) std::reverse(edits.begin(), edits.end());
    std::string spliced;
    spliced.reserve(static_cast<size_t>(static_cast<int64_t>(bytes.size()) + pending_.byteDelta));
    std::vector<ByteChange> changes;
    changes.reserve(edits.size());
    size_t copied = 0;
    for (const Edit& edit : edits) {
      const auto start = static_cast<size_t>(edit.start);
      spliced.append(bytes, copied, start - copied);
      spliced += edit.replacement;
      copied = start + static_cast<size_t>(edit.removed);
      changes.push_back({edit.start, edit.removed, static_cast<int64_t>(edit.replacement.size())});
    }
    spliced.append(bytes, copied, std::string::npos);
    std::optional<LineIndex> lines;
    if (!wholeKept_) lines = map_.lines();
    map_.Update(spliced, changes);
    std::swap(bytes, spliced);
    if (!wholeKept_) {
      undos_.push_back({0, 0, std::move(spliced), std::move(lines)});
      wholeKept_ = true;
    }
    // Each edit in turn, in the buffer the ones before it left.
    int64_t moved = 0;
    for (const Edit& edit : edits) {
      const auto inserted = static_cast<int64_t>(edit.replacement.size());
      map_.SpliceUnsaveable(edit.start + moved, edit.removed, edit.marks, inserted);
      moved += inserted - edit.removed;
    }
  }
  pending_ = {};
}

void Merge::TakeBack(std::vector<Unsaveable> unsaveable) {
  // What is still pending was never spliced; the rest is taken back in the reverse order,
  // each change finding the buffer as it left it.
  for (auto undo = undos_.rbegin(); undo != undos_.rend(); ++undo) {
    if (!undo->lines) {
      Splice(undo->start, undo->inserted, undo->removed);
      continue;
    }
    document_.bytes = std::move(undo->removed);
    map_.RestoreLines(std::move(*undo->lines));
  }
  map_.RestoreUnsaveable(std::move(unsaveable));
}

MergeStop Merge::Run(const std::vector<TextChange>& changes, size_t bytes_max, size_t open_room) {
  const std::vector<Unsaveable> unsaveable = map_.unsaveable();
  for (const TextChange& change : changes) {
    std::vector<Unsaveable> marks;
    std::string replacement = SavedForm(change.text, document_.lineEnds, map_.buffer(), &marks);
    // Typing at one place: each change lands in the text the one before it put in, so the
    // two make one edit, found without looking in the buffer, which is not spliced once a
    // keystroke.
    Inside inside;
    const bool within = change.range && pending_.edits.size() == 1 &&
                        Within(*change.range, replacement, marks, &inside);
    Edit edit{0, inside.to - inside.from, {}, {}};
    if (!within) edit = Find(change);
    if (!within && !pending_.edits.empty()) {
      const Edit& last = pending_.edits.back();
      const bool before = change.range && !pending_.ascending &&
                          Before(*change.range, edit.start + edit.removed, last.start);
      const bool after = !before && change.range &&
                         (pending_.edits.size() == 1 || pending_.ascending) &&
                         After(*change.range, &edit);
      if (after) pending_.ascending = true;
      if (!before && !after) {
        SpliceAll();
        edit = Find(change);
      }
    }
    const size_t now = document_.bytes.size() + static_cast<size_t>(pending_.byteDelta);
    const size_t size = now - static_cast<size_t>(edit.removed) + replacement.size();
    MergeStop stop = MergeStop::kMerged;
    if (size > bytes_max) {
      stop = MergeStop::kBytesMax;
    } else if (size > open_room) {
      stop = MergeStop::kOpenRoom;
    }
    if (stop != MergeStop::kMerged) {
      TakeBack(unsaveable);
      return stop;
    }
    if (within && inside.from < 0) {
      // Reaching back before the edit (a key that takes back the character before it): the
      // edit begins earlier, and its replacement is the change's text and what is left of it.
      Edit& last = pending_.edits.back();
      std::vector<Unsaveable> kept = std::move(marks);
      for (const Unsaveable& u : last.marks) {
        if (u.offset >= inside.to) {
          kept.push_back(
              {u.offset - inside.to + static_cast<int64_t>(replacement.size()), u.codePoint});
        }
      }
      last.marks = std::move(kept);
      last.start += inside.from;
      last.removed -= inside.from;
      last.replacement = replacement + last.replacement.substr(static_cast<size_t>(inside.to));
      pending_.lineDelta =
          StartsAdded(map_.lines(), document_.bytes, last.start, last.removed, last.replacement);
      pending_.byteDelta = static_cast<int64_t>(last.replacement.size()) - last.removed;
      pending_.firstAt.reset();
      continue;
    }
    if (within) {
      Edit& last = pending_.edits.back();
      SpliceUnsaveable(last.marks, inside.from, inside.to - inside.from, marks,
                       static_cast<int64_t>(replacement.size()));
      last.replacement.replace(static_cast<size_t>(inside.from),
                               static_cast<size_t>(inside.to - inside.from), replacement);
      pending_.lineDelta += inside.linesAdded;
      pending_.byteDelta += static_cast<int64_t>(replacement.size()) - (inside.to - inside.from);
      continue;
    }
    edit.replacement = std::move(replacement);
    edit.marks = std::move(marks);
    if (change.range) {
      pending_.lineDelta +=
          StartsAdded(map_.lines(), document_.bytes, edit.start, edit.removed, edit.replacement);
      pending_.byteDelta += static_cast<int64_t>(edit.replacement.size()) - edit.removed;
      pending_.edits.push_back(std::move(edit));
      continue;
    }
    if (!wholeKept_) {
      undos_.push_back({0, static_cast<int64_t>(edit.replacement.size()), document_.bytes, {}});
    }
    Splice(0, edit.removed, edit.replacement);
    map_.SpliceUnsaveable(0, edit.removed, edit.marks,
                          static_cast<int64_t>(edit.replacement.size()));
  }
  SpliceAll();
  return MergeStop::kMerged;
}

bool Merge::After(const Range& range, Edit* edit) const {
  // A line wholly after the last edit is a line of the buffer as it stands, moved by the lines
  // the edits added; its start must lie past the edit's end, whose start is found anew.
  const Edit& last = pending_.edits.back();
  const LineStarts& starts = map_.lines().starts;
  const int64_t first_line = std::min(range.start.line, range.end.line) - pending_.lineDelta;
  const int64_t last_line = std::max(range.start.line, range.end.line) - pending_.lineDelta;
  if (first_line < 0 || last_line >= static_cast<int64_t>(starts.size()) ||
      starts[static_cast<size_t>(first_line)] <= last.start + last.removed) {
    return false;
  }
  const std::string& bytes = document_.bytes;
  int64_t start =
      map_.OffsetAt(bytes, {range.start.line - pending_.lineDelta, range.start.character});
  int64_t end = map_.OffsetAt(bytes, {range.end.line - pending_.lineDelta, range.end.character});
  if (end < start) std::swap(start, end);
  *edit = {start, end - start, {}, {}};
  return true;
}

bool Merge::Within(const Range& range, std::string_view replacement,
                   const std::vector<Unsaveable>& marks, Inside* inside) {
  const Edit& last = pending_.edits.back();
  const std::string& bytes = document_.bytes;
  // The edit's start keeps its position, and is still where a line begins or not, when the
  // byte before it is no CR and ends no character that what follows could continue.
  if (last.start > 0) {
    const auto before = static_cast<unsigned char>(bytes[static_cast<size_t>(last.start - 1)]);
    if (before == '\r' || (before >= 0x80 && map_.buffer() == BufferEncoding::kUtf8)) return false;
  }
  if (!pending_.firstAt) pending_.firstAt = map_.PositionAt(bytes, last.start);
  const Position at = *pending_.firstAt;
  const auto inserted = static_cast<int64_t>(last.replacement.size());
  // Text typed at the replacement's end, on its line, moves only that end along the line: no
  // line start comes or goes, since neither it nor the byte before it is a line's end.
  const auto typed_at_end = [&](Position end) {
    const auto same = [](Position a, Position b) {
      return a.line == b.line && a.character == b.character;
    };
    if (!same(range.start, end) || !same(range.end, end) ||
        replacement.find_first_of("\r\n") != std::string_view::npos ||
        (inserted > 0 && last.replacement.back() == '\r')) {
      return false;
    }
    int64_t units = 0;
    for (size_t i = 0; i < replacement.size();) {
      const BufferChar c = CharAt(replacement, i, map_.buffer(), map_.units());
      i += static_cast<size_t>(c.bytes);
      units += c.units;
    }
    for (const Unsaveable& u : marks) units += UnitsOf(u.codePoint, map_.units()) - 1;
    *inside = {inserted, inserted, 0};
    pending_.endAt = Position{end.line, end.character + units};
    return true;
  };
  if (pending_.endAt && typed_at_end(*pending_.endAt)) return true;
  // The replacement and a few bytes after it are made apart from the buffer, counted from the
  // edit's start: the bytes that could make a line start, a line's end or a character of a
  // place within the replacement lie there, and a place past them lies past it.
  constexpr int64_t kAfter = 8;
  const int64_t rest = last.start + last.removed;
  const int64_t tail = std::min<int64_t>(kAfter, static_cast<int64_t>(bytes.size()) - rest);
  std::string window = last.replacement;
  window.append(bytes, static_cast<size_t>(rest), static_cast<size_t>(tail));
  std::vector<Unsaveable> window_marks = last.marks;
  const std::vector<Unsaveable>& all = map_.unsaveable();
  for (auto mark =
           std::lower_bound(all.begin(), all.end(), rest,
                            [](const Unsaveable&u, int64_t wanted) { return u.offset < wanted; });
       mark != all.end() && mark->offset < rest + tail; ++mark) {
    window_marks.push_back({mark->offset - rest + inserted, mark->codePoint});
  }
  PositionMap lines;
  lines.Reset(window, std::move(window_marks), map_.buffer(), map_.units(),
              map_.lines().loneCrEndsLine);
  if (!pending_.endAt) {
    const Position end = lines.PositionAt(window, inserted);
    pending_.endAt =
        Position{at.line + end.line, end.character + (end.line == 0 ? at.character : 0)};
    if (typed_at_end(*pending_.endAt)) return true;
  }
  // A place in the window's terms, its first line beginning at the edit's start; one before
  // the edit is found in the buffer, whose bytes before the edit are as the edit leaves them.
  const auto place = [&](Position position) {
    if (position.line < at.line ||
        (position.line == at.line && position.character < at.character)) {
      return map_.OffsetAt(bytes, position) - last.start;
    }
    const int64_t character =
        position.line == at.line ? position.character - at.character : position.character;
    return lines.OffsetAt(window, {position.line - at.line, character});
  };
  int64_t from = place(range.start);
  int64_t to = place(range.end);
  if (to < from) std::swap(from, to);
  if (to < 0 || to > inserted) return false;
  inside->from = from;
  inside->to = to;
  if (from >= 0) {
    inside->linesAdded = StartsAdded(lines.lines(), window, from, to - from, replacement);
  }
  pending_.endAt.reset();
  return true;
}

bool Merge::Before(const Range& range, int64_t end, int64_t limit) const {
  // The bytes before limit, and the line starts up to it, are the buffer's as it stands, so a
  // range found there is found as it would be after the pending edits.
  const LineStarts& starts = map_.lines().starts;
  const auto line = static_cast<size_t>(std::max(range.start.line, range.end.line));
  return end < limit && line < starts.size() && starts[line] < limit;
}

}  // namespace

MergeStop MergeChanges(Document& document, const std::vector<TextChange>& changes, size_t bytes_max,
                       size_t open_room) {
  return Merge(document).Run(changes, bytes_max, open_room);
}

}  // namespace orvcat::lsp
