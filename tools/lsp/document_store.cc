#include "lsp/document_store.h"

#include <algorithm>

#include "lsp/unsaveable_chars.h"

namespace orvcat::lsp {
namespace {

// "64 MiB" for a whole count of MiB, else the bytes.
std::string SizeText(size_t bytes) {
  constexpr size_t kMiB = size_t{1} << 20;
  constexpr size_t kKiB = size_t{1} << 10;
  if (bytes >= kMiB && bytes % kMiB == 0) return std::to_string(bytes / kMiB) + " MiB";
  if (bytes >= kKiB && bytes % kKiB == 0) return std::to_string(bytes / kKiB) + " KiB";
  return std::to_string(bytes) + " bytes";
}

// The client's line starts that edit adds to bytes (fewer than none when it takes some away):
// those it brings, from the byte before it to its last, less those it removes.
int64_t StartsAdded(std::string_view bytes, const std::vector<int64_t>& starts, bool lone_cr_ends,
                    int64_t start, int64_t removed, std::string_view replacement) {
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
    if (c == '\n' || (lone_cr_ends && c == '\r' && at(i + 1) != '\n')) ++brought;
  }
  return brought - static_cast<int64_t>(gone);
}

}  // namespace

DocumentStore::DocumentStore(const ServerLimits& limits)
    : limits_(limits), engines_(std::make_unique<EngineStorage>()) {}

void DocumentStore::SetEncodings(BufferEncoding buffer, PositionEncoding units) {
  buffer_ = buffer;
  units_ = units;
}

Document* DocumentStore::Open(std::string_view uri, int64_t version, std::string_view text,
                              std::string* refusal) {
  if (uri.size() > limits_.uriBytes) {
    *refusal = "the document's URI is longer than " + SizeText(limits_.uriBytes);
    return nullptr;
  }
  Document* open = Find(uri);
  std::vector<Unsaveable> unsaveable;
  std::string bytes = EncodeBuffer(WithLineEnds(text, open != nullptr ? open->lineEnds : lineEnds_),
                                   buffer_, &unsaveable);
  if (open == nullptr && documents_.size() >= limits_.documents) {
    *refusal = std::to_string(limits_.documents) +
               " documents are open, the most the server keeps; close one first";
    return nullptr;
  }
  const size_t others = openBytes_ - (open != nullptr ? open->bytes.size() : 0);
  if (bytes.size() > limits_.openBytes - std::min(others, limits_.openBytes)) {
    *refusal = "the open documents would pass " + SizeText(limits_.openBytes) +
               " together; close one first";
    return nullptr;
  }
  if (open == nullptr) {
    open = documents_.emplace(std::string(uri), std::make_unique<Document>()).first->second.get();
    open->uri = std::string(uri);
    open->lineEnds = lineEnds_;
  }
  openBytes_ = others + bytes.size();
  Forget(*open, 0);
  open->version = version;
  open->bytes = std::move(bytes);
  open->unsaveable = std::move(unsaveable);
  open->lines = IndexLines(open->bytes, loneCrEndsLine_);
  Recheck(*open);
  return open;
}

void DocumentStore::Splice(Document& document, int64_t start, int64_t removed,
                           std::string_view replacement) {
  document.bytes.replace(static_cast<size_t>(start), static_cast<size_t>(removed), replacement);
  openBytes_ = openBytes_ - static_cast<size_t>(removed) + replacement.size();
  Forget(document, start);
  // The next change of the same message counts its positions in the changed buffer.
  UpdateLines(document.lines, document.bytes,
              {{start, removed, static_cast<int64_t>(replacement.size())}});
}

