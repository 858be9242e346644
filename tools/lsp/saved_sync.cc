#include "lsp/saved_sync.h"

#include <cstdio>
#include <string>
#include <utility>

#include "lsp/saved_compare.h"
#include "lsp/saved_file.h"

namespace orvcat::lsp {
namespace {

std::string ByteText(int byte) {
  if (byte < 0) return "nothing";
  char text[16];
  std::snprintf(text, sizeof text, "0x%02X", static_cast<unsigned>(byte));
  return text;
}

std::string DiffersMessage(const SavedComparison& c, BufferEncoding encoding) {
  const std::string where = "line " + std::to_string(c.line) + ", offset " +
                            std::to_string(c.offset) + " (the file holds " + ByteText(c.savedByte) +
                            ", the buffer read as \"" + EncodingName(encoding) + "\" gives " +
                            ByteText(c.bufferByte) + ")";
  if (c.fitting) {
    return "the saved file differs from the buffer from " + where + ": the `encoding` setting \"" +
           EncodingName(*c.fitting) + "\" fits how the editor read this file; with \"" +
           EncodingName(encoding) + "\" the offsets shown are not those orvcat writes";
  }
  // No setting explains it: most likely the buffer was written elsewhere (":w other"), and
  // its own file is behind.
  return "the buffer differs from its saved file from " + where +
         ": the offsets shown are the buffer's, and orvcat reads the file; save the buffer to "
         "its file";
}

std::string SavedNote(LineEnds ends, int64_t other_ends) {
  std::string note;
  switch (ends) {
    case LineEnds::kAsBuffer:
      break;
    case LineEnds::kCrlf:
      note = "offsets as saved, with CR LF line ends";
      break;
    case LineEnds::kLf:
      note = "offsets as saved, with LF line ends";
      break;
  }
  if (other_ends == 0) return note;
  note += note.empty() ? "offsets as saved, with " : ", and ";
  return note + std::to_string(other_ends) + (other_ends == 1 ? " line" : " lines") +
         " ended as the saved file ends them";
}

}  // namespace

bool SetDocumentLineEnds(DocumentStore& store, Document& document, LineEnds ends,
                         std::string* refusal) {
  if (!store.Replace(document, RemakeLineEnds(document.bytes, document.lineEnds, ends), refusal)) {
    return false;
  }
  document.lineEnds = ends;
  document.otherLineEnds = 0;
  return true;
}

void SyncWithSaved(DocumentStore& store, BufferEngines& engines, Document& document) {
  document.savedFindings.clear();
  document.savedNote.clear();
  SavedFile saved = ReadSavedFile(document.uri, kDocumentBytesMax);
  if (saved.status != SavedStatus::kRead) {
    // A buffer not saved yet is counted as it stands, as it will be saved; only a file that
    // stands there and is not read is said.
    const std::string problem = SavedProblem(saved);
    if (saved.status != SavedStatus::kMissing && !problem.empty()) {
      document.savedFindings.push_back({1, kOwnInformation, "saved-unread", problem});
    }
    return;
  }
  const SavedComparison c =
      CompareSaved(document.bytes, document.lineEnds, saved.bytes, store.buffer());
  std::string refusal;
  switch (c.kind) {
    case SavedComparison::Kind::kSame:
      document.savedNote = SavedNote(document.lineEnds, document.otherLineEnds);
      return;
    case SavedComparison::Kind::kLineEnds:
      // The editor shows other line ends than it saves (Emacs holds a CR LF file with LF, and
      // a line of it that ends in CR CR LF as one ending in CR): orvcat reads the saved ones,
      // and the line contents agree, so the saved bytes are the buffer's from now on.
      // The saved file is within kDocumentBytesMax, as read; only the open buffers' limit may
      // refuse its bytes, and the buffer is then kept as the editor sent it.
      if (!store.Replace(document, std::move(saved.bytes), &refusal)) {
        document.savedFindings.push_back({1, kOwnInformation, "saved-differs",
                                          "the saved file's line ends are not taken: " + refusal});
        return;
      }
      document.lineEnds = c.ends;
      document.otherLineEnds = c.otherEnds;
      engines.Recheck(document);
      document.savedNote = SavedNote(c.ends, c.otherEnds);
      return;
    case SavedComparison::Kind::kDiffers:
      document.savedFindings.push_back({1, c.fitting ? kOwnWarning : kOwnInformation,
                                        "saved-differs", DiffersMessage(c, store.buffer())});
      return;
  }
}

}  // namespace orvcat::lsp
