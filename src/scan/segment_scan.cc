#include "scan/segment_scan.h"

#include <sched.h>
#include <signal.h>

#include <algorithm>
#include <cstring>

#include "scan/chunk_classifier.h"

namespace orvcat {

namespace {

constexpr char kEndOfText = 0x1A;
constexpr int kEmpty = 0;
constexpr int kFull = 1;

SegmentFindings& SlotOf(SegmentScan& scan, int64_t segment) {
  SegmentWorker& w = scan.worker[segment % scan.workers];
  return w.slots[(segment / scan.workers) % kSegmentSlots];
}

// Keeps the read beginning at data[at] in f. False: there is no room for it, or its bytes are
// not all there, and the segment's findings end here.
bool Keep(SegmentFindings& f, const char* data, size_t at, size_t avail, bool text_ends,
          int64_t base, bool settled) {
  if (f.count == kSegmentMarkersMax) {
    f.overflowed = true;
    return false;
  }
  SegmentMarker& m = f.markers[f.count];
  size_t known = std::min(avail - at, kPieceBytesMax);
  bool ends = text_ends && at + known == avail;
  // A 0x1A the scan has not reached yet may lie in the bytes after a segment's last read.
  if (const void* stop = std::memchr(data + at, kEndOfText, known)) {
    known = static_cast<size_t>(static_cast<const char*>(stop) - (data + at));
    ends = true;
  }
  TextModeRead read;
  // The segment was read with every byte its reads need, so this holds unless the text ended.
  if (!TakeTextModeRead(data + at, known, ends, m.text, &read)) {
    f.failed = true;
    return false;
  }
  m.start = base + static_cast<int64_t>(at);
  m.position = m.start + static_cast<int64_t>(read.taken);
  m.length = read.length;
  m.settled = settled;
  ++f.count;
  return true;
}

// The reads of the first line of a segment depend on where the line began, which only the
// segments before know: every bar of it that a kind letter follows is kept unsettled. Returns
// where the line ends, at its LF or at limit.
size_t FindInFirstLine(SegmentFindings& f, const char* data, size_t& limit, size_t avail,
                       bool text_ends, int64_t base) {
  const auto* lf = static_cast<const char*>(std::memchr(data, '\n', limit));
  size_t first = lf != nullptr ? static_cast<size_t>(lf - data) : limit;
  if (const auto* stop = static_cast<const char*>(std::memchr(data, kEndOfText, first))) {
    first = limit = static_cast<size_t>(stop - data);
    f.textEnds = true;
  }
  for (const char* bar = static_cast<const char*>(std::memchr(data, '|', first)); bar != nullptr;
       bar = static_cast<const char*>(std::memchr(bar + 1, '|', first - (bar + 1 - data)))) {
    const auto at = static_cast<size_t>(bar - data);
    if (at + 1 < avail && IsKindLetter(data[at + 1]) &&
        !Keep(f, data, at, avail, text_ends, base, false)) {
      return limit;
    }
  }
  return first;
}

// Finds the reads of data[0, limit) that begin with '|' and a kind letter; data holds avail
// bytes from raw offset base, and text_ends says the text has none after them.
void FindMarkers(SegmentFindings& f, const char* data, size_t limit, size_t avail, bool text_ends,
                 int64_t base, bool wide) {
  size_t at = FindInFirstLine(f, data, limit, avail, text_ends, base);
  if (f.overflowed || f.failed || at == limit) return;
  ++at;
  int64_t lineStart = base + static_cast<int64_t>(at);
  while (at < limit) {
    at = SkipQuietChunks(data, avail, base, at, lineStart, wide);
    if (at >= limit) return;
    size_t n = std::min(kChunk, avail - at);
    ChunkMasks m = avail - at > kChunk ? ClassifyChunk(data + at) : ClassifyBytes(data + at, n);
    if (m.end != 0) {
      const size_t stop = at + static_cast<size_t>(LowestBit(m.end));
      if (stop < limit) {
        limit = stop;
        f.textEnds = true;
      }
      n = stop - at;
      m.markers &= LowBits(n);
      m.lf &= LowBits(n);
    }
    for (uint64_t starts = ReadStartMarkers(m, base + static_cast<int64_t>(at), n, lineStart);
         starts != 0; starts &= starts - 1) {
      const size_t bar = at + static_cast<size_t>(LowestBit(starts));
      if (bar >= limit) return;
      if (bar + 1 < avail && IsKindLetter(data[bar + 1]) &&
          !Keep(f, data, bar, avail, text_ends, base, true)) {
        return;
      }
    }
    at += n;
  }
}

void FindInSegment(SegmentScan& scan, SegmentWorker& w, int64_t segment, SegmentFindings& f) {
  const int64_t base = segment * static_cast<int64_t>(scan.segmentBytes);
  const auto n = static_cast<size_t>(
      std::min<int64_t>(static_cast<int64_t>(scan.segmentBytes), scan.size - base));
  // The bytes a read beginning in the segment may need after it.
  const auto want = static_cast<size_t>(
      std::min<int64_t>(static_cast<int64_t>(n + kPieceBytesMax), scan.size - base));
  f.lineStart = -1;
  f.textEnds = false;
  f.overflowed = false;
  f.count = 0;
  const long got = scan.read(scan.fd, w.buffer, want, base);
  f.failed = got < 0;
  if (f.failed) return;
  const auto avail = static_cast<size_t>(got);
  // A file cut short under the scan ends where the read found its end.
  const bool textEnds = avail < want || base + got == scan.size;
  size_t limit = std::min(n, avail);
  if (avail < want) f.textEnds = true;
  FindMarkers(f, w.buffer, limit, avail, textEnds, base, scan.wide);
  if (f.textEnds || f.overflowed || f.failed) return;
  if (const void* lf = memrchr(w.buffer, '\n', limit)) {
    f.lineStart = base + (static_cast<const char*>(lf) - w.buffer) + 1;
  }
}

void* RunWorker(void* context) {
  auto& w = *static_cast<SegmentWorker*>(context);
  SegmentScan& scan = *w.scan;
  int64_t round = 0;
  for (int64_t segment = w.index; segment < scan.segments; segment += scan.workers, ++round) {
    SegmentFindings& f = w.slots[round % kSegmentSlots];
    while (f.state.load(std::memory_order_acquire) == kFull) {
      if (scan.stop.load(std::memory_order_acquire)) return nullptr;
      f.state.wait(kFull, std::memory_order_acquire);
    }
    if (scan.stop.load(std::memory_order_acquire)) return nullptr;
    FindInSegment(scan, w, segment, f);
    f.state.store(kFull, std::memory_order_release);
    f.state.notify_all();
  }
  return nullptr;
}

// Hands the segment being taken back to its worker and goes on to the next.
void MoveToNextSegment(SegmentScan& scan, SegmentFindings& f) {
  if (f.lineStart >= 0) scan.lineStart = f.lineStart;
  f.state.store(kEmpty, std::memory_order_release);
  f.state.notify_all();
  ++scan.next;
  scan.taken = 0;
  scan.resumeAt = scan.next * static_cast<int64_t>(scan.segmentBytes);
  scan.resumeLine = scan.lineStart;
}

}  // namespace

int SegmentWorkersAvailable() {
  cpu_set_t cpus;
  CPU_ZERO(&cpus);
  if (sched_getaffinity(0, sizeof cpus, &cpus) != 0) return 1;
  return std::min(CPU_COUNT(&cpus), kSegmentWorkersMax);
}

bool StartSegmentScan(SegmentScan& scan, int fd, int64_t size, size_t segment_bytes, int workers,
                      bool wide, SegmentReader read) {
  scan.fd = fd;
  scan.size = size;
  scan.segmentBytes = std::clamp<size_t>(segment_bytes, 1, kSegmentCapacity);
  scan.segments = (size + static_cast<int64_t>(scan.segmentBytes) - 1) /
                  static_cast<int64_t>(scan.segmentBytes);
  scan.workers = std::clamp(workers, 1, kSegmentWorkersMax);
  scan.wide = wide;
  scan.read = read;
  scan.stop.store(false);
  scan.next = 0;
  scan.taken = 0;
  scan.lineStart = 0;
  scan.resumeAt = 0;
  scan.resumeLine = 0;
  // Signals are the main thread's to take: their handlers draw and restore the screen, which a
  // worker taking a resize or a stop would do beside the main thread's own drawing.
  sigset_t all;
  sigset_t before;
  sigfillset(&all);
  pthread_sigmask(SIG_SETMASK, &all, &before);
  bool started = true;
  for (int i = 0; i < scan.workers; ++i) {
    SegmentWorker& w = scan.worker[i];
    w.scan = &scan;
    w.index = i;
    for (SegmentFindings& f : w.slots) f.state.store(kEmpty);
    w.running = started && pthread_create(&w.thread, nullptr, RunWorker, &w) == 0;
    started = w.running;
  }
  pthread_sigmask(SIG_SETMASK, &before, nullptr);
  // A segment whose worker is missing would never be found.
  if (!started) StopSegmentScan(scan);
  return started;
}

SegmentStep NextSegmentMarker(SegmentScan& scan, char* piece, int* length, int64_t* position,
                              int64_t* resume_at, int64_t* resume_line) {
  for (;;) {
    if (scan.next >= scan.segments) {
      StopSegmentScan(scan);
      return SegmentStep::kEnd;
    }
    SegmentFindings& f = SlotOf(scan, scan.next);
    while (f.state.load(std::memory_order_acquire) != kFull) {
      f.state.wait(kEmpty, std::memory_order_acquire);
    }
    while (scan.taken < f.count) {
      const SegmentMarker& m = f.markers[scan.taken++];
      if (!m.settled && (m.start - scan.lineStart) % kPieceMax != 0) continue;
      std::memcpy(piece, m.text, static_cast<size_t>(m.length) + 1);
      *length = m.length;
      *position = m.position;
      // The next read starts right after this one.
      scan.resumeAt = scan.resumeLine = m.position;
      return SegmentStep::kMarker;
    }
    SegmentStep step = SegmentStep::kMarker;
    if (f.failed) {
      step = SegmentStep::kReadError;
    } else if (f.overflowed) {
      *resume_at = scan.resumeAt;
      *resume_line = scan.resumeLine;
      step = SegmentStep::kHandBack;
    } else if (f.textEnds) {
      step = SegmentStep::kEnd;
    }
    if (step != SegmentStep::kMarker) {
      StopSegmentScan(scan);
      return step;
    }
    MoveToNextSegment(scan, f);
  }
}

void StopSegmentScan(SegmentScan& scan) {
  scan.stop.store(true, std::memory_order_release);
  for (int i = 0; i < kSegmentWorkersMax; ++i) {
    SegmentWorker& w = scan.worker[i];
    if (!w.running) continue;
    for (SegmentFindings& f : w.slots) {
      f.state.store(kEmpty, std::memory_order_release);
      f.state.notify_all();
    }
    pthread_join(w.thread, nullptr);
    w.running = false;
  }
}

}  // namespace orvcat
