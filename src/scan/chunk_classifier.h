// The scan's vector pass: finds the bars that may begin a read, 64 bytes at a time.
#pragma once

#include <cstddef>
#include <cstdint>

namespace orvcat {

// The vector pass of the scan: it classifies the text 64 bytes at a time and finds the bars
// that begin a read of a DOS text-mode stream, so that per-line work is left only where a
// read may begin a marker line.

// The stretch of the data classified at once: one bit of a 64-bit mask per byte.
inline constexpr size_t kChunk = 64;

// Bit i stands for byte i of a chunk.
struct ChunkMasks {
  uint64_t markers;  // '|' followed by a byte from 'A' to 'T', or by one not read
  uint64_t lf;
  uint64_t end;  // 0x1A bytes
};

// Classifies the 64 bytes at p; reads p[64] too, which must be there.
ChunkMasks ClassifyChunk(const char* p);

// Classifies the n (at most 64) bytes at p, the last bytes of the data; a bar at the end,
// whose next byte is not there, counts as a marker for the caller to look at.
ChunkMasks ClassifyBytes(const char* p, size_t n);

// OpenMasks' opens and cr_bars of the n (at most 64) bytes at p, the last bytes of the data;
// a '|' or a CR at the end, whose next byte is not there, counts for the caller to look at.
void OpenBytes(const char* p, size_t n, uint64_t carry, uint64_t* opens, uint64_t* cr_bars);

// A line start not known yet: a range that begins inside a line does not know where the reads
// of that line begin until the ranges before it are read.
inline constexpr int64_t kLineStartUnknown = -1;

// The markers of a classified chunk of n bytes at raw offset base that begin a read, and
// moves line_start (a read start of the line open at base) to one of the line open after it.
// With line_start kLineStartUnknown, every marker before the chunk's first LF may begin one.
uint64_t ReadStartMarkers(const ChunkMasks& m, int64_t base, size_t n, int64_t& line_start);

// The form of the pass over quiet chunks: SSE2, which every x86-64 has, or AVX2.
enum class ChunkPass { kNarrow, kWide };

// Passes over the chunks of data[at, end) that hold no '|' followed by a byte from 'A' to 'T'
// and no 0x1A, as long as a byte after the chunk is there, keeping line_start up with them; data[0]
// is at raw offset base. With line_feeds, adds the LFs of the chunks passed over to it. Returns
// the index of the first chunk that needs a closer look, or of the last bytes of the data. kWide
// only where BestChunkPass gives it. With line_begin too (lint's policy: where the line open at
// data[at] begins), it also stops at chunks whose OpenMasks show a line start or a CR that lint
// looks at, and keeps line_begin up with the chunks passed over.
size_t SkipQuietChunks(const char* data, size_t end, int64_t base, size_t at, int64_t& line_start,
                       ChunkPass pass, int64_t* line_feeds = nullptr,
                       int64_t* line_begin = nullptr);

// The fastest pass this processor runs, found out once per process.
ChunkPass BestChunkPass();

// The index of the lowest set bit of m, which must not be 0.
inline int LowestBit(uint64_t m) {
  return __builtin_ctzll(m);
}

// The index of the highest set bit of m, which must not be 0.
inline int HighestBit(uint64_t m) {
  return 63 - __builtin_clzll(m);
}

// A mask of the n lowest bits, all 64 from n = 64 on.
inline uint64_t LowBits(size_t n) {
  return n >= kChunk ? ~uint64_t{0} : (uint64_t{1} << n) - 1;
}

}  // namespace orvcat
