// A topic written out: its bytes as they stand, or as a PC screen shows them.
#pragma once

#include <cstdint>

#include "scan/file_text.h"
#include "view/topic_walk.h"
#include "view/view_options.h"

namespace orvcat::view {

enum class TopicForm {
  kRaw,      // the bytes as they stand in the text, for a file or a pipe
  kSymbols,  // each read as delivered (CR LF as LF), every other byte as its screen symbol
  kEncoded,  // each read as delivered, in UTF-8 from its encoding; LF and TAB kept, every
             // other control byte as its screen symbol
};

struct TopicWrite {
  TopicEnd end;
  bool written;  // false: fd refused the bytes
};

// Writes the topic that begins at offset of text to fd in form; encoding is the text's, for
// kEncoded.
TopicWrite WriteTopic(FileText& text, int64_t offset, int fd, TopicForm form,
                      TextEncoding encoding = TextEncoding::kCp437);

}  // namespace orvcat::view