void DocumentStore::SpliceAll(Document& document, PendingEdits& pending, std::vector<Undo>& undos) {
  std::vector<Edit>& edits = pending.edits;
  if (edits.size() == 1) {
    // One edit is spliced in place, which moves only what lies after it.
    const Edit& edit = edits.front();
    undos.push_back(
        {edit.start,
         static_cast<int64_t>(edit.replacement.size()),
         document.bytes.substr(static_cast<size_t>(edit.start), static_cast<size_t>(edit.removed)),
         {}});
    Splice(document, edit.start, edit.removed, edit.replacement);
    SpliceUnsaveable(document.unsaveable, edit.start, edit.removed, edit.marks,
                     static_cast<int64_t>(edit.replacement.size()));
  } else if (!edits.empty()) {
    if (!pending.ascending) std::reverse(edits.begin(), edits.end());
    std::string bytes;
    bytes.reserve(
        static_cast<size_t>(static_cast<int64_t>(document.bytes.size()) + pending.byteDelta));
    std::vector<ByteChange> changes;
    changes.reserve(edits.size());
    size_t copied = 0;
    for (const Edit& edit : edits) {
      const auto start = static_cast<size_t>(edit.start);
      bytes.append(document.bytes, copied, start - copied);
      bytes += edit.replacement;
      copied = start + static_cast<size_t>(edit.removed);
      changes.push_back({edit.start, edit.removed, static_cast<int64_t>(edit.replacement.size())});
    }
    bytes.append(document.bytes, copied, std::string::npos);
    openBytes_ = openBytes_ - document.bytes.size() + bytes.size();
    Forget(document, edits.front().start);
    LineIndex lines = document.lines;
    UpdateLines(document.lines, bytes, changes);
    std::swap(document.bytes, bytes);
    undos.push_back({0, 0, std::move(bytes), std::move(lines)});
    // Each edit in turn, in the buffer the ones before it left.
    int64_t moved = 0;
    for (const Edit& edit : edits) {
      const auto inserted = static_cast<int64_t>(edit.replacement.size());
      SpliceUnsaveable(document.unsaveable, edit.start + moved, edit.removed, edit.marks, inserted);
      moved += inserted - edit.removed;
    }
  }
  pending = {};
}

void DocumentStore::Restore(Document& document, Undo& undo) {
  if (!undo.lines) {
    Splice(document, undo.start, undo.inserted, undo.removed);
    return;
  }
  openBytes_ = openBytes_ - document.bytes.size() + undo.removed.size();
  Forget(document, 0);
  document.bytes = std::move(undo.removed);
  document.lines = std::move(*undo.lines);
}

bool DocumentStore::Apply(Document& document, const std::vector<TextChange>& changes,
                          std::string* refusal) {
  refusal->clear();
  std::vector<Undo> undos;
  const std::vector<Unsaveable> unsaveable = document.unsaveable;
  PendingEdits pending;
  for (const TextChange& change : changes) {
    std::vector<Unsaveable> marks;
    std::string replacement =
        EncodeBuffer(WithLineEnds(change.text, document.lineEnds), buffer_, &marks);
    Edit edit{0, static_cast<int64_t>(document.bytes.size()), {}, {}};
    const auto find = [&] {
      if (!change.range) return;
      int64_t start = OffsetAt(document, change.range->start);
      int64_t end = OffsetAt(document, change.range->end);
      if (end < start) std::swap(start, end);
      edit = {start, end - start, {}, {}};
    };
    find();
    if (!pending.edits.empty()) {
      const Edit& last = pending.edits.back();
      const bool before = change.range && !pending.ascending &&
                          Before(document, *change.range, edit.start + edit.removed, last.start);
      const bool after = !before && change.range &&
                         (pending.edits.size() == 1 || pending.ascending) &&
                         After(document, pending, *change.range, &edit);
      if (after) pending.ascending = true;
      if (!before && !after) {
        SpliceAll(document, pending, undos);
        edit = {0, static_cast<int64_t>(document.bytes.size()), {}, {}};
        find();
      }
    }
    const size_t now = document.bytes.size() + static_cast<size_t>(pending.byteDelta);
    const size_t size = now - static_cast<size_t>(edit.removed) + replacement.size();
    const size_t others = openBytes_ - document.bytes.size();
    if (size > kDocumentBytesMax) {
      *refusal = "the buffer would pass 64 MiB";
    } else if (size > limits_.openBytes - std::min(others, limits_.openBytes)) {
      *refusal = "the open documents would pass " + SizeText(limits_.openBytes) + " together";
    }
    if (!refusal->empty()) {
      // What is still pending was never spliced; the rest is taken back in the reverse order,
      // each change finding the buffer as it left it.
      for (auto undo = undos.rbegin(); undo != undos.rend(); ++undo) Restore(document, *undo);
      document.unsaveable = unsaveable;
      return false;
    }
    edit.replacement = std::move(replacement);
    edit.marks = std::move(marks);
    if (change.range) {
      pending.lineDelta += LinesAdded(document, edit);
      pending.byteDelta += static_cast<int64_t>(edit.replacement.size()) - edit.removed;
      pending.edits.push_back(std::move(edit));
      continue;
    }
    undos.push_back({0, static_cast<int64_t>(edit.replacement.size()), document.bytes, {}});
    Splice(document, 0, edit.removed, edit.replacement);
    SpliceUnsaveable(document.unsaveable, 0, edit.removed, edit.marks,
                     static_cast<int64_t>(edit.replacement.size()));
  }
  SpliceAll(document, pending, undos);
  return true;
}

