// orvcat-bench-text: writes a large help text of one shape for bench/compare.

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "support/text_shapes.h"

namespace {

constexpr size_t kChunk = 1 << 20;
char chunk[kChunk];

int Usage() {
  std::fprintf(stderr,
               "usage: orvcat-bench-text prose|tables|long|oneline|findings|quiet BYTES FILE\n");
  return 2;
}

// The lint tool's own shapes, of one line repeated after a T item: "findings" gives a warning
// on each ('|Z' is no kind letter), "quiet" lines of the same length give none.
const char* LintLine(const char* name) {
  if (std::strcmp(name, "findings") == 0) return "|Z|passed over line\r\n";
  if (std::strcmp(name, "quiet") == 0) return "!Z|passed over line\r\n";
  return nullptr;
}

// Writes size bytes: a T item's marker line, then line again and again (the last one cut at
// size). False when the write failed.
bool WriteLines(std::FILE* out, const char* line, long long size) {
  const char kHead[] = "|T|Lines|\r\n";
  const size_t length = std::strlen(line);
  size_t used = 0;
  for (; used + length <= kChunk; used += length) std::memcpy(chunk + used, line, length);
  long long left = size;
  const long long head = std::min<long long>(left, sizeof kHead - 1);
  if (std::fwrite(kHead, 1, static_cast<size_t>(head), out) != static_cast<size_t>(head)) {
    return false;
  }
  for (left -= head; left > 0;) {
    const size_t n = std::min<long long>(left, static_cast<long long>(used));
    if (std::fwrite(chunk, 1, n, out) != n) return false;
    left -= static_cast<long long>(n);
  }
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  orvcat::testing::TextShape shape{};
  if (argc != 4) return Usage();
  const char* lint_line = LintLine(argv[1]);
  if (lint_line == nullptr && !orvcat::testing::ShapeByName(argv[1], &shape)) return Usage();
  char* rest = nullptr;
  const long long size = std::strtoll(argv[2], &rest, 10);
  if (size < 0 || rest == argv[2] || *rest != '\0') return Usage();

  std::FILE* out = std::fopen(argv[3], "wb");
  if (out == nullptr) {
    std::fprintf(stderr, "orvcat-bench-text: %s: %s\n", argv[3], std::strerror(errno));
    return 1;
  }
  if (lint_line != nullptr) {
    const bool written = WriteLines(out, lint_line, size);
    if (std::fclose(out) != 0 || !written) {
      std::fprintf(stderr, "orvcat-bench-text: %s: write failed\n", argv[3]);
      return 1;
    }
    return 0;
  }
  orvcat::testing::TextGenerator g;
  orvcat::testing::StartText(g, shape, size);
  while (size_t n = orvcat::testing::NextTextBytes(g, chunk, kChunk)) {
    if (std::fwrite(chunk, 1, n, out) != n) break;
  }
  if (std::fclose(out) != 0 || g.written != size) {
    std::fprintf(stderr, "orvcat-bench-text: %s: write failed\n", argv[3]);
    return 1;
  }
  return 0;
}
