// The four shapes of large help texts the scanner is measured and checked on.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace orvcat::testing {

// The four shapes of large help texts the scanner is measured and checked on.
enum class TextShape {
  kProse,    // CR LF lines of 0 to 79 characters, few '|'
  kTables,   // CR LF lines, most with several '|', many beginning with '|' and no kind letter
  kLong,     // LF lines of 200 to 400 characters; some 80-character reads begin with '|'
  kOneLine,  // no LF at all: its marker lines are the 80-character reads that begin with '|'
             // and a kind letter; '|' and a kind letter also stand inside reads, and lone CRs
};

// Marker lines of every kind that one text holds, spread evenly over it; within every limit
// of a catalog run, so a run over a text of any size completes.
inline constexpr int kShapeMarkerLines = 650;

// The state of one text being generated; the same shape, size and seed give the same bytes.
struct TextGenerator {
  TextShape shape;
  int64_t size;     // bytes the whole text has
  int64_t written;  // bytes handed out so far
  uint64_t random;
  int marker;             // the next marker line to place
  int64_t nextMarkerAt;   // the byte from which the next line is that marker line
  int64_t markerSpacing;  // bytes between two marker lines
  char line[512];         // the line being handed out
  int lineLength;
  int lineAt;     // bytes of line already handed out
  bool decoyDue;  // kOneLine: the next read holds a '|' and a kind letter inside it
};

// Starts a text of shape of exactly size bytes; seed varies the text, not its shape.
void StartText(TextGenerator& g, TextShape shape, int64_t size, uint64_t seed = 1);

// Writes the next bytes of the text into out; returns their count, 0 at the end of the text.
size_t NextTextBytes(TextGenerator& g, char* out, size_t capacity);

// The whole text at once, for texts that fit in memory.
std::string MakeText(TextShape shape, int64_t size, uint64_t seed = 1);

// "prose", "tables", "long" or "oneline"; false for any other name.
bool ShapeByName(const char* name, TextShape* shape);

}  // namespace orvcat::testing