bool DocumentStore::After(const Document& document, const PendingEdits& pending, const Range& range,
                          Edit* edit) {
  // A line wholly after the last edit is a line of the buffer as it stands, moved by the lines
  // the edits added; its start must lie past the edit's end, whose start is found anew.
  const Edit& last = pending.edits.back();
  const std::vector<int64_t>& starts = document.lines.starts;
  const int64_t first_line = std::min(range.start.line, range.end.line) - pending.lineDelta;
  const int64_t last_line = std::max(range.start.line, range.end.line) - pending.lineDelta;
  if (first_line < 0 || last_line >= static_cast<int64_t>(starts.size()) ||
      starts[static_cast<size_t>(first_line)] <= last.start + last.removed) {
    return false;
  }
  int64_t start = OffsetAt(document, {range.start.line - pending.lineDelta, range.start.character});
  int64_t end = OffsetAt(document, {range.end.line - pending.lineDelta, range.end.character});
  if (end < start) std::swap(start, end);
  *edit = {start, end - start, {}, {}};
  return true;
}

int64_t DocumentStore::LinesAdded(const Document& document, const Edit& edit) const {
  return StartsAdded(document.bytes, document.lines.starts, document.lines.loneCrEndsLine,
                     edit.start, edit.removed, edit.replacement);
}

bool DocumentStore::Before(const Document& document, const Range& range, int64_t end,
                           int64_t limit) const {
  // The bytes before limit, and the line starts up to it, are the buffer's as it stands, so a
  // range found there is found as it would be after the pending edits.
  const auto line = static_cast<size_t>(std::max(range.start.line, range.end.line));
  return end < limit && line < document.lines.starts.size() && document.lines.starts[line] < limit;
}

void DocumentStore::Replace(Document& document, std::string bytes) {
  openBytes_ = openBytes_ - document.bytes.size() + bytes.size();
  Forget(document, 0);
  RemapUnsaveable(document.unsaveable, document.bytes, bytes);
  document.bytes = std::move(bytes);
  document.lines = IndexLines(document.bytes, loneCrEndsLine_);
  Recheck(document);
}

void DocumentStore::Recheck(Document& document) {
  document.check = CheckText(document.bytes, engines_->lint, limits_.diagnostics);
  document.catalog.reset();
}

Document* DocumentStore::Find(std::string_view uri) {
  const auto at = documents_.find(uri);
  return at == documents_.end() ? nullptr : at->second.get();
}

const Document* DocumentStore::Find(std::string_view uri) const {
  const auto at = documents_.find(uri);
  return at == documents_.end() ? nullptr : at->second.get();
}

bool DocumentStore::Close(std::string_view uri) {
  const auto at = documents_.find(uri);
  if (at == documents_.end()) return false;
  openBytes_ -= at->second->bytes.size();
  Forget(*at->second, 0);
  documents_.erase(at);
  return true;
}

std::vector<LintFinding> DocumentStore::FindingsOn(const Document& document, int64_t first,
                                                   int64_t last) const {
  const TextCheck& check = document.check;
  if (!check.beyond || last < check.beyond->line) {
    std::vector<LintFinding> found;
    for (const LintFinding& finding : check.findings) {
      if (finding.line >= first && finding.line <= last) found.push_back(finding);
    }
    return found;
  }
  return FindingsOnLines(document.bytes, engines_->lint, first, last, check.findings.size() + 1);
}

