/*
 * Observes another process by polling, with a 5 ms pause between looks. WaitUntilWritingTo repeats
 * WritingTo, which reads /proc afresh each time, until it holds or a steady-clock deadline passes.
 * WaitForEndWithin polls waitpid in the same way, so its pid must be a child of the caller that
 * nobody else reaps.
 */
#include "support/process_watch.h"

#include <dirent.h>
#include <signal.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <thread>

namespace orvcat::testing {

bool WritingTo(pid_t pid, const std::string& path_end) {
  // "NR ARG1 ...": the system call the thread is blocked in and its first argument, in hex.
  std::ifstream in("/proc/" + std::to_string(pid) + "/syscall");
  long number = -1;
  std::string fd_text;
  // For a thread that is not blocked the file holds the word "running", which fails to parse as a
  // number.
  if (!(in >> number >> fd_text) || number != SYS_write) return false;
  const long fd = std::strtol(fd_text.c_str(), nullptr, 16);
  const std::string link = "/proc/" + std::to_string(pid) + "/fd/" + std::to_string(fd);
  char target[4096];
  const ssize_t n = readlink(link.c_str(), target, sizeof target);
  if (n <= 0) return false;
  // readlink adds no terminating zero, so the length must come from n.
  const std::string path(target, static_cast<size_t>(n));
  return path.size() >= path_end.size() &&
         path.compare(path.size() - path_end.size(), path_end.size(), path_end) == 0;
}

bool WaitUntilWritingTo(pid_t pid, const std::string& path_end, int timeout_ms) {
  const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeout_ms);
  while (!WritingTo(pid, path_end)) {
    if (std::chrono::steady_clock::now() > until) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  return true;
}

int WaitForEndWithin(pid_t pid, int timeout_ms) {
  const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeout_ms);
  int status = 0;
  while (waitpid(pid, &status, WNOHANG) == 0) {
    if (std::chrono::steady_clock::now() > until) {
      kill(pid, SIGKILL);
      // Blocks until the killed child is gone, so no zombie is left.
      waitpid(pid, &status, 0);
      return -1;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  // A child ended by SIGKILL, signal 9, gives 137.
  return WIFSIGNALED(status) ? 128 + WTERMSIG(status) : WEXITSTATUS(status);
}

std::vector<pid_t> OtherThreads(pid_t pid) {
  std::vector<pid_t> threads;
  DIR* dir = opendir(("/proc/" + std::to_string(pid) + "/task").c_str());
  if (dir == nullptr) return threads;
  while (const dirent* entry = readdir(dir)) {
    const pid_t tid = static_cast<pid_t>(std::atoi(entry->d_name));
    // The entries "." and ".." convert to 0 and drop out here.
    if (tid > 0 && tid != pid) threads.push_back(tid);
  }
  closedir(dir);
  return threads;
}

}  // namespace orvcat::testing
