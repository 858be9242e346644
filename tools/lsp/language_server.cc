#include "lsp/language_server.h"

#include <malloc.h>
#include <poll.h>
#include <signal.h>

#include <cerrno>
#include <string>

#include "base/fd_io.h"
#include "lsp/connection.h"

namespace orvcat::lsp {
namespace {

class FdInput : public ByteInput {
 public:
  explicit FdInput(int fd) : fd_(fd) {}
  long Read(char* buffer, size_t capacity) override {
    for (;;) {
      const ssize_t n = ReadRetrying(fd_, buffer, capacity);
      if (n >= 0 || (errno != EAGAIN && errno != EWOULDBLOCK)) return static_cast<long>(n);
      // A descriptor left non-blocking (a client's socket, a shared terminal) has nothing yet,
      // which is not its end: wait until it has.
      pollfd ready{fd_, POLLIN, 0};
      if (::poll(&ready, 1, -1) < 0 && errno != EINTR) return -1;
    }
  }

 private:
  int fd_;
};

// Frames each body onto fd; after the first write that fails, writes nothing more.
class FdOut : public MessageOut {
 public:
  explicit FdOut(int fd) : fd_(fd) {}
  void Send(std::string_view body) override {
    if (failed_) return;
    const std::string header = "Content-Length: " + std::to_string(body.size()) + "\r\n\r\n";
    failed_ =
        !WriteAll(fd_, header.data(), header.size()) || !WriteAll(fd_, body.data(), body.size());
  }
  bool failed() const { return failed_; }

 private:
  int fd_;
  bool failed_ = false;
};

}  // namespace

int ServeLanguage(int in, int out, const char* version) {
  // A client that goes away shows as a failed write, not as a signal that ends the server.
  ::signal(SIGPIPE, SIG_IGN);
  // glibc raises its mmap threshold to the size of the largest block freed, so after the
  // first 16 MiB message every later body, parsed text and copy stays in the heap, which
  // gives little back: the server then holds several times the texts it keeps open. Blocks
  // of 1 MiB and more are mapped and given back when freed.
  ::mallopt(M_MMAP_THRESHOLD, 1 << 20);
  FdInput input(in);
  FrameReader reader(input);
  FdOut output(out);
  LspServer server(version, output);
  std::string body;
  while (!server.exited() && ServeNext(reader, server, body)) {
    if (output.failed()) return 1;
  }
  return server.ExitStatus();
}

}  // namespace orvcat::lsp
