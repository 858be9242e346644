// Reads the language server's framed messages from its input.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace orvcat::lsp {

// The largest message body taken; a larger one is read past and refused.
inline constexpr int64_t kMessageBytesMax = int64_t{64} << 20;
// The longest header line and the most header lines of one message.
inline constexpr size_t kHeaderLineMax = 1024;
inline constexpr int kHeaderLinesMax = 32;

// Where the bytes of a connection come from.
class ByteInput {
 public:
  virtual ~ByteInput() = default;
  // Reads up to capacity bytes into buffer: the count read, 0 at the end of the input, or a
  // negative value when reading failed (which ends the input too).
  virtual long Read(char* buffer, size_t capacity) = 0;
};

enum class FrameStep {
  kMessage,  // a body was read
  kRefused,  // a message that breaks the framing or its limits was read past
  kEnd,      // the input ended
};

// Takes the messages of a connection apart by their "Content-Length" headers (LSP's base
// protocol). Header names are read without regard to case; a header line may end in CR LF or
// LF; other headers are passed over. After a header it cannot take, the reader reads past the
// body when the header gave its length, else it goes on at the next "Content-Length" in the
// bytes, so that one broken message costs only itself.
class FrameReader {
 public:
  explicit FrameReader(ByteInput& input) : input_(input) { line_.reserve(kHeaderLineMax); }
  // The next message. kMessage: body holds it. kRefused: problem says what was wrong, and the
  // reader stands after it. kEnd: the input ended.
  FrameStep Next(std::string* body, std::string* problem);
  // Tells the reader that body, the last message, was no message at all: its header said a
  // length longer than the body it came with, which took in the header after it. The reader
  // goes on at the first "Content-Length" in body, if there is one; false when it had no
  // memory to hold what follows it, which is then dropped, the reader going on after body.
  bool Resync(std::string_view body);

 private:
  // kCutAtHeader: a line past the limit held another "Content-Length", where the reader
  // now stands.
  enum class LineStep { kLine, kTooLong, kCutAtHeader, kEnd };
  bool Fill();
  LineStep ReadLine(std::string* line);
  // Reads length bytes into body, whose room the caller reserved.
  bool ReadBody(size_t length, std::string* body);
  bool Skip(int64_t length);
  // Puts bytes back in front of what is still to be read; false, with nothing put back, when
  // there was no memory for them.
  bool PutBack(std::string_view bytes);
  // Moves to the next "Content-Length" at or after the buffer's offset from, or to the end.
  void SeekHeader(size_t from);

  ByteInput& input_;
  std::vector<char> buffer_ = std::vector<char>(64 * 1024);
  size_t at_ = 0;
  size_t end_ = 0;
  // While a header is read its bytes stay in the buffer from headerStart_, to look in them for
  // the next header when it proves broken; a header line too long is not kept.
  size_t headerStart_ = 0;
  bool keeping_ = false;
  bool ended_ = false;
  // A header line, its room taken once, so that reading headers needs no memory.
  std::string line_;
};

// A message with its header, ready to be written.
std::string Frame(std::string_view body);

}  // namespace orvcat::lsp
