// The language server's framing: messages taken apart by their headers, whatever the reads
// deliver, and a connection kept past a refused message where the framing allows.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "lsp/frame_reader.h"
#include "support/case_name.h"
#include "support/run_binary.h"

namespace orvcat::testing {
namespace {

using lsp::FrameStep;

// Delivers bytes at most chunk at a time, then filler bytes of a given count, then tail.
class ScriptedInput : public lsp::ByteInput {
 public:
  ScriptedInput(std::string bytes, size_t chunk, int64_t filler = 0, std::string tail = "")
      : bytes_(std::move(bytes)), chunk_(chunk), filler_(filler), tail_(std::move(tail)) {}
  // Serves three phases in order: bytes_, then the filler, then tail_. A single read never spans
  // two phases, so the last read of a phase may be short. at_ counts the bytes given from bytes_
  // and tail_ but not the filler, which is why the tail call passes bytes_.size() as its base.
  // Once the tail is used up, Read returns 0, the end of input.
  long Read(char* buffer, size_t capacity) override {
    const size_t n = std::min(capacity, chunk_);
    if (at_ < bytes_.size()) return Give(bytes_, buffer, n);
    if (filler_ > 0) {
      // The minimum is taken in 64 bits before narrowing, so a filler count larger than the buffer
      // is cut to capacity. Filler ignores chunk_ and fills whatever buffer the reader offers,
      // which keeps a 64 MiB body quick to deliver.
      const auto k =
          static_cast<size_t>(std::min<int64_t>(filler_, static_cast<int64_t>(capacity)));
      std::memset(buffer, 'x', k);
      filler_ -= static_cast<int64_t>(k);
      return static_cast<long>(k);
    }
    return Give(tail_, buffer, n, bytes_.size());
  }

