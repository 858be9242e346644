// A topic's lines, joined again from its reads, and laid out in rows at the window's width.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

namespace orvcat::view {

// The text's lines joined from reads: a read ends a line when it ends with a line feed (which
// is dropped); a line longer than a read goes on over the next reads.
class LineJoiner {
 public:
  explicit LineJoiner(std::vector<std::string>& lines) : lines_(lines) {}
  // Adds the read's n bytes. False, with nothing added, when they would take the lines past
  // bytes_max bytes in all.
  bool Add(const char* bytes, size_t n, size_t bytes_max);

 private:
  std::vector<std::string>& lines_;
  bool open_ = false;
  size_t bytes_ = 0;
};

// One row of a topic on the screen: a piece of one line.
struct TopicRow {
  int line;        // the line's index
  size_t from;     // the piece's first byte in the line
  size_t length;   // its bytes
  bool continues;  // the line goes on in the next row: the row ends with a mark
};

// The rows of lines at cols columns (cols at least 2): a line that fits is one row; a longer
// one is cut every cols - 1 bytes, each row but its last marked in its last column. An empty
// line is one row.
std::vector<TopicRow> LayOut(const std::vector<std::string>& lines, int cols);

// The first row of line in rows (laid out by LayOut), or the last row when line is past them.
int FirstRowOf(const std::vector<TopicRow>& rows, int line);

}  // namespace orvcat::view
