// Texts no help author means to write, run through the real program without a terminal:
// texts past the reach of a 32-bit offset, binary bytes, a line of 100 MiB. Each case checks
// the exit status, the exact standard output and the catalog left on disk. The large texts
// are sparse files, so they cost the disk almost nothing.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "support/case_name.h"
#include "support/marker_lines.h"
#include "support/records.h"
#include "support/run_binary.h"

namespace orvcat::testing {
namespace {

constexpr int64_t kMiB = int64_t{1} << 20;
constexpr int64_t kGiB = int64_t{1} << 30;
constexpr int64_t kLargestOffset = 2147483647;

const std::string kTerminated = "\n Program terminated abnormally because of error";
const std::string kTooLarge = "\n Text file too large for a catalog (over 2147483647 bytes).";

// A file of size bytes that holds only the given pieces; the rest is holes, read as NULs.
void WriteSparse(const std::string& path, int64_t size,
                 const std::vector<std::pair<int64_t, std::string>>& pieces) {
  const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  ASSERT_GE(fd, 0);
  ASSERT_EQ(ftruncate(fd, size), 0);
  for (const auto& [at, bytes] : pieces) {
    ASSERT_EQ(pwrite(fd, bytes.data(), bytes.size(), at), static_cast<ssize_t>(bytes.size()));
  }
  close(fd);
}

// SIGQUIT and SIGXCPU leave no core file.
const RunSetup kNoCore{.inChild = [] {
  const rlimit no_core{0, 0};
  setrlimit(RLIMIT_CORE, &no_core);
}};

TEST(FaultMatrixLargeText, OnlyMarkerBeyondTwoGibibytesIsTooLarge) {
  TempDir dir;
  // The marker line starts at 2 GiB, at a line start: its offset would not fit 32 bits.
  WriteSparse(dir.File("BIG.TXT"), 3 * kGiB, {{2 * kGiB - 1, "\n|T|far|\r\n"}});
  BinaryRun run = RunBinary(ORVCAT_BINARY, dir.path(), "BIG.TXT\r");
  EXPECT_EQ(run.out, kTooLarge + kTerminated);
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(ReadFileBytes(dir.File("BIG.cat")), "");
}

TEST(FaultMatrixLargeText, MarkersBelowTwoGibibytesWithPlainTextBeyondComplete) {
  TempDir dir;
  // The last marker line ends exactly at the largest offset. Beyond it lie 256 MiB of plain
  // text, a line with no kind letter among them: nothing there is stored, so nothing stops.
  const std::string last = "\n|N|edge|\r\n";
  const int64_t lastAt = kLargestOffset - static_cast<int64_t>(last.size());
  const int64_t size = 2 * kGiB + 256 * kMiB;
  WriteSparse(dir.File("BIG.TXT"), size,
              {{0, "|T|near|\r\n"},
               {lastAt, last + "plain text\r\n|X|no kind|\r\n|m|lower case|\r\n"},
               {size - 6, "tail\r\n"}});
  BinaryRun run = RunBinary(ORVCAT_BINARY, dir.path(), "BIG.TXT\r");
  EXPECT_EQ(run.out, "");
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(PlainCatalog(ReadFileBytes(dir.File("BIG.cat"))),
            "#MK|" + Rec('T', "NEAR", 10) + "#JJ|" + Rec('N', "EDGE", kLargestOffset) + "#CZ|#AA|" +
                Rec('T', "NEAR", 10));
}

struct SignalCase {
  const char* label;
  int sig;
};

class FaultMatrixSignals : public ::testing::TestWithParam<SignalCase> {};

TEST_P(FaultMatrixSignals, DuringTheScanLeaveTheCatalogEmpty) {
  TempDir dir;
  WriteSparse(dir.File("BIG.TXT"), 3 * kGiB, {{0, "|T|near|\r\n"}, {3 * kGiB - 9, "|T|far|\r\n"}});
  WriteFileBytes(dir.File("BIG.cat"), "old catalog");
  // After the Y the catalog is cut to empty before the scan begins; the signal comes while
  // the 3 GiB are read.
  StartedRun started = StartBinary(ORVCAT_BINARY, dir.path(), "BIG.TXT\ry\r", kNoCore);
  struct stat seen {};
  for (int waited = 0;
       (stat(dir.File("BIG.cat").c_str(), &seen) != 0 || seen.st_size != 0) && waited < 10000;
       ++waited) {
    usleep(1000);
  }
  kill(started.pid, GetParam().sig);
  const BinaryRun run = FinishBinary(started);
  EXPECT_EQ(run.status, 128 + GetParam().sig);
  EXPECT_EQ(run.out.find("Processing Completed"), std::string::npos);
  EXPECT_EQ(ReadFileBytes(dir.File("BIG.cat")), "");
}

// A line for each signal that ends the program from outside. (The fault signals are the
// terminal's matter: without one there is nothing to hand back, and a sanitizer build takes
// them for its own.)
INSTANTIATE_TEST_SUITE_P(Each, FaultMatrixSignals,
                         ::testing::Values(SignalCase{"Int", SIGINT}, SignalCase{"Term", SIGTERM},
                                           SignalCase{"Hup", SIGHUP}, SignalCase{"Quit", SIGQUIT},
                                           SignalCase{"Pipe", SIGPIPE}, SignalCase{"Usr1", SIGUSR1},
                                           SignalCase{"Usr2", SIGUSR2}, SignalCase{"Alrm", SIGALRM},
                                           SignalCase{"Vtalrm", SIGVTALRM},
                                           SignalCase{"Prof", SIGPROF}, SignalCase{"Xcpu", SIGXCPU},
                                           SignalCase{"Io", SIGIO}, SignalCase{"Pwr", SIGPWR},
                                           SignalCase{"Rtmin", SIGRTMIN}),
                         NameFrom<&SignalCase::label>());

// Six groups of 60 M items: a catalog of 6,606 bytes, more than a limit of 2 KiB takes.
std::string ManyMenuItems() {
  std::string text;
  for (int group = 0; group < 6; ++group) {
    text += "|T|group" + std::to_string(group) + "|\r\n" + MarkerLines('M', "item", 60, 0, 1);
  }
  return text;
}

struct LimitCase {
  const char* label;
  int resource;
  rlim_t limit;
  int status;
  std::string out;
};

class FaultMatrixLimits : public ::testing::TestWithParam<LimitCase> {};

// A limit the kernel enforces with a signal: the file-size limit (SIGXFSZ, ignored, so the
// write fails and the catalog is cut back) and the CPU limit (SIGXCPU, on a text that never
// ends: /dev/zero).
TEST_P(FaultMatrixLimits, EndWithTheCatalogEmpty) {
  const LimitCase& c = GetParam();
  TempDir dir;
  WriteFileBytes(dir.File("BIG.TXT"), ManyMenuItems());
  ASSERT_EQ(symlink("/dev/zero", dir.File("ZERO.TXT").c_str()), 0);
  const char* keys = c.resource == RLIMIT_FSIZE ? "BIG.TXT\r" : "ZERO.TXT\r";
  const char* catalog = c.resource == RLIMIT_FSIZE ? "BIG.cat" : "ZERO.cat";
  const int resource = c.resource;
  const rlim_t limit = c.limit;
  StartedRun started = StartBinary(ORVCAT_BINARY, dir.path(), keys, RunSetup{[resource, limit] {
                                     const rlimit no_core{0, 0};
                                     setrlimit(RLIMIT_CORE, &no_core);
                                     const rlimit set{limit, RLIM_INFINITY};
                                     setrlimit(resource, &set);
                                   }});
  const BinaryRun run = FinishBinary(started);
  EXPECT_EQ(run.status, c.status);
  EXPECT_EQ(run.out, c.out);
  EXPECT_EQ(ReadFileBytes(dir.File(catalog)), "");
}

INSTANTIATE_TEST_SUITE_P(Each, FaultMatrixLimits,
                         ::testing::Values(LimitCase{"FileSize", RLIMIT_FSIZE, 2048, 1,
                                                     "\nCan't write output file."},
                                           LimitCase{"CpuTime", RLIMIT_CPU, 1, 128 + SIGXCPU, ""}),
                         NameFrom<&LimitCase::label>());

// A binary file: pseudo-random bytes heavy in NULs, lone CRs and LFs (never a '|' or a 0x1A),
// with marker lines at line starts around the boundaries of the program's 64 KiB reads.
std::string BinaryFiller(size_t n, std::mt19937& random) {
  static const char kHeavy[] = {'\0', '\r', '\n', '\r', ' '};
  std::string filler;
  while (filler.size() < n) {
    const auto b = static_cast<char>(random() % 256);
    if (b == '|' || b == '\x1a') continue;
    filler.push_back(random() % 4 == 0 ? kHeavy[random() % sizeof kHeavy] : b);
  }
  return filler;
}

// Each marker goes at its offset, right after a line feed; end closes the file.
std::string MakeBinaryText(const std::vector<std::pair<size_t, std::string>>& markers,
                           const std::string& end) {
  std::mt19937 random(5);
  std::string text;
  for (const auto& [at, marker] : markers) {
    text += BinaryFiller(at - text.size() - 1, random) + "\n" + marker;
  }
  return text + BinaryFiller(3000, random) + "\n" + end;
}

struct BinaryCase {
  const char* label;
  std::string end;  // the last bytes of the file: a C item's line and what follows it
};

class FaultMatrixBinary : public ::testing::TestWithParam<BinaryCase> {};

TEST_P(FaultMatrixBinary, GivesTheCatalogOfTheReadsDelivered) {
  using namespace std::string_literals;
  const BinaryCase& c = GetParam();
  // The M item's line straddles the first 64 KiB boundary; the C item's line begins the third
  // 64 KiB, right after the line feed that ends the second.
  const std::string text = MakeBinaryText({{1000, "|T|alpha|\r\n"},
                                           {65533, "|M|be\rta|\r\n"},
                                           {65606, "|N|ga\0mma|\r\n"s},
                                           {131072, "|C|delta\r\r\n"},
                                           {150000, "|S|eps|\r\r\n"}},
                                          c.end);
  TempDir dir;
  WriteFileBytes(dir.File("BIN.TXT"), text);
  BinaryRun run = RunBinary(ORVCAT_BINARY, dir.path(), "BIN.TXT\r");
  EXPECT_EQ(run.out, "");
  EXPECT_EQ(run.status, 0);

  // A NUL ends a name and a lone CR is a character of it; a name without its closing bar
  // takes the line end, which a CR LF delivers as one LF. Positions count raw bytes, and the
  // last read ends at the 0x1A or, without one, at the end of the file.
  const size_t eof_byte = text.find('\x1a');
  const auto last = static_cast<int64_t>(eof_byte == std::string::npos ? text.size() : eof_byte);
  EXPECT_EQ(PlainCatalog(ReadFileBytes(dir.File("BIN.cat"))),
            "#MK|" + Rec('T', "ALPHA", 1011) + Rec('M', "BE\rTA", 65544) + "#JJ|" +
                Rec('N', "GA", 65618) + "#CZ|" + Rec('C', "DELTA\r\n", 131083) + Bare('S', "EPS") +
                Rec('C', "ZETA", last) + "#AA|" + Rec('T', "ALPHA", 1011));
}

INSTANTIATE_TEST_SUITE_P(
    Ends, FaultMatrixBinary,
    ::testing::Values(
        // The last line has no line feed: its read ends with the file.
        BinaryCase{"no_final_line_feed", "|C|zeta"},
        // A late 0x1A ends the text inside a line; the marker lines after it are never read.
        BinaryCase{"late_eof_byte", "|C|zeta\x1a|T|ghost|\r\n|N|x|\n"}),
    NameFrom<&BinaryCase::label>());

TEST(FaultMatrixMemory, OneLineOfHundredMebibytesInFlatMemory) {
  TempDir small_dir;
  WriteFileBytes(small_dir.File("L.TXT"), "|T|top|\r\n");
  const BinaryRun small = RunBinary(ORVCAT_BINARY, small_dir.path(), "L.TXT\r");
  ASSERT_EQ(small.status, 0);

  // One line: no line feed in 100 MiB, so every read is 80 characters and a marker counts
  // only at a multiple of 80 from the file's start.
  TempDir dir;
  const int64_t size = 100 * kMiB;
  const int64_t deep = (size / 80 - 2) * 80;
  WriteSparse(dir.File("L.TXT"), size,
              {{0, "|T|top|"}, {deep - 40, "|N|missed|"}, {deep, "|N|deep|"}});
  const BinaryRun big = RunBinary(ORVCAT_BINARY, dir.path(), "L.TXT\r");
  EXPECT_EQ(big.out, "");
  EXPECT_EQ(big.status, 0);
  EXPECT_EQ(PlainCatalog(ReadFileBytes(dir.File("L.cat"))), "#MK|" + Rec('T', "TOP", 80) + "#JJ|" +
                                                                Rec('N', "DEEP", deep + 80) +
                                                                "#CZ|#AA|" + Rec('T', "TOP", 80));
  // Peak memory must not follow the text: 100 MiB may cost no more than a few pages.
  std::printf("peak memory: %ld KiB for 9 bytes, %ld KiB for 100 MiB\n", small.maxRssKiB,
              big.maxRssKiB);
  EXPECT_LT(big.maxRssKiB - small.maxRssKiB, 16 * 1024)
      << "peak " << big.maxRssKiB << " KiB against " << small.maxRssKiB << " KiB";
}

}  // namespace
}  // namespace orvcat::testing