 private:
  // Copies up to n bytes of from, starting at at_ less base, the count of bytes delivered before
  // from began. With 40 bytes in from, 39 of them given and n of 3, k is 1. The inner min keeps
  // the subtraction from wrapping below zero, and an exhausted or empty string gives 0.
  long Give(const std::string& from, char* buffer, size_t n, size_t base = 0) {
    const size_t at = at_ - base;
    const size_t k = std::min(n, from.size() - std::min(at, from.size()));
    std::memcpy(buffer, from.data() + at, k);
    at_ += k;
    return static_cast<long>(k);
  }
  std::string bytes_;
  size_t chunk_;
  int64_t filler_;
  std::string tail_;
  size_t at_ = 0;
};

// Every step of a reader over input, as "message BODY", "refused PROBLEM" and "end".
std::vector<std::string> Steps(lsp::ByteInput& input) {
  lsp::FrameReader reader(input);
  std::vector<std::string> steps;
  // No case expects more than three steps. The bound of 20 makes a reader that never reports kEnd
  // fail the comparison instead of hanging the test.
  for (int i = 0; i < 20; ++i) {
    // Fresh strings for each step, so text left over from an earlier message or refusal can't make
    // a later step look right.
    std::string body;
    std::string problem;
    const FrameStep step = reader.Next(&body, &problem);
    if (step == FrameStep::kEnd) {
      steps.push_back("end");
      break;
    }
    steps.push_back(step == FrameStep::kMessage ? "message " + body : "refused " + problem);
  }
  return steps;
}

struct FramingCase {
  const char* what;
  std::string input;
  std::vector<std::string> steps;
};

const FramingCase kFramings[] = {
    {"two messages back to back",
     "Content-Length: 2\r\n\r\n{}Content-Length: 3\r\n\r\n[1]",
     {"message {}", "message [1]", "end"}},
    {"header names in any case, other headers, LF line ends",
     "content-length:  4 \nContent-Type: application/vscode-jsonrpc; charset=utf-8\n\nnull",
     {"message null", "end"}},
    {"a length of zero", "Content-Length: 0\r\n\r\n", {"message ", "end"}},
    {"no Content-Length, then a good message",
     "Content-Type: x\r\n\r\nContent-Length: 2\r\n\r\n{}",
     {"refused malformed message header: the header has no Content-Length", "message {}", "end"}},
    {"a header line without a colon",
     "Content-Length 2\r\n\r\nContent-Length: 2\r\n\r\n{}",
     {"refused malformed message header: a header line has no ':'", "message {}", "end"}},
    {"a length that is no number",
     "Content-Length: -2\r\n\r\nContent-Length: 1\r\n\r\n1",
     {"refused malformed message header: the Content-Length is no number", "message 1", "end"}},
    {"a header line too long",
     std::string(5000, 'h') + "\r\n\r\nContent-Length: 1\r\n\r\n2",
     {"refused malformed message header: a header line is too long", "message 2", "end"}},
    // Both lengths are the broken header's own: the next message begins after its blank line.
    {"two lengths that differ",
     "Content-Length: 2\r\nContent-Length: 30\r\n\r\n{}Content-Length: 3\r\n\r\n[1]"
     "Content-Length: 3\r\n\r\n[2]Content-Length: 3\r\n\r\n[3]",
     {"refused malformed message header: two Content-Length headers that differ", "message [1]",
      "message [2]", "message [3]", "end"}},
    // A header in what a line past the limit drops is the next message's.
    {"a long line with no line end before the next message",
     std::string(70000, 'h') + "Content-Length: 1\r\n\r\n2Content-Length: 1\r\n\r\n3",
     {"refused malformed message header: a header line is too long", "message 2", "message 3",
      "end"}},
    {"a length, then a long line that runs into the next message",
     "Content-Length: 10\r\n" + std::string(1500, 'h') + "Content-Length: 1\r\n\r\n2",
     {"refused malformed message header: a header line is too long", "message 2", "end"}},
    {"a long line that begins with a length",
     "Content-Length: 1" + std::string(1500, '0') + "\r\n\r\nContent-Length: 1\r\n\r\n2",
     {"refused malformed message header: a header line is too long", "message 2", "end"}},
    {"the input ends inside a body", "Content-Length: 10\r\n\r\n{\"a\"", {"end"}},
    {"the input ends inside a header", "Content-Len", {"end"}},
    {"a length past the bound of a number",
     "Content-Length: 99999999999999999999999\r\n\r\n{}",
     {"end"}},
};

class Framing : public ::testing::TestWithParam<FramingCase> {};

TEST_P(Framing, TakesMessagesApartInReadsOfAnySize) {
  const FramingCase& c = GetParam();
  // One byte a read splits every header name, line end and body. Three bytes makes reads straddle
  // the boundary between a header and its body. With 1 << 20 only the reader's own capacity limits
  // a read, so several messages can arrive at once and the surplus must be kept for the next call.
  for (const size_t chunk : {size_t{1}, size_t{3}, size_t{1} << 20}) {
    ScriptedInput input(c.input, chunk);
    EXPECT_EQ(Steps(input), c.steps) << "reads of " << chunk;
  }
}

INSTANTIATE_TEST_SUITE_P(Lsp, Framing, ::testing::ValuesIn(kFramings),
                         NameFrom<&FramingCase::what>());

TEST(LspFraming, RefusesABodyPast64MiBAndReadsOn) {
  // One byte past the bound: 67108864 + 1 = 67108865, the number in the expected refusal. The good
  // message in the tail is recognised only if the reader skips exactly that many filler bytes;
  // stopping one short would leave an 'x' in front of its header.
  const int64_t length = lsp::kMessageBytesMax + 1;
  ScriptedInput input("Content-Length: " + std::to_string(length) + "\r\n\r\n", 1 << 16, length,
                      "Content-Length: 2\r\n\r\n{}");
  EXPECT_EQ(Steps(input), (std::vector<std::string>{
                              "refused message of 67108865 bytes refused: larger than 64 MiB",
                              "message {}", "end"}));
}

TEST(LspFraming, TakesABodyOf64MiB) {
  // The bound itself is still accepted. The body is all filler, so the test needs no 64 MiB string
  // of its own to send it.
  ScriptedInput input("Content-Length: " + std::to_string(lsp::kMessageBytesMax) + "\r\n\r\n",
                      1 << 16, lsp::kMessageBytesMax);
  lsp::FrameReader reader(input);
  std::string body;
  std::string problem;
  ASSERT_EQ(reader.Next(&body, &problem), FrameStep::kMessage);
  EXPECT_EQ(body.size(), static_cast<size_t>(lsp::kMessageBytesMax));
}

TEST(LspFraming, FramesWhatItSends) {
  EXPECT_EQ(lsp::Frame("{\"id\":1}"), "Content-Length: 8\r\n\r\n{\"id\":1}");
}

// A message that breaks the framing, between a good initialize and a good shutdown and exit:
// the server answers it with one refusal and takes the messages after it as they are.
struct ResyncCase {
  const char* what;
  // Raw bytes put into the stream unframed, headers included.
  std::string broken;
};

// Its length is written by hand as 52 in the headers of kResyncs, so changing this text means
// changing those too. It must stay defined above kResyncs, which is built from it when the program
// starts.
const std::string kNotice = R"({"jsonrpc":"2.0","method":"initialized","params":{}})";  // 52

// The NUL is appended as a char because a string literal would end at it. In the length 90 case
// only {} follows, so 88 bytes are owed: taken literally, they would swallow the 66-byte shutdown
// frame and the 22-byte header of exit. A length of 9000 would run past the end of the whole
// input.
const ResyncCase kResyncs[] = {
    {"a length that is no number, then its body", "Content-Length: 5x\r\n\r\n" + kNotice},
    {"a junk header line before a good length", "junk\r\nContent-Length: 52\r\n\r\n" + kNotice},
    {"a NUL in the length", std::string("Content-Length: 5") + '\0' + "2\r\n\r\n" + kNotice},
    {"a header line ended by CR alone", "Content-Length: 52\r\r" + kNotice},
    {"a body shorter than its length", "Content-Length: 90\r\n\r\n{}"},
    {"a body shorter than its length, past the end", "Content-Length: 9000\r\n\r\n{}"},
    {"two Content-Length headers that differ",
     "Content-Length: 2\r\nContent-Length: 52\r\n\r\n" + kNotice},
};

class Resync : public ::testing::TestWithParam<ResyncCase> {};

TEST_P(Resync, LosesOnlyTheBrokenMessage) {
  TempDir dir;
  const std::string init =
      lsp::Frame(R"({"jsonrpc":"2.0","id":1,"method":"initialize","params":{"capabilities":{}}})");
  const std::string shutdown = lsp::Frame(R"({"jsonrpc":"2.0","id":2,"method":"shutdown"})");
  const std::string exit = lsp::Frame(R"({"jsonrpc":"2.0","method":"exit"})");
  const BinaryRun run = RunBinary(ORVCAT_LINT_BINARY, dir.path(),
                                  init + GetParam().broken + shutdown + exit, {"--lsp"});
  // exit is honoured after the shutdown, and the shutdown is answered.
  EXPECT_EQ(run.status, 0) << run.out;
  // Matched as text with its frame, so the order of the keys and the Content-Length count as well.
  EXPECT_NE(run.out.find(lsp::Frame(R"({"id":2,"jsonrpc":"2.0","result":null})")),
            std::string::npos)
      << run.out;
  size_t refusals = 0;
  // A refusal is recognised by its null id, as JSON-RPC answers a message whose id can't be known.
  // The answers to initialize and shutdown carry 1 and 2 and are not counted. Stepping at past
  // each match keeps the search from finding it again.
  for (size_t at = 0; (at = run.out.find(R"("id":null)", at)) != std::string::npos; ++at) {
    ++refusals;
  }
  EXPECT_EQ(refusals, 1u) << run.out;
}

INSTANTIATE_TEST_SUITE_P(Lsp, Resync, ::testing::ValuesIn(kResyncs), NameFrom<&ResyncCase::what>());

// The program itself on its standard input and output: framed answers, and the exit status
// the lifecycle gives.
TEST(LspBinary, ServesOnStandardInputAndOutput) {
  TempDir dir;
  const std::vector<std::string> args = {"--lsp"};
  const std::string init =
      lsp::Frame(R"({"jsonrpc":"2.0","id":1,"method":"initialize","params":{"capabilities":{}}})");
  const std::string shutdown = lsp::Frame(R"({"jsonrpc":"2.0","id":2,"method":"shutdown"})");
  const std::string exit = lsp::Frame(R"({"jsonrpc":"2.0","method":"exit"})");
  const BinaryRun clean = RunBinary(ORVCAT_LINT_BINARY, dir.path(), init + shutdown + exit, args);
  EXPECT_EQ(clean.status, 0);
  // rfind with position 0 can match only at the start, so this asks whether the output begins with
  // a header and nothing is printed before it.
  EXPECT_EQ(clean.out.rfind("Content-Length: ", 0), 0u) << clean.out;
  EXPECT_NE(clean.out.find(lsp::Frame(R"({"id":2,"jsonrpc":"2.0","result":null})")),
            std::string::npos)
      << clean.out;
  // The input ends without a shutdown: the client went away.
  EXPECT_EQ(RunBinary(ORVCAT_LINT_BINARY, dir.path(), init, args).status, 1);
  // Nothing after exit is read.
  const BinaryRun after = RunBinary(ORVCAT_LINT_BINARY, dir.path(),
                                    init + shutdown + exit + "Content-Length: x\r\n\r\n", args);
  EXPECT_EQ(after.status, 0);
  // Had the malformed header after exit been read, a refusal would make this output differ from
  // that of the clean run.
  EXPECT_EQ(after.out, clean.out);
}

// Standard input left non-blocking, with nothing in it yet at the start: the server waits for
// the messages rather than taking the empty pipe for the end.
TEST(LspBinary, WaitsOnANonBlockingStandardInput) {
  TempDir dir;
  const std::string session =
      lsp::Frame(R"({"jsonrpc":"2.0","id":1,"method":"initialize","params":{"capabilities":{}}})") +
      lsp::Frame(R"({"jsonrpc":"2.0","id":2,"method":"shutdown"})") +
      lsp::Frame(R"({"jsonrpc":"2.0","method":"exit"})");
  RunSetup setup;
  // O_NONBLOCK is added to the flags already set. A read of the empty pipe then fails at once with
  // EAGAIN instead of waiting.
  setup.inChild = [] { fcntl(STDIN_FILENO, F_SETFL, fcntl(STDIN_FILENO, F_GETFL) | O_NONBLOCK); };
  // The delay leaves the pipe open but empty while the server starts. A server that took this for
  // the end of input would exit with 1, as it does without a shutdown, and never answer id 2.
  setup.keysAfterMs = 300;
  StartedRun started = StartBinary(ORVCAT_LINT_BINARY, dir.path(), session, setup, {"--lsp"});
  const BinaryRun run = FinishBinary(started);
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_NE(run.out.find(lsp::Frame(R"({"id":2,"jsonrpc":"2.0","result":null})")),
            std::string::npos)
      << run.out;
}

}  // namespace
}  // namespace orvcat::testing
