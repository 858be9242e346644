// The piece scanner's throughput over in-memory texts of the three shapes, beside a plain
// memchr pass over the same bytes for scale, and over page-cached files scanned alone or in
// ranges side by side, which sets the size from which the ranges pay and how many.

#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>

#include "scan/chunk_classifier.h"
#include "scan/file_text.h"
#include "scan/piece_scanner.h"
#include "support/text_shapes.h"

namespace {

using orvcat::testing::TextShape;

// Large texts come from memory, as a file in the page cache does; small ones stay in the
// cache and show the scan's own cost.
constexpr int64_t kLargeText = 64 << 20;
constexpr int64_t kCachedText = 256 << 10;

const std::string& Text(TextShape shape, int64_t size) {
  static std::string texts[2][3];
  std::string& text = texts[size == kLargeText][static_cast<int>(shape)];
  if (size == kLargeText && text.empty()) text = orvcat::testing::MakeText(shape, size);
  // A cached text is a stretch of the large one, so it holds as few marker lines.
  if (text.empty()) text = Text(shape, kLargeText).substr(0, static_cast<size_t>(size));
  return text;
}

// Hands out a text from memory in reads of the size asked for, as a page-cached file would.
class MemorySource : public orvcat::TextSource {
 public:
  explicit MemorySource(const std::string& text) : text_(text) {}
  int64_t Size() override { return static_cast<int64_t>(text_.size()); }
  long ReadAt(char* buffer, size_t capacity, int64_t offset) override {
    const size_t n = std::min(capacity, text_.size() - static_cast<size_t>(offset));
    std::memcpy(buffer, text_.data() + offset, n);
    return static_cast<long>(n);
  }

 private:
  const std::string& text_;
};

orvcat::PieceScanner<orvcat::CatalogReads> scanner;
orvcat::PieceScanner<orvcat::CountedReads> counted_scanner;

// Reads source through by, by plan, and counts its marker reads into pieces.
template <typename Policy>
void ScanAll(orvcat::PieceScanner<Policy>& by, orvcat::TextSource& source,
             const orvcat::ScanPlan& plan, int64_t& pieces) {
  orvcat::StartPlannedScan(by, source, plan);
  orvcat::MarkerRead piece{};
  while (orvcat::NextMarkerRead(by, &piece) == orvcat::PieceStep::kMarker) ++pieces;
}

// narrow: the SSE2 pass that processors without AVX2 take.
void BM_Scan(benchmark::State& state, TextShape shape, int64_t size, bool count_lines,
             bool narrow = false) {
  const std::string& text = Text(shape, size);
  int64_t pieces = 0;
  for (auto _ : state) {
    MemorySource source(text);
    const orvcat::ScanPlan plan{1, narrow ? orvcat::ChunkPass::kNarrow : orvcat::BestChunkPass()};
    if (count_lines) {
      ScanAll(counted_scanner, source, plan, pieces);
    } else {
      ScanAll(scanner, source, plan, pieces);
    }
    benchmark::DoNotOptimize(pieces);
  }
  state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(text.size()));
  state.counters["pieces"] =
      static_cast<double>(pieces) / static_cast<double>(std::max<int64_t>(state.iterations(), 1));
}

// The copy out of the source and one memchr pass: what a scan cannot beat by much.
void BM_CopyAndMemchr(benchmark::State& state, TextShape shape) {
  const std::string& text = Text(shape, kLargeText);
  static char block[orvcat::kBlockCapacity];
  for (auto _ : state) {
    MemorySource source(text);
    size_t found = 0;
    int64_t at = 0;
    while (long n = source.ReadAt(block, sizeof block, at)) {
      found += std::memchr(block, 0x1A, static_cast<size_t>(n)) != nullptr;
      at += n;
    }
    benchmark::DoNotOptimize(found);
  }
  state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(text.size()));
}

// A prose text of size bytes in a temporary file, written on first use, so that it is in the
// page cache; removed when the benchmark ends.
class CachedFile : public orvcat::TextSource {
 public:
  explicit CachedFile(int64_t size) : path_("/tmp/orvcat-bench-XXXXXX") {
    const int out = ::mkstemp(path_.data());
    const std::string text = orvcat::testing::MakeText(TextShape::kProse, size);
    ok_ = out >= 0 && ::write(out, text.data(), text.size()) == static_cast<ssize_t>(text.size());
    if (out >= 0) ::close(out);
    ok_ = ok_ && file_.Open(path_.c_str());
  }
  ~CachedFile() override {
    file_.Close();
    std::remove(path_.c_str());
  }
  bool ok() const { return ok_; }
  int64_t Size() override { return file_.Size(); }
  long ReadAt(char* buffer, size_t capacity, int64_t offset) override {
    return file_.ReadAt(buffer, capacity, offset);
  }

 private:
  std::string path_;
  orvcat::FileText file_;
  bool ok_ = false;
};

// range(0): MiB of text; range(1): ranges read side by side, 1 for the scan alone; ranges are
// read at every size here, so that the size from which they pay shows.
void BM_ScanFile(benchmark::State& state) {
  const int64_t size = state.range(0) << 20;
  CachedFile file(size);
  if (!file.ok()) {
    state.SkipWithError("cannot write the text file");
    return;
  }
  int64_t pieces = 0;
  for (auto _ : state) {
    ScanAll(scanner, file, {static_cast<int>(state.range(1)), orvcat::BestChunkPass()}, pieces);
    benchmark::DoNotOptimize(pieces);
  }
  state.SetBytesProcessed(state.iterations() * size);
}

BENCHMARK(BM_ScanFile)
    ->ArgsProduct({{1, 2, 4, 8, 16, 64, 256}, {1, 2, 4, 8, 16, 32}})
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Scan, prose, TextShape::kProse, kLargeText, false)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Scan, tables, TextShape::kTables, kLargeText, false)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Scan, long, TextShape::kLong, kLargeText, false)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Scan, prose_lines_counted, TextShape::kProse, kLargeText, true)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Scan, prose_cached, TextShape::kProse, kCachedText, false);
BENCHMARK_CAPTURE(BM_Scan, tables_cached, TextShape::kTables, kCachedText, false);
BENCHMARK_CAPTURE(BM_Scan, long_cached, TextShape::kLong, kCachedText, false);
BENCHMARK_CAPTURE(BM_Scan, prose_cached_narrow, TextShape::kProse, kCachedText, false, true);
BENCHMARK_CAPTURE(BM_Scan, tables_cached_narrow, TextShape::kTables, kCachedText, false, true);
BENCHMARK_CAPTURE(BM_Scan, long_cached_narrow, TextShape::kLong, kCachedText, false, true);
BENCHMARK_CAPTURE(BM_CopyAndMemchr, prose, TextShape::kProse)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_CopyAndMemchr, tables, TextShape::kTables)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_CopyAndMemchr, long, TextShape::kLong)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
