// The open buffers of the language server, their lint findings and their catalogs.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "lsp/buffer_encoding.h"
#include "lsp/catalog_view.h"
#include "lsp/line_ends.h"
#include "lsp/lint_bridge.h"
#include "lsp/own_findings.h"
#include "lsp/server_limits.h"
#include "lsp/text_positions.h"

namespace orvcat::lsp {

// The most bytes one open buffer may hold; an edit past it is refused.
inline constexpr size_t kDocumentBytesMax = size_t{64} << 20;

// One open buffer: its bytes as the file will hold them, what lint says of them, and the
// catalog orvcat would build from them, made when first asked for.
struct Document {
  std::string uri;
  int64_t version;
  std::string bytes;
  LineIndex lines;
  TextCheck check;
  std::optional<CatalogView> catalog;
  // The characters the encoding cannot hold, by offset: the client counts each as wide as
  // it is, while the bytes hold a '?' for it.
  std::vector<Unsaveable> unsaveable;
  LineEnds lineEnds = LineEnds::kAsBuffer;  // the line ends the client's text is given
  std::string savedNote;                    // how the offsets relate to the saved file, or ""
  std::vector<OwnFinding> savedFindings;    // what differs from the saved file
  std::vector<OwnFinding> catalogFindings;  // what the catalog on the disk misleads about
};

// One change of a buffer: the client's text that replaces range, or the whole buffer when
// there is no range.
struct TextChange {
  std::optional<Range> range;
  std::string_view text;
};

// The open buffers, by URI, in one encoding of bytes and one of positions, with the engines'
// storage that each buffer is linted and run in, one buffer at a time.
class DocumentStore {
 public:
  explicit DocumentStore(const ServerLimits& limits = {});
  void SetEncodings(BufferEncoding buffer, PositionEncoding units);
  BufferEncoding buffer() const { return buffer_; }
  PositionEncoding units() const { return units_; }

  // Opens (or opens again) uri with the client's text, and lints it. Null, with refusal saying
  // why, when the buffer would pass the limits of open buffers; the text of one message is far
  // below kDocumentBytesMax.
  Document* Open(std::string_view uri, int64_t version, std::string_view text,
                 std::string* refusal);
  // Applies changes in order, all or none. False, the buffer as it was and refusal saying why,
  // when one would take it past kDocumentBytesMax or the open buffers past their limit.
  bool Apply(Document& document, const std::vector<TextChange>& changes, std::string* refusal);
  // The line ends a document without a setting of its own is given.
  void SetLineEnds(LineEnds ends) { lineEnds_ = ends; }
  // Whether the client ends a line at a CR without a LF after it, as LSP says; Neovim and
  // Emacs do not. Set before the first open.
  void SetLoneCrEndsLine(bool ends) { loneCrEndsLine_ = ends; }
  // Puts bytes, already in the saved form and of about the same size, in place of
  // document's, and lints them.
  void Replace(Document& document, std::string bytes);
  // Lints a buffer after its changes; its catalog is made anew when next asked for.
  void Recheck(Document& document);
  // The open buffer uri, or null.
  Document* Find(std::string_view uri);
  const Document* Find(std::string_view uri) const;
  // Forgets uri; false when it was not open.
  bool Close(std::string_view uri);
  // The catalog of an open buffer.
  const CatalogView& Catalog(Document& document);
  // The findings of document on orvcat's lines first to last (1-based, by line feeds), in text
  // order: those kept where every one there is kept, else from linting it again; at most as
  // many as are kept of the whole text.
  std::vector<LintFinding> FindingsOn(const Document& document, int64_t first, int64_t last) const;
  // Orvcat's line (1-based, by line feeds) of a byte offset of document.
  int64_t LintLineAt(const Document& document, int64_t offset) const;

  // The client's position of a byte offset of document, and back. Places asked for along a
  // line in order are counted each from the one before.
  Position PositionAt(const Document& document, int64_t offset) const;
  int64_t OffsetAt(const Document& document, Position position) const;
  // The same, counting each unsaveable character as the '?' that stands for it.
  Position BytePositionAt(const Document& document, int64_t offset) const;
  int64_t ByteOffsetAt(const Document& document, Position position) const;

 private:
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
  // Replaces removed bytes at start of document by replacement, its lines with them.
  void Splice(Document& document, int64_t start, int64_t removed, std::string_view replacement);
  // Edits found in the buffer as it stands, to splice in one pass: each lies before the one
  // before it, or each after it; lineDelta and byteDelta say how far the edits so far move
  // what lies after them.
  struct PendingEdits {
    std::vector<Edit> edits;
    bool ascending = false;
    int64_t lineDelta = 0;
    int64_t byteDelta = 0;
  };
  // Splices the pending edits in one pass, keeps how to take them back, and empties pending.
  void SpliceAll(Document& document, PendingEdits& pending, std::vector<Undo>& undos);
  // Whether range, found to end at end, lies wholly before the byte limit of document.
  bool Before(const Document& document, const Range& range, int64_t end, int64_t limit) const;
  // Whether range, in the buffer as the pending edits leave it, lies wholly after them on
  // lines they do not touch; then *edit is the change, in the buffer as it stands.
  bool After(const Document& document, const PendingEdits& pending, const Range& range, Edit* edit);
  // The client's lines edit adds to document as it stands.
  int64_t LinesAdded(const Document& document, const Edit& edit) const;
  // Takes undo back.
  void Restore(Document& document, Undo& undo);

  // Places last asked for, of recentDocument_, kept until its bytes change before them: the
  // nearest before an offset, or before a position on its line.
  const KnownPosition* NearOffset(const Document& document, int64_t offset) const;
  const KnownPosition* NearPosition(const Document& document, Position position) const;
  void Forget(const Document& document, int64_t changed_from);
  void Remember(const Document& document, KnownPosition place) const;

  ServerLimits limits_;
  size_t openBytes_ = 0;  // of every open buffer
  mutable const Document* recentDocument_ = nullptr;
  mutable KnownPosition recent_[2]{};
  BufferEncoding buffer_ = BufferEncoding::kUtf8;
  PositionEncoding units_ = PositionEncoding::kUtf16;
  LineEnds lineEnds_ = LineEnds::kAsBuffer;
  bool loneCrEndsLine_ = true;
  std::map<std::string, std::unique_ptr<Document>, std::less<>> documents_;
  // Sized by the lists' capacities (about 2 MB together), so held apart from the object.
  struct EngineStorage {
    lint::LintStorage lint;
    RunStorage run;
  };
  std::unique_ptr<EngineStorage> engines_;
};

}  // namespace orvcat::lsp
