// The changes of one didChange merged into a buffer: all of them or none.
#pragma once

#include <cstddef>
#include <vector>

#include "lsp/document_store.h"
#include "lsp/text_positions.h"

namespace orvcat::lsp {

// What stopped the changes of a message.
enum class MergeStop {
  kMerged,    // every change was applied
  kBytesMax,  // the buffer would pass the most bytes it may hold
  kOpenRoom,  // the buffer would pass the room the other open buffers leave it
};

// Applies changes to document in order, each change's text with its line ends and in its
// encoding, all or none: kMerged, or the limit one would take the buffer past (bytes_max, the
// most it may hold, checked first; open_room, what the other open buffers leave), with the
// buffer as it was. Edits of one message in the order of their places are spliced in one pass,
// and changes typed at one place are made one edit first.
MergeStop MergeChanges(Document& document, const std::vector<TextChange>& changes, size_t bytes_max,
                       size_t open_room);

}  // namespace orvcat::lsp
