// Runs of orvcat-view in the tests, and a topic as a plain reader of the text finds it.
#pragma once

// Header-only, since the binaries' paths are compile definitions of each test executable.

#include <string>
#include <string_view>
#include <vector>

#include "support/reference_reader.h"
#include "support/run_binary.h"

namespace orvcat::testing {

// Runs orvcat-view in dir with args, standard input and output pipes.
inline BinaryRun RunView(const TempDir& dir, const std::vector<std::string>& args) {
  return RunBinary(ORVCAT_VIEW_BINARY, dir.path(), "", args);
}

// The raw bytes of the topic at offset, as the plain reader delivers the reads of text: the
// reads from the one that begins at offset up to the next marker line of a catalogued kind.
// offset must be where a read begins, as it is for every record of a catalog built from text.
inline std::string ReferenceTopic(const std::string& text, int64_t offset) {
  ReferenceReader reader(text);
  ReferenceRead read;
  int64_t start = 0;
  std::string topic;
  bool inside = offset == 0;
  while (reader.Next(read) == ReferenceStep::kRead) {
    if (inside) {
      const bool marker = read.text.size() >= 2 && read.text[0] == '|' &&
                          std::string_view("MNTCSA").find(read.text[1]) != std::string_view::npos;
      if (marker) break;
      topic += text.substr(start, read.position - start);
    }
    if (read.position == offset) inside = true;
    start = read.position;
  }
  return topic;
}

// The first line of bytes: up to and with its first line feed.
inline std::string FirstLine(const std::string& bytes) {
  const size_t lf = bytes.find('\n');
  return lf == std::string::npos ? bytes : bytes.substr(0, lf + 1);
}

}  // namespace orvcat::testing
