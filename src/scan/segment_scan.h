#pragma once

#include <pthread.h>

#include <atomic>
#include <cstddef>
#include <cstdint>

#include "scan/text_mode_read.h"

namespace orvcat {

// Workers that read a regular text side by side, one segment each at a time, and find in
// each segment the reads that may begin a marker line; the scan takes their findings in the
// order of the text. Whether a byte begins a read depends only on where its line began, so
// every segment but for its first line can be settled without the segments before it.

// The most workers one scan starts.
inline constexpr int kSegmentWorkersMax = 4;
// The largest segment a worker reads at once.
inline constexpr size_t kSegmentCapacity = 64 * 1024;
// The reads that may begin a marker line one segment records; a segment with more hands the
// rest of the text back to the plain scan.
inline constexpr int kSegmentMarkersMax = 64;
// Segments one worker may have found and not yet handed over.
inline constexpr int kSegmentSlots = 2;

// Reads up to length bytes of fd at offset; the count read, short only at the end of the
// file, or a negative value when the read failed. Called from every worker at once.
using SegmentReader = long (*)(int fd, char* buffer, size_t length, int64_t offset);

// A read of a segment that begins with '|' and a kind letter.
struct SegmentMarker {
  int64_t start;     // raw offset of the '|'
  int64_t position;  // raw offset of the first byte after the read
  int length;        // characters delivered
  bool settled;      // known to begin a read; else only if its line began 80·k bytes before it
  char text[kPieceMax + 1];
};

// What a worker found in one segment.
struct SegmentFindings {
  std::atomic<int> state;  // empty, or full: found and not yet taken
  int64_t lineStart;       // raw offset after the segment's last LF; -1: it has none
  bool textEnds;           // the text ends in the segment: a 0x1A, or the file is shorter
  bool failed;             // the segment could not be read
  bool overflowed;         // more than kSegmentMarkersMax reads were found; markers has the first
  int count;
  SegmentMarker markers[kSegmentMarkersMax];
};

struct SegmentScan;

struct SegmentWorker {
  SegmentScan* scan;
  int index;
  bool running;  // its thread was started and not yet joined
  pthread_t thread;
  SegmentFindings slots[kSegmentSlots];
  // The segment, what may follow it of a read beginning in it, and room for the last chunk.
  char buffer[kSegmentCapacity + 2 * kPieceBytesMax + 64];
};

// Static storage; see segment_scan.cc for the consuming side.
struct SegmentScan {
  int fd;
  int64_t size;  // bytes of the text to read
  size_t segmentBytes;
  int64_t segments;
  int workers;
  bool wide;
  SegmentReader read;
  std::atomic<bool> stop;
  // The taking side, in text order.
  int64_t next;        // the segment being taken
  int taken;           // its markers handed out so far
  int64_t lineStart;   // a read start of the line open at the segment's start
  int64_t resumeAt;    // where the plain scan would go on after what was handed out
  int64_t resumeLine;  // a read start of the line open there
  SegmentWorker worker[kSegmentWorkersMax];
};

// How many workers this process may run side by side, at most kSegmentWorkersMax.
int SegmentWorkersAvailable();

// Starts workers (2 to kSegmentWorkersMax) reading the first size bytes of fd in segments of
// segment_bytes (1 to kSegmentCapacity) with read. False: no worker could be started.
bool StartSegmentScan(SegmentScan& scan, int fd, int64_t size, size_t segment_bytes, int workers,
                      bool wide, SegmentReader read);

enum class SegmentStep { kMarker, kEnd, kReadError, kHandBack };

// The next read of the text that begins a marker line, into piece (kPieceMax + 1 bytes) and
// *length, *position. kHandBack: a segment held more than its findings, and the plain scan
// must go on from *resume_at with *resume_line as a read start of that line. Every step but
// kMarker stops the workers.
SegmentStep NextSegmentMarker(SegmentScan& scan, char* piece, int* length, int64_t* position,
                              int64_t* resume_at, int64_t* resume_line);

// Stops the workers and waits for them; safe to call at any time, also twice.
void StopSegmentScan(SegmentScan& scan);

}  // namespace orvcat
