#include "scan/piece_scanner.h"

#include <algorithm>
#include <cstring>

#include "scan/chunk_classifier.h"
#include "scan/text_mapping.h"

namespace orvcat {

namespace {

constexpr char kEndOfText = 0x1A;

enum class Fill { kMore, kEnd, kError };

// Ends the text at the first 0x1A in data[from, from + n), if there is one.
void ClipAtEndOfText(PieceScanner& s, size_t from, size_t n) {
  n = std::min(n, s.end - from);
  if (const void* stop = std::memchr(s.data + from, kEndOfText, n)) {
    s.end = static_cast<size_t>(static_cast<const char*>(stop) - s.data);
    s.sawEnd = true;
  }
}

// Appends one read of the source behind block[end]. The scan meets every 0x1A before it asks
// for more, and a gathered piece clips its own reads, so the source is never read past one.
Fill ReadMore(PieceScanner& s, bool clip) {
  if (s.failed) return Fill::kError;
  if (s.sawEnd) return Fill::kEnd;
  const size_t from = s.end;
  const long got = s.source->ReadAt(s.block + from, s.readSize, s.readOffset);
  if (got < 0) {
    s.failed = true;
    return Fill::kError;
  }
  if (got == 0) {
    s.sawEnd = true;
    return Fill::kEnd;
  }
  s.end += static_cast<size_t>(got);
  s.readOffset += got;
  if (clip) ClipAtEndOfText(s, from, static_cast<size_t>(got));
  return s.end > from ? Fill::kMore : Fill::kEnd;
}

void CountLinesTo(PieceScanner& s, size_t upto) {
  s.lineNumber += std::count(s.data + s.counted, s.data + upto, '\n');
  s.counted = upto;
}

void ReleaseWindow(PieceScanner& s) {
  UnmapText(s.mapped, s.mappedLength);
  s.mapped = nullptr;
}

// Goes on reading the text into block from offset, where a mapping failed. Reading gives the
// read error, if there is one, at the byte where it lies.
void SwitchToReading(PieceScanner& s, int64_t offset) {
  ReleaseWindow(s);
  if (!SeekText(s.mapFd, offset)) s.failed = true;
  s.mapFd = -1;
  s.data = s.block;
  s.blockBase = offset;
  s.begin = s.end = s.counted = 0;
}

// Maps the window of the text from offset (a multiple of MapAlignment) on. False: it could
// not be mapped, and the text is to be read from there.
bool MapWindow(PieceScanner& s, int64_t offset) {
  ReleaseWindow(s);
  const auto length =
      static_cast<size_t>(std::min<int64_t>(static_cast<int64_t>(s.mapWindow), s.mapSize - offset));
  const char* window = MapText(s.mapFd, offset, length);
  if (window == nullptr) return false;
  s.mapped = s.data = window;
  s.mappedLength = length;
  s.blockBase = offset;
  s.begin = s.counted = 0;
  s.end = length;
  s.sawEnd = offset + static_cast<int64_t>(length) == s.mapSize;
  return true;
}

// Every byte of the data has been scanned by now, so the next read or window may replace it.
Fill NextBlock(PieceScanner& s) {
  if (s.countLines) CountLinesTo(s, s.end);
  s.blockBase += static_cast<int64_t>(s.end);
  s.begin = s.end = s.counted = 0;
  if (s.mapFd >= 0 && !s.sawEnd) {
    if (MapWindow(s, s.blockBase)) return Fill::kMore;
    SwitchToReading(s, s.blockBase);
  }
  return ReadMore(s, false);
}

// Brings the read starting at data[at] to the front of a block or window, with every byte a
// read can need after it, or the text's last. Returns the read's new index.
size_t GatherPiece(PieceScanner& s, size_t at) {
  if (s.countLines) CountLinesTo(s, at);
  const int64_t position = s.blockBase + static_cast<int64_t>(at);
  if (s.mapFd >= 0) {
    const int64_t offset = position - position % static_cast<int64_t>(MapAlignment());
    if (MapWindow(s, offset)) {
      at = static_cast<size_t>(position - offset);
      s.begin = s.counted = at;
      // The scan has not looked at these bytes of the new window yet.
      ClipAtEndOfText(s, at, kPieceBytesMax);
      return at;
    }
    SwitchToReading(s, position);
  } else {
    std::memmove(s.block, s.block + at, s.end - at);
    s.blockBase = position;
    s.end -= at;
    s.begin = s.counted = 0;
  }
  while (s.end < kPieceBytesMax && ReadMore(s, true) == Fill::kMore) {
  }
  return 0;
}

// Delivers the read that starts at data[at] the way a DOS text-mode stream does. False: the
// read needs a byte the source failed to give.
bool TakePiece(PieceScanner& s, size_t at, MarkerPiece* out) {
  // The scan has not looked this far ahead yet.
  ClipAtEndOfText(s, at, kPieceBytesMax);
  if (s.end - at < kPieceBytesMax && !s.sawEnd && !s.failed) at = GatherPiece(s, at);
  if (s.countLines) CountLinesTo(s, at);

  TextModeRead read;
  if (!TakeTextModeRead(s.data + at, s.end - at, s.sawEnd, s.piece, &read)) return false;
  const size_t next = at + read.taken;
  out->text = s.piece;
  out->length = read.length;
  out->position = s.blockBase + static_cast<int64_t>(next);
  out->line = s.countLines ? s.lineNumber + 1 : 0;
  // The next read starts right after this one, at a line start or 80 bytes into the line.
  s.begin = next;
  s.lineStart = out->position;
  return true;
}

enum class Bar { kPassOver, kMarker, kReadError, kRescan };

// Decides the read that begins with the '|' at data[at]: a marker line when a kind letter
// follows. kRescan: the data moved to fetch the next byte; the scan goes on from begin.
Bar TryBar(PieceScanner& s, size_t at, MarkerPiece* piece) {
  if (at + 1 == s.end && !s.sawEnd && !s.failed) {
    at = GatherPiece(s, at);
    if (s.end <= at + 1 || !IsKindLetter(s.data[at + 1])) {
      // A failed read shows at the next block, as it would without the bar.
      s.begin = at + 1;
      s.lineStart = s.blockBase + static_cast<int64_t>(at);
      return Bar::kRescan;
    }
  } else if (at + 1 == s.end || !IsKindLetter(s.data[at + 1])) {
    return Bar::kPassOver;
  }
  return TakePiece(s, at, piece) ? Bar::kMarker : Bar::kReadError;
}

}  // namespace

void StartPieceScanner(PieceScanner& scanner, TextSource& source, bool count_lines) {
  scanner.source = &source;
  scanner.readSize = kBlockCapacity;
  scanner.readOffset = 0;
  scanner.countLines = count_lines;
  scanner.begin = 0;
  scanner.end = 0;
  scanner.blockBase = 0;
  scanner.lineStart = 0;
  scanner.lineNumber = 0;
  scanner.counted = 0;
  scanner.sawEnd = false;
  scanner.failed = false;
  scanner.wide = HasWideChunks();
  scanner.mapWindow = kMapWindow;
  scanner.workers = SegmentWorkersAvailable();
  scanner.workersFrom = kWorkersTextMin;
  scanner.segmentBytes = kSegmentCapacity;
  scanner.segmentRead = ReadTextAt;
  StopPieceScanner(scanner);
  scanner.started = false;
  scanner.data = scanner.block;
  // Blocks smaller than a page cannot be mapped; a caller asks for them to have block ends
  // fall everywhere, so such texts are read.
  scanner.mapSize = -1;
  scanner.mapFd = -1;
}

namespace {

PieceStep ScanToNextPiece(PieceScanner& s, MarkerPiece* piece) {
  for (;;) {
    if (s.begin == s.end) {
      const Fill fill = NextBlock(s);
      if (fill != Fill::kMore) ReleaseWindow(s);
      if (fill == Fill::kError) return PieceStep::kReadError;
      if (fill == Fill::kEnd) return PieceStep::kEnd;
    }
    const size_t at = SkipQuietChunks(s.data, s.end, s.blockBase, s.begin, s.lineStart, s.wide);
    size_t n = std::min(kChunk, s.end - at);
    ChunkMasks m = s.end - at > kChunk ? ClassifyChunk(s.data + at) : ClassifyBytes(s.data + at, n);
    if (m.end != 0) {
      n = static_cast<size_t>(LowestBit(m.end));
      s.end = at + n;
      s.sawEnd = true;
      m.markers &= LowBits(n);
      m.lf &= LowBits(n);
    }
    s.begin = at + n;
    Bar bar = Bar::kPassOver;
    for (uint64_t starts =
             ReadStartMarkers(m, s.blockBase + static_cast<int64_t>(at), n, s.lineStart);
         starts != 0 && bar == Bar::kPassOver; starts &= starts - 1) {
      bar = TryBar(s, at + static_cast<size_t>(LowestBit(starts)), piece);
    }
    if (bar == Bar::kMarker) return PieceStep::kMarker;
    if (bar == Bar::kReadError) {
      ReleaseWindow(s);
      return PieceStep::kReadError;
    }
  }
}

struct MappedStep {
  PieceScanner* scanner;
  MarkerPiece* piece;
  PieceStep step;
};

void RunMappedStep(void* context) {
  auto* m = static_cast<MappedStep*>(context);
  m->step = ScanToNextPiece(*m->scanner, m->piece);
}

void StartWorkersIfWorthIt(PieceScanner& s) {
  s.segmented = s.mapFd >= 0 && !s.countLines && s.workers >= 2 && s.mapSize >= s.workersFrom &&
                StartSegmentScan(s.segments, s.mapFd, s.mapSize, s.segmentBytes, s.workers, s.wide,
                                 s.segmentRead);
}

// The text as a plain scan would leave it at its end, or after a failed read.
void EndPlainScan(PieceScanner& s, bool failed) {
  s.mapFd = -1;
  s.data = s.block;
  s.begin = s.end = s.counted = 0;
  s.sawEnd = !failed;
  s.failed = failed;
}

// The next step as the workers found it; *handed_back: none, the plain scan goes on instead.
PieceStep TakeSegmentedStep(PieceScanner& s, MarkerPiece* piece, bool* handed_back) {
  int64_t at = 0;
  int64_t lineStart = 0;
  const SegmentStep step =
      NextSegmentMarker(s.segments, s.piece, &piece->length, &piece->position, &at, &lineStart);
  *handed_back = step == SegmentStep::kHandBack;
  if (step == SegmentStep::kMarker) {
    piece->text = s.piece;
    piece->line = 0;
    return PieceStep::kMarker;
  }
  s.segmented = false;
  if (*handed_back) {
    // Too many reads to hand over in one segment: such a text is near a limit of the run, and
    // the plain scan reads the rest.
    SwitchToReading(s, at);
    s.lineStart = lineStart;
    return PieceStep::kEnd;
  }
  const bool failed = step == SegmentStep::kReadError;
  EndPlainScan(s, failed);
  return failed ? PieceStep::kReadError : PieceStep::kEnd;
}

}  // namespace

PieceStep NextMarkerPiece(PieceScanner& s, MarkerPiece* piece) {
  if (!s.started) {
    s.started = true;
    StartWorkersIfWorthIt(s);
  }
  if (s.segmented) {
    bool handedBack = false;
    const PieceStep step = TakeSegmentedStep(s, piece, &handedBack);
    if (!handedBack) return step;
  }
  if (s.mapFd < 0 && s.mapped == nullptr) return ScanToNextPiece(s, piece);
  MappedStep m{&s, piece, PieceStep::kEnd};
  if (RunCatchingMapFaults(RunMappedStep, &m)) return m.step;
  // The file was cut short inside the window in memory: the text is incomplete.
  ReleaseWindow(s);
  s.mapFd = -1;
  s.data = s.block;
  s.begin = s.end = s.counted = 0;
  s.failed = true;
  return PieceStep::kReadError;
}

void StopPieceScanner(PieceScanner& s) {
  StopSegmentScan(s.segments);
  s.segmented = false;
  ReleaseWindow(s);
}

}  // namespace orvcat
