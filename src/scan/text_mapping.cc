#include "scan/text_mapping.h"

#if defined(__linux__)
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

#include <errno.h>
#include <setjmp.h>
#include <signal.h>

namespace orvcat {

#if defined(__linux__) && defined(MADV_POPULATE_READ)

namespace {

// Populated pages still vanish when another program cuts the file short, and touching them
// then raises SIGBUS. Only a fault inside the one window the scan has mapped is ours to turn
// into a read error; any other goes on to the action it had before.
const char* volatile faultWindowBegin = nullptr;
const char* volatile faultWindowEnd = nullptr;
sigjmp_buf* volatile faultExit = nullptr;
struct sigaction previousBusAction;
bool busActionInstalled = false;

void OnBusError(int sig, siginfo_t* info, void* context) {
  const auto* at = static_cast<const char*>(info->si_addr);
  if (faultExit != nullptr && at >= faultWindowBegin && at < faultWindowEnd) {
    siglongjmp(*faultExit, 1);
  }
  // Returning re-runs the faulting access under the action the program had before.
  sigaction(SIGBUS, &previousBusAction, nullptr);
  (void)sig;
  (void)context;
}

void InstallBusAction() {
  if (busActionInstalled) return;
  struct sigaction action {};
  action.sa_sigaction = OnBusError;
  // Not deferred: the jump leaves the handler without the mask a return would restore.
  action.sa_flags = SA_SIGINFO | SA_NODEFER;
  sigemptyset(&action.sa_mask);
  busActionInstalled = sigaction(SIGBUS, &action, &previousBusAction) == 0;
}

}  // namespace

int64_t MappableSize(int fd) {
  struct stat info;
  if (fd < 0 || ::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode) || info.st_size <= 0) return -1;
  return static_cast<int64_t>(info.st_size);
}

size_t MapAlignment() {
  static const auto page = static_cast<size_t>(::sysconf(_SC_PAGESIZE));
  return page;
}

const char* MapText(int fd, int64_t offset, size_t length) {
  void* bytes = ::mmap(nullptr, length, PROT_READ, MAP_PRIVATE, fd, static_cast<off_t>(offset));
  if (bytes == MAP_FAILED) return nullptr;
  // A page that cannot be read makes this fail with an error code; touched unpopulated, it
  // would raise SIGBUS in the middle of the scan instead. Kernels before 5.14 refuse the
  // advice, and those texts are read.
  if (::madvise(bytes, length, MADV_POPULATE_READ) != 0) {
    ::munmap(bytes, length);
    return nullptr;
  }
  faultWindowBegin = static_cast<const char*>(bytes);
  faultWindowEnd = faultWindowBegin + length;
  return static_cast<const char*>(bytes);
}

void UnmapText(const char* bytes, size_t length) {
  if (bytes == nullptr) return;
  if (bytes == faultWindowBegin) {
    faultWindowBegin = nullptr;
    faultWindowEnd = nullptr;
  }
  ::munmap(const_cast<char*>(bytes), length);
}

bool RunCatchingMapFaults(void (*scan)(void* context), void* context) {
  InstallBusAction();
  sigjmp_buf exit;
  // The signal mask is not saved: SA_NODEFER keeps SIGBUS unblocked in the handler.
  if (sigsetjmp(exit, 0) != 0) {
    faultExit = nullptr;
    return false;
  }
  faultExit = &exit;
  scan(context);
  faultExit = nullptr;
  return true;
}

bool SeekText(int fd, int64_t offset) {
  return ::lseek(fd, static_cast<off_t>(offset), SEEK_SET) == static_cast<off_t>(offset);
}

long ReadTextAt(int fd, char* buffer, size_t length, int64_t offset) {
  size_t got = 0;
  while (got < length) {
    const ssize_t n = ::pread(fd, buffer + got, length - got,
                              static_cast<off_t>(offset + static_cast<int64_t>(got)));
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return -1;
    if (n == 0) break;
    got += static_cast<size_t>(n);
  }
  return static_cast<long>(got);
}

#else

int64_t MappableSize(int) {
  return -1;
}

size_t MapAlignment() {
  return 4096;
}

const char* MapText(int, int64_t, size_t) {
  return nullptr;
}

void UnmapText(const char*, size_t) {}

bool RunCatchingMapFaults(void (*scan)(void* context), void* context) {
  scan(context);
  return true;
}

bool SeekText(int, int64_t) {
  return false;
}

long ReadTextAt(int, char*, size_t, int64_t) {
  return -1;
}

#endif

}  // namespace orvcat
