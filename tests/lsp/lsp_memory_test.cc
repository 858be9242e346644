// The server when memory runs out: the real binary under an address-space limit taken from a
// probe run of the same build, fed documents too large for it. Whatever allocation fails, the
// server answers, keeps every document whole or not at all, and goes on.

#include <gtest/gtest.h>
#include <poll.h>
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "support/lsp_session.h"
#include "support/run_binary.h"

namespace orvcat::testing {
namespace {

using Json = nlohmann::json;

Json OpenOf(const std::string& uri, const std::string& text) {
  return LspNotification(
      "textDocument/didOpen",
      {{"textDocument", {{"uri", uri}, {"languageId", "orvcat"}, {"version", 1}, {"text", text}}}});
}

Json HoverOn(int id, const std::string& uri, int line) {
  return LspRequest(
      id, "textDocument/hover",
      {{"textDocument", {{"uri", uri}}}, {"position", {{"line", line}, {"character", 1}}}});
}

Json WholeChange(const std::string& uri, int version, const std::string& text) {
  return LspNotification("textDocument/didChange",
                         {{"textDocument", {{"uri", uri}, {"version", version}}},
                          {"contentChanges", Json::array({{{"text", text}}})}});
}

const char kSmall[] = "file:///mem/SMALL.TXT";
const char kSmallText[] = "|T|welcome|\r\nText.\r\n|M|setup|\r\nMore.\r\n";

std::string Start() {
  return FramedMessage(LspRequest(0, "initialize", {{"capabilities", Json::object()}})) +
         FramedMessage(LspNotification("initialized", Json::object())) +
         FramedMessage(OpenOf(kSmall, kSmallText)) + FramedMessage(HoverOn(1, kSmall, 2));
}

// The bodies of the framed messages in out.
std::vector<Json> Messages(const std::string& out) {
  std::vector<Json> messages;
  size_t at = 0;
  while ((at = out.find("Content-Length: ", at)) != std::string::npos) {
    const size_t length = std::stoul(out.substr(at + 16));
    const size_t body = out.find("\r\n\r\n", at) + 4;
    messages.push_back(Json::parse(out.substr(body, length)));
    at = body + length;
  }
  return messages;
}

// The most address space the server takes for a small document's open, hover and edit.
long ProbePeakKiB(const TempDir& dir) {
  StartedRun run = StartBinary(ORVCAT_LINT_BINARY, dir.path(), "", RunSetup{nullptr, 0}, {"--lsp"});
  const std::string probe = Start() + FramedMessage(WholeChange(kSmall, 2, kSmallText)) +
                            FramedMessage(HoverOn(2, kSmall, 0));
  EXPECT_EQ(write(run.inFd, probe.data(), probe.size()), static_cast<ssize_t>(probe.size()));
  std::string out;
  while (out.find("\"id\":2") == std::string::npos) {
    pollfd ready{run.outFd, POLLIN, 0};
    if (poll(&ready, 1, 10000) <= 0) break;
    char chunk[4096];
    const ssize_t n = read(run.outFd, chunk, sizeof chunk);
    if (n <= 0) break;
    out.append(chunk, static_cast<size_t>(n));
  }
  long peak = 0;
  std::ifstream status("/proc/" + std::to_string(run.pid) + "/status");
  for (std::string line; std::getline(status, line);) {
    if (line.rfind("VmPeak:", 0) == 0) peak = std::stol(line.substr(7));
  }
  FinishBinary(run);
  return peak;
}

bool UnderAddressSanitizer() {
#if defined(__SANITIZE_ADDRESS__)
  return true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
  return true;
#endif
#endif
  return false;
}

// The server run over input with its address space limited to limit bytes.
BinaryRun ServeUnderAddressLimit(const TempDir& dir, const std::string& input, rlim_t limit) {
  RunSetup limited;
  limited.inChild = [limit] {
    const rlimit as{limit, limit};
    setrlimit(RLIMIT_AS, &as);
  };
  StartedRun started = StartBinary(ORVCAT_LINT_BINARY, dir.path(), input, limited, {"--lsp"});
  return FinishBinary(started);
}

// The margins above the probe's peak: each lets a different step of a 30 MiB document fail
// (the body, its parse, its bytes, its lines, its lint), and the largest may let it through.
class OutOfMemory : public ::testing::TestWithParam<long> {};

TEST_P(OutOfMemory, LeavesTheServerAnsweringWithEveryDocumentWholeOrNotKept) {
  // The address sanitizer reserves terabytes of shadow memory: no such limit can be set.
  if (UnderAddressSanitizer()) GTEST_SKIP() << "an address-space limit cannot hold ASan's shadow";
  TempDir dir;
  const long peak = ProbePeakKiB(dir);
  ASSERT_GT(peak, 0);
  const rlim_t limit = static_cast<rlim_t>(peak + GetParam() * 1024) * 1024;

  const std::string lines(30u << 20, '\n');
  const std::vector<std::string> big = {"file:///mem/BIG1.TXT", "file:///mem/BIG2.TXT",
                                        "file:///mem/BIG3.TXT"};
  std::string input = Start();
  for (const std::string& uri : big) input += FramedMessage(OpenOf(uri, "|T|big|\n" + lines));
  // A change too large for what is left, to a document open before.
  input += FramedMessage(OpenOf("file:///mem/GROWN.TXT", kSmallText));
  input += FramedMessage(WholeChange("file:///mem/GROWN.TXT", 2, lines));
  input += FramedMessage(HoverOn(10, big[0], 0)) + FramedMessage(HoverOn(11, big[2], 0)) +
           FramedMessage(HoverOn(12, "file:///mem/GROWN.TXT", 0));
  // The small document is still served, and changed.
  input += FramedMessage(WholeChange(kSmall, 2, "|T|again|\r\n" + std::string(kSmallText)));
  input += FramedMessage(HoverOn(13, kSmall, 0));
  input += FramedMessage(LspRequest(14, "shutdown", nullptr)) +
           FramedMessage(LspNotification("exit", Json::object()));

  const BinaryRun run = ServeUnderAddressLimit(dir, input, limit);
  ASSERT_EQ(run.status, 0) << run.err;
  const std::vector<Json> messages = Messages(run.out);
  std::vector<std::string> refused;
  Json answers = Json::object();
  for (const Json& m : messages) {
    if (m.contains("id")) answers[m["id"].dump()] = m;
    if (m.value("method", "") == "window/showMessage") {
      refused.push_back(m["params"]["message"]);
    }
  }
  for (int id : {1, 10, 11, 12, 13, 14}) {
    ASSERT_TRUE(answers.contains(std::to_string(id)))
        << "no answer to " << id << ": " << run.out.substr(0, 2000);
  }
  EXPECT_TRUE(answers["13"]["result"].is_object()) << answers["13"].dump();
  EXPECT_NE(answers["13"]["result"]["contents"]["value"].get<std::string>().find("AGAIN"),
            std::string::npos);
  // A document is served whole or is not open, and no more are not open than the server
  // said it had no memory for.
  int not_open = 0;
  for (int id : {10, 11, 12}) {
    const Json& answer = answers[std::to_string(id)];
    if (answer.contains("error")) {
      ++not_open;
      EXPECT_EQ(
          answer["error"]["message"].get<std::string>().rfind("the document is not open: ", 0), 0u)
          << answer.dump();
    } else {
      EXPECT_TRUE(answer["result"].is_object()) << answer.dump();
    }
  }
  int no_memory = 0;
  for (const std::string& r : refused) no_memory += r.find("no memory") != std::string::npos;
  for (const Json& m : messages) {
    if (m.contains("error") &&
        m["error"]["message"].get<std::string>().find("no memory") != std::string::npos) {
      ++no_memory;
    }
  }
  EXPECT_LE(not_open, no_memory) << run.out.substr(0, 4000);
  if (GetParam() <= 64) {
    EXPECT_GT(no_memory, 0) << "nothing ran out of memory";
  }
}

INSTANTIATE_TEST_SUITE_P(Lsp, OutOfMemory, ::testing::Values(24, 64, 110, 160, 260));

// The bound orvcat-lint(1) gives: about twice the bytes of the open documents and 4 bytes for
// each of their lines, beside 20 MiB of the server's own and three times the largest message.
size_t MemoryBound(const std::vector<std::string>& texts, size_t largest_message) {
  size_t bound = (size_t{20} << 20) + 3 * largest_message;
  for (const std::string& text : texts) {
    const auto lines = static_cast<size_t>(std::count(text.begin(), text.end(), '\n') + 1);
    bound += 2 * text.size() + 4 * lines;
  }
  return bound;
}

constexpr int kShutdownId = 99;

// The server's own peak resident size, in bytes, over the framed messages of input, read once
// it answered the shutdown that ends them (the peak of the child as a whole would count the
// pages of this test that it held until it ran the server).
size_t ServedPeakBytes(const std::string& input) {
  TempDir dir;
  RunSetup setup;
  setup.peakAfter = "\"id\":" + std::to_string(kShutdownId) + ",";
  StartedRun started = StartBinary(
      ORVCAT_LINT_BINARY, dir.path(),
      input + FramedMessage(LspRequest(kShutdownId, "shutdown", nullptr)), setup, {"--lsp"});
  const BinaryRun run = FinishBinary(started);
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_GT(run.peakRssKiB, 0) << "no answer to the shutdown: " << run.out.substr(0, 2000);
  return static_cast<size_t>(run.peakRssKiB) * 1024;
}

void ExpectWithinBound(size_t peak, size_t bound, const char* what) {
  std::printf("%s: peak %zu KiB, bound %zu KiB\n", what, peak >> 10, bound >> 10);
  EXPECT_LE(peak, bound) << what;
}

std::string ProseOf(size_t bytes, const std::string& head) {
  const std::string prose_line = "Plain text line of prose, about sixty bytes long, here.\r\n";
  std::string prose = head;
  while (prose.size() + prose_line.size() <= bytes) prose += prose_line;
  return prose;
}

TEST(ServerMemory, StaysWithinItsBoundOnATextOfAnyShape) {
  if (UnderAddressSanitizer()) GTEST_SKIP() << "the address sanitizer's shadow is not counted";
  const std::string shapes[] = {std::string(8u << 20, '\n'), ProseOf(8u << 20, "")};
  for (const std::string& text : shapes) {
    std::string input =
        FramedMessage(LspRequest(0, "initialize", {{"capabilities", Json::object()}}));
    size_t largest = 0;
    for (int k = 0; k < 8; ++k) {
      const std::string open =
          FramedMessage(OpenOf("file:///mem/D" + std::to_string(k) + ".TXT", text));
      largest = std::max(largest, open.size());
      input += open;
    }
    ExpectWithinBound(ServedPeakBytes(input),
                      MemoryBound(std::vector<std::string>(8, text), largest),
                      text[0] == '\n' ? "eight texts of empty lines" : "eight texts of prose");
  }
}

// A text of prose with a T line every 50 lines: orvcat stops at the seventh, and lint finds
// something on each after it.
std::string MarkedProseOf(size_t bytes) {
  const std::string prose_line = "Plain text line of prose, about sixty bytes long, here.\r\n";
  std::string text;
  for (int k = 0;; ++k) {
    const std::string line =
        k % 50 == 0 ? "|T|topic" + std::to_string(k / 50) + "|\r\n" : prose_line;
    if (text.size() + line.size() > bytes) return text;
    text += line;
  }
}

// What an author has open on a large help file: three texts of 16 MiB and one of 1 MiB, edited
// here and there, 40 times across them, and hovered over after. The small one comes first: its
// diagnostics, far more than a pipe holds, come back while the large ones are still written.
// Measured: the peak (104 MiB of a bound of 171 MiB) comes as the third large text is read, the
// two before it held (17 MiB each with their lines), and 68 MiB for reading one message of
// 16.6 MiB: its body and the JSON reader's copies of the text, with the room they grow into.
TEST(ServerMemory, StaysWithinItsBoundWithSeveralLargeTextsEdited) {
  if (UnderAddressSanitizer()) GTEST_SKIP() << "the address sanitizer's shadow is not counted";
  const std::vector<std::string> uris = {"file:///mem/S.TXT", "file:///mem/A.TXT",
                                         "file:///mem/B.TXT", "file:///mem/C.TXT"};
  std::vector<std::string> texts = {MarkedProseOf(size_t{1} << 20)};
  for (int k = 0; k < 3; ++k) {
    const std::string head = "|T|topic" + std::to_string(k) + "|\r\nFirst.\r\n|M|more|\r\n";
    texts.push_back(ProseOf(size_t{16} << 20, head));
  }
  std::string input =
      FramedMessage(LspRequest(0, "initialize", {{"capabilities", Json::object()}}));
  size_t largest = 0;
  for (size_t k = 0; k < uris.size(); ++k) {
    const std::string open = FramedMessage(OpenOf(uris[k], texts[k]));
    largest = std::max(largest, open.size());
    input += open;
  }
  for (int edit = 0; edit < 40; ++edit) {
    const size_t k = static_cast<size_t>(edit) % uris.size();
    // A word typed at the start of a line after the first three, anywhere in the text.
    const auto lines = std::count(texts[k].begin(), texts[k].end(), '\n');
    const auto line = static_cast<int>(3 + (edit * 7919) % (lines - 3));
    const Json at = {{"line", line}, {"character", 0}};
    input += FramedMessage(LspNotification(
        "textDocument/didChange",
        {{"textDocument", {{"uri", uris[k]}, {"version", 2 + edit}}},
         {"contentChanges",
          Json::array({{{"range", {{"start", at}, {"end", at}}}, {"text", "word "}}})}}));
    texts[k] += "word ";  // of the same size as the edited text: the bound counts only sizes
  }
  for (size_t k = 0; k < uris.size(); ++k) {
    input += FramedMessage(HoverOn(static_cast<int>(10 + k), uris[k], 2));
  }
  ExpectWithinBound(ServedPeakBytes(input), MemoryBound(texts, largest),
                    "three texts of 16 MiB and one of 1 MiB, edited");
}

// A body that is no JSON, of 32 MiB, with a header near its start: the reader goes on at that
// header, which needs room for the bytes after it. The margins above the probe's peak leave
// room for the body but not for them, or for both: the server answers the message after the
// broken one either way, and says what it lost.
class OutOfMemoryInTheFraming : public ::testing::TestWithParam<long> {};

TEST_P(OutOfMemoryInTheFraming, DropsWhatItCannotHoldAndReadsOn) {
  if (UnderAddressSanitizer()) GTEST_SKIP() << "an address-space limit cannot hold ASan's shadow";
  TempDir dir;
  const long peak = ProbePeakKiB(dir);
  ASSERT_GT(peak, 0);
  const rlim_t limit = static_cast<rlim_t>(peak + GetParam() * 1024) * 1024;
  constexpr size_t kBody = size_t{32} << 20;
  std::string broken = "x" + FramedMessage(HoverOn(20, kSmall, 2));
  broken.resize(kBody, 'x');
  const std::string input = Start() + "Content-Length: " + std::to_string(kBody) + "\r\n\r\n" +
                            broken + FramedMessage(HoverOn(21, kSmall, 0)) +
                            FramedMessage(LspRequest(22, "shutdown", nullptr)) +
                            FramedMessage(LspNotification("exit", Json::object()));
  const BinaryRun run = ServeUnderAddressLimit(dir, input, limit);
  ASSERT_EQ(run.status, 0) << run.err;
  Json answers = Json::object();
  bool lost = false;
  for (const Json& m : Messages(run.out)) {
    if (m.contains("id") && !m["id"].is_null()) answers[m["id"].dump()] = m;
    if (m.contains("error") &&
        m["error"]["message"].get<std::string>().find("no memory to read the messages inside it") !=
            std::string::npos) {
      lost = true;
    }
  }
  for (int id : {1, 21, 22}) {
    ASSERT_TRUE(answers.contains(std::to_string(id)))
        << "no answer to " << id << ": " << run.out.substr(0, 2000);
  }
  EXPECT_TRUE(answers["21"]["result"].is_object()) << answers["21"].dump();
  // The message inside the broken one is answered, or the server said it lost it.
  EXPECT_NE(answers.contains("20"), lost) << run.out.substr(0, 2000);
  if (GetParam() < 64) {
    EXPECT_TRUE(lost) << "nothing ran out of memory";
  }
}

// In MiB: room for the body and a few MiB more, or for the body three times.
INSTANTIATE_TEST_SUITE_P(Lsp, OutOfMemoryInTheFraming, ::testing::Values(40, 96));

}  // namespace
}  // namespace orvcat::testing
