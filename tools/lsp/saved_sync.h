// Keeps a document's bytes those of its saved file, the line ends an editor changed undone.
#pragma once

#include "lsp/buffer_engines.h"

namespace orvcat::lsp {

// Reads the file document's URI names and compares it with the buffer's bytes. Where only the
// line ends differ, the document takes the saved file's line ends from now on (its bytes, its
// findings and its catalog) and its savedNote says so; where the bytes differ otherwise, one
// finding on line 1 says where and which encoding setting fits the file. A file that cannot be
// read (a FIFO, a device, more than kDocumentBytesMax) is not, and said.
void SyncWithSaved(DocumentStore& store, BufferEngines& engines, Document& document);

// Keeps document's bytes with line ends ends from now on, made again from the line ends the
// client's text has, so that setting the first rule again gives the bytes back as they were.
// The caller lints the new bytes. False, the document as it was and refusal saying why, when
// the bytes so made would pass the store's limits.
bool SetDocumentLineEnds(DocumentStore& store, Document& document, LineEnds ends,
                         std::string* refusal);

}  // namespace orvcat::lsp
