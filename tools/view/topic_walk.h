// A topic of the text: the reads from a record's offset up to the next marker line.
#pragma once

#include <cstdint>
#include <functional>

#include "scan/file_text.h"
#include "scan/read_walk.h"

namespace orvcat::view {

enum class TopicEnd {
  kMarkerLine,  // the next marker line of a kind a catalog holds begins there
  kTextEnd,     // the text ended: its last byte, or a 0x1A
  kReadError,   // a read of the file failed
  kStopped,     // each asked to stop
};

// Hands each read of the topic that begins at offset to each, in order, as a catalog run
// would deliver them from there; each returns false to stop the walk. Only the topic's own
// bytes (and the marker line that ends it) are read.
TopicEnd WalkTopic(FileText& text, int64_t offset,
                   const std::function<bool(const ReadWalk&)>& each);

}  // namespace orvcat::view
