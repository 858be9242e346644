// orvcat-bench-text: writes a large help text of one shape for bench/compare.

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "support/text_shapes.h"

namespace {

constexpr size_t kChunk = 1 << 20;
char chunk[kChunk];

int Usage() {
  std::fprintf(stderr, "usage: orvcat-bench-text prose|tables|long|oneline BYTES FILE\n");
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  orvcat::testing::TextShape shape;
  // The argument count is tested first, so argv[1] is read only when it is there.
  if (argc != 4 || !orvcat::testing::ShapeByName(argv[1], &shape)) return Usage();
  char* rest = nullptr;
  const long long size = std::strtoll(argv[2], &rest, 10);
  // Rejects a negative size, an argument without digits (rest has not moved) and trailing
  // characters: 10k stops at the k.
  if (size < 0 || rest == argv[2] || *rest != '\0') return Usage();

  std::FILE* out = std::fopen(argv[3], "wb");
  if (out == nullptr) {
    std::fprintf(stderr, "orvcat-bench-text: %s: %s\n", argv[3], std::strerror(errno));
    return 1;
  }
  orvcat::testing::TextGenerator g;
  orvcat::testing::StartText(g, shape, size);
  while (size_t n = orvcat::testing::NextTextBytes(g, chunk, kChunk)) {
    if (std::fwrite(chunk, 1, n, out) != n) break;
  }
  // fclose stands first so that the file is closed whatever the count says; it also reports
  // buffered bytes that could not be written.
  if (std::fclose(out) != 0 || g.written != size) {
    std::fprintf(stderr, "orvcat-bench-text: %s: write failed\n", argv[3]);
    return 1;
  }
  return 0;
}