int64_t DocumentStore::LintLineAt(const Document& document, int64_t offset) const {
  const std::vector<int64_t>& starts = document.lines.lfStarts;
  return std::upper_bound(starts.begin(), starts.end(), offset) - starts.begin();
}

const CatalogView& DocumentStore::Catalog(Document& document) {
  if (!document.catalog) document.catalog = ViewCatalog(document.bytes, engines_->run);
  return *document.catalog;
}

const KnownPosition* DocumentStore::NearOffset(const Document& document, int64_t offset) const {
  if (recentDocument_ != &document) return nullptr;
  const KnownPosition* best = nullptr;
  for (const KnownPosition& place : recent_) {
    if (place.offset <= offset && (best == nullptr || place.offset > best->offset)) best = &place;
  }
  return best;
}

const KnownPosition* DocumentStore::NearPosition(const Document& document,
                                                 Position position) const {
  if (recentDocument_ != &document) return nullptr;
  const KnownPosition* best = nullptr;
  for (const KnownPosition& place : recent_) {
    if (place.position.line == position.line && place.position.character <= position.character &&
        (best == nullptr || place.offset > best->offset)) {
      best = &place;
    }
  }
  return best;
}

void DocumentStore::Forget(const Document& document, int64_t changed_from) {
  // The position of an offset hangs on the bytes before it and, after a CR, on its own.
  if (recentDocument_ != &document) return;
  for (KnownPosition& place : recent_) {
    if (changed_from <= place.offset) place = {};
  }
}

void DocumentStore::Remember(const Document& document, KnownPosition place) const {
  if (recentDocument_ != &document) {
    recentDocument_ = &document;
    recent_[0] = recent_[1] = {};
  }
  // The two places furthest on are kept: a finding's range ends past where the next finding
  // of the same read begins, and a note looks back at the item it counts.
  if (place.offset == recent_[0].offset || place.offset == recent_[1].offset) return;
  KnownPosition& behind = recent_[0].offset <= recent_[1].offset ? recent_[0] : recent_[1];
  if (place.offset > behind.offset) behind = place;
}

Position DocumentStore::PositionAt(const Document& document, int64_t offset) const {
  const Position position = BytePositionAt(document, offset);
  if (document.unsaveable.empty()) return position;
  const int64_t begin = document.lines.starts[static_cast<size_t>(position.line)];
  return {position.line,
          position.character + WidthBefore(document.unsaveable, begin, offset, units_)};
}

int64_t DocumentStore::OffsetAt(const Document& document, Position position) const {
  const auto lines = static_cast<int64_t>(document.lines.starts.size());
  if (document.unsaveable.empty() || position.line < 0 || position.line >= lines) {
    return ByteOffsetAt(document, position);
  }
  // Each unsaveable character before the client's place counts one unit as a '?'.
  const int64_t begin = document.lines.starts[static_cast<size_t>(position.line)];
  const auto first =
      std::lower_bound(document.unsaveable.begin(), document.unsaveable.end(), begin,
                       [](const Unsaveable& u, int64_t wanted) { return u.offset < wanted; });
  int64_t extra = 0;
  for (auto at = first; at != document.unsaveable.end(); ++at) {
    const Position mark = BytePositionAt(document, at->offset);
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
  return ByteOffsetAt(document, {position.line, position.character - extra});
}

Position DocumentStore::BytePositionAt(const Document& document, int64_t offset) const {
  offset = std::clamp<int64_t>(offset, 0, static_cast<int64_t>(document.bytes.size()));
  const Position position = PositionOf(document.lines, document.bytes, offset, buffer_, units_,
                                       NearOffset(document, offset));
  Remember(document, {offset, position});
  return position;
}

int64_t DocumentStore::ByteOffsetAt(const Document& document, Position position) const {
  KnownPosition reached{-1, {}};
  const int64_t offset = OffsetOf(document.lines, document.bytes, position, buffer_, units_,
                                  NearPosition(document, position), &reached);
  if (reached.offset >= 0) Remember(document, reached);
  return offset;
}

}  // namespace orvcat::lsp
