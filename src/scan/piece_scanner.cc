#include "scan/piece_scanner.h"

#include <sched.h>
#include <signal.h>

#include <algorithm>

#include "scan/chunk_classifier.h"
#include "scan/fault_signals.h"

namespace orvcat {

namespace {

// How many threads this process may run side by side.
int ProcessorsAllowed() {
  cpu_set_t cpus;
  CPU_ZERO(&cpus);
  if (sched_getaffinity(0, sizeof cpus, &cpus) != 0) return 1;
  return CPU_COUNT(&cpus);
}

void* RunWorker(void* context) {
  auto& w = *static_cast<RangeWorker*>(context);
  PieceScanner& s = *w.scanner;
  TextRange& r = s.range[w.range];
  if (FindRangeStart(r, *s.source, w.cutAt, w.endFrom, s.pass, s.stop)) {
    ScanRange(r, *s.source, &s.stop, ScanPause::kWhenFull);
  }
  MarkRangeScanned(r);
  return nullptr;
}

// The raw offset near which range i of n begins: range i begins just after the first LF at or
// after it, less one, so that a cut right after a LF stays where it is.
int64_t NominalCut(int64_t size, int i, int n) {
  return size / n * i + size % n * i / n;
}

// Cuts the text into ranges and starts a worker for each but the first, which finds its own
// start. False: one could not be started, and none runs.
bool StartWorkers(PieceScanner& s, int64_t size) {
  const int n = s.ranges;
  StartRange(s.range[0], 0, NominalCut(size, 1, n) - 1, LineCount::kNotCounted, s.pass);
  // Signals from outside are the main thread's to take: their handlers draw and restore the
  // screen, which a worker taking a resize or a stop would do beside the main thread's own
  // drawing. A fault is the faulting thread's own and must stay deliverable there.
  sigset_t outside;
  sigset_t before;
  sigfillset(&outside);
  for (int sig : kFaultSignals) sigdelset(&outside, sig);
  pthread_sigmask(SIG_SETMASK, &outside, &before);
  bool started = true;
  for (int i = 1; i < s.ranges && started; ++i) {
    RangeWorker& w = s.worker[i];
    w.scanner = &s;
    w.range = i;
    w.cutAt = NominalCut(size, i, n);
    w.endFrom = i + 1 == n ? kTextEnd : NominalCut(size, i + 1, n) - 1;
    MarkRangePending(s.range[i]);
    w.running = pthread_create(&w.thread, nullptr, RunWorker, &w) == 0;
    started = w.running;
  }
  pthread_sigmask(SIG_SETMASK, &before, nullptr);
  if (!started) StopPieceScanner(s);
  return started;
}

PieceStep EndScan(PieceScanner& s, PieceStep step) {
  StopPieceScanner(s);
  s.ended = true;
  s.endStep = step;
  return step;
}

}  // namespace

ScanPlan PlanScan(TextSource& source, LineCount lines) {
  const int64_t size = source.Size();
  if (lines == LineCount::kCounted || size < kRangedTextMin) return ScanPlan{1, BestChunkPass()};
  const auto most = static_cast<int>(std::min<int64_t>(size / kRangeBytesMin, kRangesMax));
  return ScanPlan{std::clamp(ProcessorsAllowed(), 1, most), BestChunkPass()};
}

void StartPlannedScan(PieceScanner& s, TextSource& source, LineCount lines, const ScanPlan& plan) {
  StopPieceScanner(s);
  s.source = &source;
  s.pass = plan.pass;
  s.current = 0;
  s.ended = false;
  s.endStep = PieceStep::kEnd;
  s.stop.store(false);
  const int64_t size = source.Size();
  s.ranges = lines == LineCount::kCounted || size <= 0 ? 1 : std::clamp(plan.ranges, 1, kRangesMax);
  if (s.ranges > 1) {
    if (StartWorkers(s, size)) return;
    s.stop.store(false);
    s.ranges = 1;
  }
  StartRange(s.range[0], 0, kTextEnd, lines, s.pass);
}

void StartPieceScanner(PieceScanner& scanner, TextSource& source, LineCount lines) {
  StartPlannedScan(scanner, source, lines, PlanScan(source, lines));
}

PieceStep NextMarkerRead(PieceScanner& s, MarkerRead* read) {
  if (s.ended) return s.endStep;
  for (;;) {
    TextRange& r = s.range[s.current];
    if (TakeMarkerRead(r, read)) return PieceStep::kMarker;
    switch (StateOf(r)) {
      case RangeState::kReadError:
        return EndScan(s, PieceStep::kReadError);
      case RangeState::kTextEnds:
        return EndScan(s, PieceStep::kEnd);
      case RangeState::kScanning:
        // The first range, or one whose findings filled up: the taker reads on itself, and
        // hands out what each block gives at once, so a limit stops the scan there.
        ScanRange(r, *s.source, nullptr, ScanPause::kAfterEachFind);
        continue;
      case RangeState::kFinished:
        break;
    }
    if (s.current + 1 == s.ranges) return EndScan(s, PieceStep::kEnd);
    ++s.current;
    if (s.worker[s.current].running) WaitForRangeScanned(s.range[s.current]);
  }
}

void StopPieceScanner(PieceScanner& s) {
  s.stop.store(true, std::memory_order_relaxed);
  for (RangeWorker& w : s.worker) {
    if (!w.running) continue;
    pthread_join(w.thread, nullptr);
    w.running = false;
  }
}

}  // namespace orvcat
