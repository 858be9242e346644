// orvcat-floor: what this machine can do at best with a page-cached text: THREADS threads
// each pread one stretch of FILE in 64 KiB blocks and look at every byte once (they fold the
// blocks into one word by exclusive or, which costs less than any scan). bench/compare runs it
// beside orvcat with orvcat's own thread count.

#include <fcntl.h>
#include <pthread.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

constexpr size_t kBlock = 64 * 1024;
constexpr int kThreadsMax = 64;

struct Stretch {
  int fd;
  int64_t from;
  int64_t to;
  uint64_t folded;
  bool failed;
  pthread_t thread;
  alignas(64) char block[kBlock];
};

Stretch stretches[kThreadsMax];

void* CountStretch(void* context) {
  auto& s = *static_cast<Stretch*>(context);
  for (int64_t at = s.from; at < s.to;) {
    const auto want = static_cast<size_t>(std::min<int64_t>(kBlock, s.to - at));
    const ssize_t got = pread(s.fd, s.block, want, at);
    if (got <= 0) {
      s.failed = got < 0;
      break;
    }
    uint64_t word = 0;
    const auto n = static_cast<size_t>(got);
    for (size_t i = 0; i + sizeof word <= n; i += sizeof word) {
      uint64_t w;
      std::memcpy(&w, s.block + i, sizeof w);
      word ^= w;
    }
    for (size_t i = n - n % sizeof word; i < n; ++i) word ^= static_cast<unsigned char>(s.block[i]);
    s.folded ^= word;
    at += got;
  }
  return nullptr;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: orvcat-floor THREADS FILE\n");
    return 2;
  }
  const int threads = std::clamp(std::atoi(argv[1]), 1, kThreadsMax);
  const int fd = open(argv[2], O_RDONLY);
  struct stat info;
  if (fd < 0 || fstat(fd, &info) != 0) {
    std::perror(argv[2]);
    return 1;
  }
  const int64_t size = info.st_size;
  for (int i = 0; i < threads; ++i) {
    Stretch& s = stretches[i];
    s.fd = fd;
    s.from = size / threads * i;
    s.to = i + 1 == threads ? size : size / threads * (i + 1);
    if (pthread_create(&s.thread, nullptr, CountStretch, &s) != 0) return 1;
  }
  uint64_t total = 0;
  bool failed = false;
  for (int i = 0; i < threads; ++i) {
    pthread_join(stretches[i].thread, nullptr);
    total ^= stretches[i].folded;
    failed = failed || stretches[i].failed;
  }
  std::printf("%016llx\n", static_cast<unsigned long long>(total));
  return failed ? 1 : 0;
}
