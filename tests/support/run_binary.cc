/*
 * Runs programs with their standard streams on pipes and collects what they write, beside small
 * helpers for files, catalogs and PATH. StartWithArgs forks and connects the pipes; FinishBinary
 * feeds the remaining keys, reads both outputs in one poll loop and reaps the child. A started run
 * is to be finished once, since that closes its descriptors. RunBinary and RunCommand do both
 * steps in one call.
 */
#include "support/run_binary.h"

#include <fcntl.h>
#include <limits.h>
#include <poll.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <stdexcept>
#include <vector>

#include "catalog/scrambler.h"

namespace orvcat::testing {

TempDir::TempDir() {
  std::string pattern = (std::filesystem::temp_directory_path() / "orvcat-test-XXXXXX").string();
  std::vector<char> buffer(pattern.begin(), pattern.end());
  // mkdtemp writes the final name over the X's, so it needs a writable buffer with its end marked.
  buffer.push_back('\0');
  if (mkdtemp(buffer.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
  path_ = buffer.data();
}

TempDir::~TempDir() {
  // With an error_code remove_all reports failure there instead of throwing out of a destructor.
  std::error_code ignored;
  std::filesystem::remove_all(path_, ignored);
}

namespace {

StartedRun StartWithArgs(const std::string& program, const std::string& dir,
                         const std::string& input, const RunSetup& setup,
                         const std::vector<std::string>& args) {
  int in_pipe[2], out_pipe[2], err_pipe[2];
  if (pipe(in_pipe) != 0 || pipe(out_pipe) != 0 || pipe(err_pipe) != 0) {
    throw std::runtime_error("pipe failed");
  }
  pid_t pid = fork();
  if (pid == 0) {
    dup2(in_pipe[0], 0);
    dup2(out_pipe[1], 1);
    dup2(err_pipe[1], 2);
    // The originals must go: a program holding the write end of its own input would never see that
    // input end.
    for (int fd : {in_pipe[0], in_pipe[1], out_pipe[0], out_pipe[1], err_pipe[0], err_pipe[1]}) {
      close(fd);
    }
    if (chdir(dir.c_str()) != 0) _exit(126);
    // Runs with the streams and the directory in place, just before exec.
    if (setup.inChild) setup.inChild();
    std::vector<const char*> argv{program.c_str()};
    for (const std::string& arg : args) argv.push_back(arg.c_str());
    argv.push_back(nullptr);
    execv(program.c_str(), const_cast<char* const*>(argv.data()));
    _exit(127);
  }
  // The parent drops the child's ends; with a write end still open here, the outputs would never
  // read as ended.
  close(in_pipe[0]);
  close(out_pipe[1]);
  close(err_pipe[1]);
  StartedRun run{pid,   in_pipe[1],        out_pipe[0],    err_pipe[0],
                 input, setup.keysAfterMs, setup.peakAfter};
  // A pipe takes this much at once, whether the program reads or not.
  if (setup.keysAfterMs < 0 && input.size() <= PIPE_BUF && setup.peakAfter.empty()) {
    if (!input.empty() &&
        write(run.inFd, input.data(), input.size()) != static_cast<ssize_t>(input.size())) {
      throw std::runtime_error("feeding the keys failed");
    }
    close(run.inFd);
    // Tells FinishBinary that the keys were given and the input is closed.
    run.inFd = -1;
  }
  return run;
}

}  // namespace

StartedRun StartBinary(const std::string& program, const std::string& dir, const std::string& input,
                       const RunSetup& setup, const std::vector<std::string>& args) {
  return StartWithArgs(program, dir, input, setup, args);
}

namespace {

// The peak resident set of a running process, from its status; 0 when it cannot be read.
long ResidentPeakKiB(pid_t pid) {
  std::ifstream status("/proc/" + std::to_string(pid) + "/status");
  for (std::string line; std::getline(status, line);) {
    // For "VmHWM:   1234 kB" the label's 6 characters are cut, and stol skips the blanks and stops
    // after 1234.
    if (line.rfind("VmHWM:", 0) == 0) return std::stol(line.substr(6));
  }
  return 0;
}

}  // namespace

BinaryRun FinishBinary(StartedRun& started) {
  // A program that ended before it took its keys must fail its test, not end the test with
  // SIGPIPE.
  signal(SIGPIPE, SIG_IGN);
  // The delay counts from this call, and no output is read while it lasts.
  if (started.keysAfterMs > 0) usleep(static_cast<useconds_t>(started.keysAfterMs) * 1000);
  BinaryRun run{0, "", ""};
  const std::string& input = started.keys;
  size_t fed = 0;
  int in_fd = started.inFd;
  // A blocking write of more than the pipe holds would wait for the program to read while the
  // program waits for its output to be read: the keys go in what fits at each turn.
  if (in_fd >= 0) fcntl(in_fd, F_SETFL, fcntl(in_fd, F_GETFL) | O_NONBLOCK);
  // While this holds, the input stays open even with all keys fed, so a program waiting for more
  // is still alive when its peak is read.
  bool holding = !started.peakAfter.empty();
  auto close_input = [&] {
    if (in_fd >= 0) close(in_fd);
    in_fd = -1;
  };
  if (input.empty() && !holding) close_input();
  size_t looked = 0;  // where the output may still hold peakAfter
  int out_fds[2] = {started.outFd, started.errFd};
  int open_outputs = 2;
  while (open_outputs > 0) {
    const bool feeding = in_fd >= 0 && fed < input.size();
    // poll skips negative descriptors, so closed outputs drop out. The input is offered only while
    // keys remain; a writable pipe with nothing to send would make the loop spin.
    pollfd fds[3] = {
        {out_fds[0], POLLIN, 0}, {out_fds[1], POLLIN, 0}, {feeding ? in_fd : -1, POLLOUT, 0}};
    // The limit is 20 seconds without any event, not for the whole run.
    if (poll(fds, 3, 20000) <= 0) {
      kill(started.pid, SIGKILL);  // a hung program must fail its test, not hang the suite
      break;
    }
    for (int i = 0; i < 2; ++i) {
      if (fds[i].fd < 0 || fds[i].revents == 0) continue;
      char chunk[65536];
      ssize_t n = read(fds[i].fd, chunk, sizeof chunk);
      if (n > 0) {
        (i == 0 ? run.out : run.err).append(chunk, static_cast<size_t>(n));
      } else {
        close(fds[i].fd);
        out_fds[i] = -1;
        --open_outputs;
      }
    }
    if (holding && run.out.find(started.peakAfter, looked) != std::string::npos) {
      run.peakRssKiB = ResidentPeakKiB(started.pid);
      holding = false;
      if (fed == input.size()) close_input();
    }
    // The next search starts one peakAfter length before the end, so a text split over two reads
    // is found. With 10 bytes read and a peakAfter of 4, looked is 6; min keeps it from going
    // below 0.
    looked = run.out.size() - std::min(run.out.size(), started.peakAfter.size());
    if (feeding && fds[2].revents != 0) {
      // POLLERR or POLLHUP: the program closed its input.
      bool ended = (fds[2].revents & POLLOUT) == 0;
      if (!ended) {
        const ssize_t n = write(in_fd, input.data() + fed, input.size() - fed);
        if (n > 0) fed += static_cast<size_t>(n);
        // EAGAIN means the pipe is full and the rest waits for a later turn. Other errors, such as
        // EPIPE from a closed input, end the feeding.
        ended = n < 0 && errno != EAGAIN && errno != EINTR;
      }
      if (ended || (fed == input.size() && !holding)) close_input();
    }
    if (out_fds[0] < 0) close_input();  // nothing can show the text any more
  }
  for (int fd : out_fds) {
    if (fd >= 0) close(fd);
  }
  close_input();
  int status = 0;
  rusage usage{};
  // wait4 gives the usage of this child alone, with ru_maxrss in KiB on Linux. A program killed
  // after the timeout reports 128 + 9 = 137.
  wait4(started.pid, &status, 0, &usage);
  run.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  run.maxRssKiB = usage.ru_maxrss;
  return run;
}

BinaryRun RunBinary(const std::string& program, const std::string& dir, const std::string& input,
                    const std::vector<std::string>& args) {
  StartedRun started = StartWithArgs(program, dir, input, RunSetup{}, args);
  return FinishBinary(started);
}

// The first element goes to execv, which does not search PATH, so it must be a path such as
// FindOnPath returns. An empty command throws at at(0).
BinaryRun RunCommand(const TempDir& dir, const std::vector<std::string>& command) {
  return RunBinary(command.at(0), dir.path(), "",
                   std::vector<std::string>(command.begin() + 1, command.end()));
}

std::string ReadFileBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  // A marker instead of "", so that a missing file differs from an empty one.
  if (!in) return "<absent>";
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void WriteFileBytes(const std::string& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

// The state is reset once and handed on from byte to byte, so stored is taken to begin at a
// catalog's first byte.
std::string PlainCatalog(const std::string& stored) {
  Scrambler state;
  ScramblerReset(state);
  std::string plain;
  for (char c : stored)
    plain.push_back(static_cast<char>(UnscrambleByte(state, static_cast<uint8_t>(c))));
  return plain;
}

// Starts from the same reset state as PlainCatalog and makes one byte for each byte of plain.
std::string ScrambledCatalog(const std::string& plain) {
  Scrambler state;
  ScramblerReset(state);
  std::string stored;
  for (char c : plain)
    stored.push_back(static_cast<char>(ScrambleByte(state, static_cast<uint8_t>(c))));
  return stored;
}

// The first match in PATH order wins. Empty entries, which a shell takes as the current directory,
// are skipped; an unset PATH gives "".
std::string FindOnPath(const char* name) {
  const char* path = std::getenv("PATH");
  std::stringstream dirs(path != nullptr ? path : "");
  for (std::string dir; std::getline(dirs, dir, ':');) {
    const std::string candidate = dir + "/" + name;
    if (!dir.empty() && access(candidate.c_str(), X_OK) == 0) return candidate;
  }
  return "";
}

}  // namespace orvcat::testing
