#include "lsp/language_server.h"

#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <string>
#include <vector>

#include "lsp/frame_reader.h"
#include "lsp/lsp_server.h"

namespace orvcat::lsp {
namespace {

class FdInput : public ByteInput {
 public:
  explicit FdInput(int fd) : fd_(fd) {}
  long Read(char* buffer, size_t capacity) override {
    for (;;) {
      const ssize_t n = ::read(fd_, buffer, capacity);
      if (n >= 0 || errno != EINTR) return static_cast<long>(n);
    }
  }

 private:
  int fd_;
};

bool WriteAll(int fd, const std::string& bytes) {
  size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    done += static_cast<size_t>(n);
  }
  return true;
}

}  // namespace

int ServeLanguage(int in, int out, const char* version) {
  // A client that goes away shows as a failed write, not as a signal that ends the server.
  ::signal(SIGPIPE, SIG_IGN);
  FdInput input(in);
  FrameReader reader(input);
  LspServer server(version);
  std::vector<std::string> replies;
  std::string body;
  std::string problem;
  while (!server.exited()) {
    replies.clear();
    const FrameStep step = reader.Next(&body, &problem);
    if (step == FrameStep::kEnd) break;
    if (step == FrameStep::kRefused) {
      server.Refuse(problem, replies);
    } else {
      server.Handle(body, replies);
    }
    for (const std::string& reply : replies) {
      if (!WriteAll(out, Frame(reply))) return 1;
    }
  }
  return server.ExitStatus();
}

}  // namespace orvcat::lsp
