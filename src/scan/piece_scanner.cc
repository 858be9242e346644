#include "scan/piece_scanner.h"

#include <sched.h>
#include <signal.h>

#include <algorithm>
#include <new>

#include "base/fault_signals.h"
#include "scan/chunk_classifier.h"

namespace orvcat {

namespace {

// How many threads this process may run side by side.
int ProcessorsAllowed() {
  cpu_set_t cpus;
  CPU_ZERO(&cpus);
  if (sched_getaffinity(0, sizeof cpus, &cpus) != 0) return 1;
  return CPU_COUNT(&cpus);
}

template <typename Policy>
TextRange<Policy>& RangeOf(PieceScanner<Policy>& s, int i) {
  return i == 0 ? s.first : s.others[i - 1].range;
}

template <typename Policy>
void* RunWorker(void* context) {
  auto& w = *static_cast<RangeWorker<Policy>*>(context);
  PieceScanner<Policy>& s = *w.scanner;
  TextRange<Policy>& r = RangeOf(s, w.range);
  ScanRange(r, *s.source, &s.stop, ScanPause::kWhenFull);
  MarkRangeScanned(r);
  return nullptr;
}

// The raw offset where range i of n begins when the bytes from first to size are divided
// evenly.
int64_t NominalCut(int64_t first, int64_t size, int i, int n) {
  const int64_t bytes = size - first;
  return first + bytes / n * i + bytes % n * i / n;
}

// Where range i begins: at cuts[i - 1], or where the bytes from first divided evenly begin it.
int64_t CutOf(int64_t first, int64_t size, int i, int n, const int64_t* cuts) {
  if (i == 0) return first;
  if (i == n) return kTextEnd;
  return cuts != nullptr ? std::clamp<int64_t>(cuts[i - 1], first, size)
                         : NominalCut(first, size, i, n);
}

// Cuts the text from first, a read start, into ranges and starts a worker for each but the
// first. False: the ranges could not be had or a worker could not be started, and none runs.
template <typename Policy>
bool StartWorkers(PieceScanner<Policy>& s, int64_t first, int64_t size, const int64_t* cuts) {
  const int n = s.ranges;
  s.others = new (std::nothrow) WorkerRange<Policy>[static_cast<size_t>(n - 1)];
  if (s.others == nullptr) return false;
  int64_t from = first;
  for (int i = 0; i < n; ++i) {
    // Cuts out of order would overlap ranges; a cut before the one before it is that one.
    const int64_t to = std::max(from, CutOf(first, size, i + 1, n, cuts));
    StartRange(RangeOf(s, i), from, to, s.pass, i == 0, i == 0 ? nullptr : s.keep, s.keepContext);
    if constexpr (Policy::kLintReads) RangeOf(s, i).hidingCrs = s.hidingCrs;
    if (i > 0) s.others[i - 1].worker.running = false;
    from = to;
  }
  // Signals from outside are the main thread's to take: their handlers draw and restore the
  // screen, which a worker taking a resize or a stop would do beside the main thread's own
  // drawing. A fault is the faulting thread's own and must stay deliverable there.
  sigset_t outside;
  sigset_t before;
  sigfillset(&outside);
  for (int sig : kFaultSignals) sigdelset(&outside, sig);
  pthread_sigmask(SIG_SETMASK, &outside, &before);
  bool started = true;
  for (int i = 1; i < n && started; ++i) {
    RangeWorker<Policy>& w = s.others[i - 1].worker;
    w.scanner = &s;
    w.range = i;
    w.running = pthread_create(&w.thread, nullptr, RunWorker<Policy>, &w) == 0;
    started = w.running;
  }
  pthread_sigmask(SIG_SETMASK, &before, nullptr);
  if (!started) StopPieceScanner(s);
  return started;
}

template <typename Policy>
PieceStep EndScan(PieceScanner<Policy>& s, PieceStep step) {
  // The ranges after the first are gone once the workers stop.
  const TextRange<Policy>& r = RangeOf(s, s.current);
  s.scanned = {RangeEnd(r), s.lineBase + LineFeedsBefore(r), r.lineStart, r.lineBegin, r.endByte,
               r.error};
  StopPieceScanner(s);
  s.ended = true;
  s.endStep = step;
  return step;
}

// Starts a scan of source from first, a read start on line first_line, in ranges ranges (1: in
// order), cut at cuts or evenly.
template <typename Policy>
void StartRanges(PieceScanner<Policy>& s, TextSource& source, ChunkPass pass, int ranges,
                 const int64_t* cuts, int64_t first = 0, int64_t first_line = 1) {
  StopPieceScanner(s);
  s.source = &source;
  s.pass = pass;
  s.current = 0;
  s.lineBase = Policy::kCountsLines ? first_line - 1 : 0;
  s.scanned = {first, s.lineBase, first, first, false, 0};
  s.ended = false;
  s.endStep = PieceStep::kEnd;
  s.stop.store(false);
  const int64_t size = source.Size();
  s.ranges = size <= first ? 1 : std::max(ranges, 1);
  if (s.ranges > 1) {
    if (StartWorkers(s, first, size, cuts)) return;
    s.stop.store(false);
    s.ranges = 1;
  }
  StartRange(s.first, first, kTextEnd, s.pass, true);
  if constexpr (Policy::kLintReads) s.first.hidingCrs = s.hidingCrs;
}

// The plan for the bytes of source from first on.
ScanPlan PlanScanFrom(TextSource& source, int64_t first) {
  const int64_t size = source.Size() - first;
  if (size < kRangedTextMin) return ScanPlan{1, BestChunkPass()};
  const int64_t most = size / kRangeBytesMin;
  return ScanPlan{static_cast<int>(std::clamp<int64_t>(ProcessorsAllowed(), 1, most)),
                  BestChunkPass()};
}

}  // namespace

ScanPlan PlanScan(TextSource& source) {
  return PlanScanFrom(source, 0);
}

template <typename Policy>
void StartPlannedScan(PieceScanner<Policy>& s, TextSource& source, const ScanPlan& plan) {
  // More ranges than bytes would only be empty ones.
  const int64_t size = std::max<int64_t>(source.Size(), 1);
  StartRanges(s, source, plan.pass, static_cast<int>(std::clamp<int64_t>(plan.ranges, 1, size)),
              nullptr);
}

template <typename Policy>
void StartScanAtCuts(PieceScanner<Policy>& s, TextSource& source, ChunkPass pass,
                     const int64_t* cuts, int cut_count) {
  StartRanges(s, source, pass, cut_count + 1, cuts);
}

template <typename Policy>
void StartPieceScannerAt(PieceScanner<Policy>& s, TextSource& source, int64_t from, int64_t line) {
  const ScanPlan plan = PlanScanFrom(source, from);
  // More ranges than bytes would only be empty ones.
  const int64_t bytes = std::max<int64_t>(source.Size() - from, 1);
  StartRanges(s, source, plan.pass, static_cast<int>(std::clamp<int64_t>(plan.ranges, 1, bytes)),
              nullptr, from, line);
}

template <typename Policy>
PieceStep NextKeptRead(PieceScanner<Policy>& s, const typename Policy::Kept** read) {
  if (s.ended) return s.endStep;
  for (;;) {
    TextRange<Policy>& r = RangeOf(s, s.current);
    if (typename Policy::Kept* kept = TakeKeptRead(r)) {
      // A range counts the lines of its own bytes.
      if constexpr (Policy::kCountsLines) kept->line += s.lineBase;
      *read = kept;
      return PieceStep::kMarker;
    }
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
    // Each range learns where its reads begin from the one before it, now read to its end;
    // lint's, also where its line begins, and of a read that begins before it, which may hold
    // a CR that it looks at.
    const int64_t first_read = Policy::kLintReads ? r.lineStart : NextReadStart(r);
    const int64_t line_begin = r.lineBegin;
    s.lineBase += LineFeedsBefore(r);
    ++s.current;
    RangeWorker<Policy>& w = s.others[s.current - 1].worker;
    if (w.running) WaitForRangeScanned(RangeOf(s, s.current));
    ResolveRangeStart(RangeOf(s, s.current), first_read, line_begin, s.source);
  }
}

template <typename Policy>
PieceStep NextMarkerRead(PieceScanner<Policy>& s, typename Policy::Kept* read) {
  const typename Policy::Kept* kept = nullptr;
  const PieceStep step = NextKeptRead(s, &kept);
  if (step == PieceStep::kMarker) *read = *kept;
  return step;
}

template <typename Policy>
void StopPieceScanner(PieceScanner<Policy>& s) {
  if (s.others == nullptr) return;
  s.stop.store(true, std::memory_order_relaxed);
  for (int i = 1; i < s.ranges; ++i) {
    RangeWorker<Policy>& w = s.others[i - 1].worker;
    if (!w.running) continue;
    pthread_join(w.thread, nullptr);
    w.running = false;
  }
  delete[] s.others;
  s.others = nullptr;
}

template void StartPieceScannerAt(PieceScanner<CatalogReads>&, TextSource&, int64_t, int64_t);
template void StartPieceScannerAt(PieceScanner<CountedReads>&, TextSource&, int64_t, int64_t);
template void StartPlannedScan(PieceScanner<CatalogReads>&, TextSource&, const ScanPlan&);
template void StartPlannedScan(PieceScanner<CountedReads>&, TextSource&, const ScanPlan&);
template void StartScanAtCuts(PieceScanner<CatalogReads>&, TextSource&, ChunkPass, const int64_t*,
                              int);
template void StartScanAtCuts(PieceScanner<CountedReads>&, TextSource&, ChunkPass, const int64_t*,
                              int);
template PieceStep NextMarkerRead(PieceScanner<CatalogReads>&, MarkerRead*);
template PieceStep NextMarkerRead(PieceScanner<CountedReads>&, MarkerRead*);
template void StopPieceScanner(PieceScanner<CatalogReads>&);
template void StopPieceScanner(PieceScanner<CountedReads>&);
template void StartPlannedScan(PieceScanner<LintReads>&, TextSource&, const ScanPlan&);
template void StartScanAtCuts(PieceScanner<LintReads>&, TextSource&, ChunkPass, const int64_t*,
                              int);
template PieceStep NextMarkerRead(PieceScanner<LintReads>&, TextRead*);
template PieceStep NextKeptRead(PieceScanner<LintReads>&, const TextRead**);
template void StopPieceScanner(PieceScanner<LintReads>&);

}  // namespace orvcat
