// Scans a whole text for marker reads, in ranges on several threads when large.
#pragma once

#include <pthread.h>

#include <atomic>
#include <cstddef>
#include <cstdint>

#include "scan/text_mode_read.h"
#include "scan/text_range.h"
#include "scan/text_source.h"

namespace orvcat {

// The smallest text read in ranges, and the least a range holds: each thread costs about 40 µs
// to start and to wait for. Measured (scanner_bench, BM_ScanFile, page-cached prose): 2 MiB
// scan as fast alone as in ranges; 4 MiB take 0.39 ms alone, 0.26 ms in 4 ranges and 0.38 ms
// in 8; 8 MiB 0.70 ms alone, 0.37 ms in 4 and 0.40 ms in 8; 16 MiB are best in 8.
inline constexpr int64_t kRangedTextMin = 4 << 20;
inline constexpr int64_t kRangeBytesMin = 1 << 20;

enum class PieceStep { kMarker, kEnd, kReadError };

// How a scan reads its text.
struct ScanPlan {
  int ranges;      // read side by side, 1 or more; 1: the text is read in order
  ChunkPass pass;  // kWide only where BestChunkPass gives it
};

// Where a text ended and how many lines it has, as a scan that counted its lines saw them.
struct ScannedText {
  int64_t end;        // raw offset of the text's end: its end of file, or a 0x1A byte; where
                      // reading failed, after the last byte read
  int64_t lineFeeds;  // the line feeds before end
  int64_t readStart;  // a read start of the line open at end
  int64_t lineBegin;  // lint's policy: where that line begins
  bool endByte;       // the text ends at a 0x1A byte
  int error;          // errno of the read that failed
};

template <typename Policy>
struct PieceScanner;

// A thread that scans one range of the text.
template <typename Policy>
struct RangeWorker {
  PieceScanner<Policy>* scanner;
  int range;
  bool running;  // its thread was started and not yet joined
  pthread_t thread;
};

// A range read by a worker, with its thread.
template <typename Policy>
struct WorkerRange {
  TextRange<Policy> range;
  RangeWorker<Policy> worker;
};

// Reads a text the way a DOS text-mode stream delivers it, at most kReadLength characters a
// read, and stops at the reads that begin with '|' and a kind letter (M, N, T, C, S or A).
// The calling thread scans the first range itself; workers scan the others side by side, and
// their findings are taken in text order. Static storage, zeroed before its first start. A
// text read in order allocates nothing; one read in n ranges allocates the n - 1 ranges after
// the first at its start, about 170 KiB each, and frees them at its end. Policy
// (read_policy.h) says what each read carries beside its offset.
template <typename Policy>
struct PieceScanner {
  TextSource* source;
  ChunkPass pass;
  int ranges;
  int current;       // the range being taken
  int64_t lineBase;  // when the policy counts lines: the line feeds of the ranges before current
  bool ended;        // the text ended, as endStep says
  PieceStep endStep;
  ScannedText scanned;  // once ended: where the text ended, as the range it ended in saw it
  std::atomic<bool> stop;
  ReadFilter keep;  // lint's policy: what the workers keep of their reads
  void* keepContext;
  bool hidingCrs;               // lint's policy: look for the CRs that may hide a marker
  TextRange<Policy> first;      // range 0
  WorkerRange<Policy>* others;  // ranges 1 to ranges - 1, while a scan in ranges runs
};

// The plan StartPieceScanner takes: ranges only for a regular text of kRangedTextMin bytes or
// more, as many as the processors this process may run on allow, at most one for each
// kRangeBytesMin of the text; BestChunkPass.
ScanPlan PlanScan(TextSource& source);

// Prepares scanner to read source from raw offset from, a read start of the text that lies on
// line (1-based), by PlanScan of the bytes from there, and starts its workers; the records'
// lines, and the line feeds TextScanned gives, count from the text's start.
template <typename Policy>
void StartPieceScannerAt(PieceScanner<Policy>& scanner, TextSource& source, int64_t from,
                         int64_t line);

// Prepares scanner to read source from its start by plan (a text read in order is one range
// whatever the plan says), and starts its workers; where the policy counts lines, each range
// counts its own and the taker adds those of the ranges before it. Stops an earlier scan of
// scanner first.
template <typename Policy>
void StartPlannedScan(PieceScanner<Policy>& scanner, TextSource& source, const ScanPlan& plan);

// Prepares scanner to read source from its start in cut_count + 1 ranges, the first from 0,
// range i + 1 from cuts[i] (ascending, within the text), and starts their workers; a text
// read in order is one range whatever the cuts.
template <typename Policy>
void StartScanAtCuts(PieceScanner<Policy>& scanner, TextSource& source, ChunkPass pass,
                     const int64_t* cuts, int cut_count);

// StartPlannedScan by PlanScan.
template <typename Policy>
void StartPieceScanner(PieceScanner<Policy>& scanner, TextSource& source) {
  StartPlannedScan(scanner, source, PlanScan(source));
}

// Advances to the next marker read (with lint's policy: the next read lint looks at) and copies
// it into read; every other read is passed over.
// kEnd: the text ended (end of file or a 0x1A byte); kReadError: the source failed, and the
// text is incomplete. Both stop the workers, and every later call gives the same step again.
template <typename Policy>
PieceStep NextMarkerRead(PieceScanner<Policy>& scanner, typename Policy::Kept* read);

// NextMarkerRead without the copy: *read points at the read where the scanner keeps it, until
// the next call.
template <typename Policy>
PieceStep NextKeptRead(PieceScanner<Policy>& scanner, const typename Policy::Kept** read);

// Lint's policy: the ranges that workers scan keep only the reads keep passes (called on their
// threads with context); the calling thread's own range keeps every one. hiding_crs: the reads
// that hold a CR that may hide a marker are looked at too, as in a text with LFs. Set before a
// start.
template <typename Policy>
void FilterWorkerReads(PieceScanner<Policy>& scanner, ReadFilter keep, void* context,
                       bool hiding_crs) {
  scanner.keep = keep;
  scanner.keepContext = context;
  scanner.hidingCrs = hiding_crs;
}

// Once NextMarkerRead gave kEnd on a scan whose policy counts lines: where its text ended.
template <typename Policy>
ScannedText TextScanned(const PieceScanner<Policy>& scanner) {
  return scanner.scanned;
}

// Ends a scan before its end: stops its workers and waits for them. Safe to call at any time,
// also twice.
template <typename Policy>
void StopPieceScanner(PieceScanner<Policy>& scanner);

}  // namespace orvcat
