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
// LF; other headers are passed over.
class FrameReader {
 public:
  explicit FrameReader(ByteInput& input) : input_(input) {}
  // The next message. kMessage: body holds it. kRefused: problem says what was wrong, and the
  // reader stands after it where the framing allows, else at the next header line. kEnd: the
  // input ended, also in the middle of a message.
  FrameStep Next(std::string* body, std::string* problem);

 private:
  enum class LineStep { kLine, kTooLong, kEnd };
  bool Fill();
  LineStep ReadLine(std::string* line);
  bool ReadBody(size_t length, std::string* body);
  bool Skip(int64_t length);

  ByteInput& input_;
  std::vector<char> buffer_ = std::vector<char>(64 * 1024);
  size_t at_ = 0;
  size_t end_ = 0;
  bool ended_ = false;
};

// A message with its header, ready to be written.
std::string Frame(std::string_view body);

}  // namespace orvcat::lsp
