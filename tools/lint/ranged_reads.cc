/*
 * Splits a text at line starts and reads the pieces side by side, the first on the calling thread
 * and each other one on a pthread where one can be started. ReadInRanges picks the cuts, gives
 * each range its own MarkerReads and returns once all ranges are read. A range either hands its
 * reads straight to a callback or packs the ones that matter into its own blocks, so the threads
 * share no output; they do share the source and the callback context. Each range counts lines from
 * 1, so its line numbers need a base added later.
 */
#include "lint/ranged_reads.h"

#include <pthread.h>

#include <cstdlib>
#include <cstring>
#include <new>

namespace orvcat::lint {
namespace {

// The first line start after a LF at or after from and before to, or -1: a range may begin
// there, as every read of a line begins on it.
int64_t LineStartFrom(TextSource& source, int64_t from, int64_t to, char* scratch, size_t size) {
  // A LF in the last byte before to gives to itself, so the result can equal the next range's
  // nominal start.
  while (from < to) {
    const auto want = static_cast<size_t>(std::min<int64_t>(static_cast<int64_t>(size), to - from));
    const long n = source.ReadAt(scratch, want, from);
    if (n <= 0) return -1;
    if (const void* lf = std::memchr(scratch, '\n', static_cast<size_t>(n))) {
      return from + (static_cast<const char*>(lf) - scratch) + 1;
    }
    from += n;
  }
  return -1;
}

// Takes the next block for range's kept reads, one kept from an earlier lint if there is one.
bool NewBlock(ReadRange& range) {
  // used counts the blocks filled in this lint, blocks those ever allocated; a block is allocated
  // only when the two are equal, otherwise the next old one is taken over.
  if (range.used.size() == kKeptBlocksMax) return false;
  if (range.used.size() == range.blocks.size()) {
    void* block = nullptr;
    if (posix_memalign(&block, kKeptBlockBytes, kKeptBlockBytes) != 0) return false;
    range.blocks.emplace_back(static_cast<char*>(block));
  }
  range.used.push_back(0);
  return true;
}

struct RangeJob {
  ReadRange* range;
  TextSource* source;
  int64_t from;
  int64_t endAt;
  ReadMatters matters;
  TakeFirstRead take;  // with it, the range hands its reads on and keeps none
  void* context;
  bool running;
  pthread_t thread;
};

// Clearing used, not blocks, empties the range but keeps its memory.
void ReadRangeOf(RangeJob& job) {
  MarkerReads& reads = *job.range->reads;
  StartReads(reads, *job.source, job.from, 1, job.from, true);
  reads.findLoneCrs = true;
  reads.endAt = job.endAt;
  ReadRange& range = *job.range;
  range.used.clear();
  range.full = false;
  TextRead read{};
  for (;;) {
    const ReadStep step = NextRead(reads, &read);
    if (step != ReadStep::kRead) {
      job.range->step = step;
      return;
    }
    if (job.take != nullptr) {
      job.take(read, reads, job.context);
      continue;
    }
    if (!job.matters(read, job.context)) continue;
    const size_t bytes = KeptBytes(read.length);
    // A read never spans two blocks; the rest of a block too short for it stays unused, and used
    // marks where its reads end.
    if (range.used.empty() || range.used.back() + bytes > kKeptBlockBytes) {
      if (!NewBlock(range)) {
        range.full = true;
        range.resumeAt = read.start;
        range.resumeLine = read.line;
        // Columns count from 1: a read at offset 140 in column 41 is on a line that begins at 100.
        range.resumeLineBegin = read.start - (read.column - 1);
        range.step = ReadStep::kEnd;
        return;
      }
    }
    char* at = range.blocks[range.used.size() - 1].get() + range.used.back();
    const KeptRead kept{read.start,     read.position,   read.line,     read.column, read.length,
                        read.lineStart, read.lineGoesOn, read.crInside, read.after};
    std::memcpy(at, &kept, sizeof kept);
    // The extra byte is the closing NUL, which KeptBytes counts too; ForEachKept steps by the same
    // sum.
    std::memcpy(at + sizeof kept, read.text, static_cast<size_t>(read.length) + 1);
    range.used.back() += bytes;
  }
}

void* RunRangeJob(void* context) {
  ReadRangeOf(*static_cast<RangeJob*>(context));
  return nullptr;
}

}  // namespace

void FreeBlock::operator()(char* block) const {
  // The blocks come from posix_memalign, so they go back with free, not delete.
  std::free(block);
}

bool ReadsEndText(const MarkerReads& reads, ReadStep step) {
  // The last range's endAt is INT64_MAX, so its reads end the text however they stop.
  return step == ReadStep::kReadError || reads.subAt >= 0 || ReadsOffset(reads) < reads.endAt;
}

bool ReadInRanges(RangedReads& ranged, TextSource& source, int wanted, ReadMatters matters,
                  TakeFirstRead take_first, void* context, char* scratch, size_t scratch_size) {
  const int64_t size = source.Size();
  if (size <= 0 || wanted < 2) return false;
  std::vector<int64_t> starts{0};
  for (int i = 1; i < wanted; ++i) {
    const int64_t nominal = size / wanted * i;
    const int64_t next = i + 1 < wanted ? size / wanted * (i + 1) : size;
    const int64_t start =
        LineStartFrom(source, std::max(nominal, starts.back()), next, scratch, scratch_size);
    // A slice without a LF adds no cut, and the range before it grows. With 1000 bytes, 4 ranges
    // wanted and one line from 240 to 619, the slice from 250 finds nothing and the one from 500
    // cuts at 620. A LF that ends the text would begin an empty range, so it is dropped.
    if (start > starts.back() && start < size) starts.push_back(start);
  }
  const auto n = static_cast<int>(starts.size());
  if (n < 2) return false;
  if (static_cast<int>(ranged.ranges.size()) < n) ranged.ranges.resize(static_cast<size_t>(n));
  for (int i = 0; i < n; ++i) {
    if (!ranged.ranges[static_cast<size_t>(i)].reads) {
      ranged.ranges[static_cast<size_t>(i)].reads.reset(new (std::nothrow) MarkerReads);
      if (!ranged.ranges[static_cast<size_t>(i)].reads) return false;
    }
  }
  ranged.count = n;
  // Sized once, after ranges has its final size: the threads hold pointers into both until they
  // are joined.
  std::vector<RangeJob> jobs(static_cast<size_t>(n));
  for (int i = 0; i < n; ++i) {
    jobs[static_cast<size_t>(i)] = {&ranged.ranges[static_cast<size_t>(i)],
                                    &source,
                                    starts[static_cast<size_t>(i)],
                                    i + 1 < n ? starts[static_cast<size_t>(i) + 1] : INT64_MAX,
                                    matters,
                                    i == 0 ? take_first : nullptr,
                                    context,
                                    false,
                                    {}};
  }
  // The calling thread reads the first range; a range whose thread cannot start is read
  // after it, in turn.
  for (int i = 1; i < n; ++i) {
    RangeJob& job = jobs[static_cast<size_t>(i)];
    job.running = pthread_create(&job.thread, nullptr, RunRangeJob, &job) == 0;
  }
  ReadRangeOf(jobs[0]);
  for (int i = 1; i < n; ++i) {
    RangeJob& job = jobs[static_cast<size_t>(i)];
    if (job.running) {
      pthread_join(job.thread, nullptr);
    } else {
      ReadRangeOf(job);
    }
  }
  return true;
}

}  // namespace orvcat::lint
