// Runs a real binary in a temporary directory and keeps what it did.
#pragma once

#include <sys/types.h>

#include <functional>
#include <string>
#include <vector>

namespace orvcat::testing {

// A temporary directory, removed with everything in it when the object goes.
class TempDir {
 public:
  TempDir();
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;
  const std::string& path() const { return path_; }
  // The path of name inside the directory.
  std::string File(const std::string& name) const { return path_ + "/" + name; }

 private:
  std::string path_;
};

struct BinaryRun {
  int status;       // exit status, or 128 + signal number
  std::string out;  // everything written to standard output
  std::string err;  // everything written to standard error
  // The child's peak resident set as wait4 gives it: the kernel keeps it across exec, so it
  // counts the pages of the test process that the child held between fork and exec.
  long maxRssKiB = 0;
  // The program's own peak resident set (VmHWM), read once its output held RunSetup::peakAfter;
  // 0 when it never did.
  long peakRssKiB = 0;
};

// Runs program with args in directory dir, feeding input on standard input (a pipe, so no
// terminal), and waits for it.
BinaryRun RunBinary(const std::string& program, const std::string& dir, const std::string& input,
                    const std::vector<std::string>& args = {});

// Runs command (a program's path, then its arguments) in dir with nothing on standard input.
BinaryRun RunCommand(const TempDir& dir, const std::vector<std::string>& command);

// What a run changes in the program's surroundings, beside what RunBinary does.
struct RunSetup {
  // Runs in the child just before exec: closes a descriptor, sets a limit, a flag.
  std::function<void()> inChild;
  // The keys are fed only this long after the start; -1 feeds them at once.
  int keysAfterMs = -1;
  // When not empty: standard input stays open after the keys until the output holds this text,
  // and the program's own peak resident set is read then (BinaryRun::peakRssKiB).
  std::string peakAfter{};
};

// A run that goes on while the test does something else; FinishBinary ends it.
struct StartedRun {
  pid_t pid;
  int inFd;  // -1 once the keys are all fed
  int outFd;
  int errFd;
  std::string keys;
  int keysAfterMs;
  std::string peakAfter{};
};

// Starts program as RunBinary does with setup; keys that fit the pipe at once are fed now.
StartedRun StartBinary(const std::string& program, const std::string& dir, const std::string& input,
                       const RunSetup& setup, const std::vector<std::string>& args = {});
// Feeds what is left of the keys while it reads the program's output, so that neither side
// waits on a full pipe, reads until the output ends, and waits for the program.
BinaryRun FinishBinary(StartedRun& run);

// The path of the program name in a folder of PATH, as a shell finds it; "" when none holds it.
std::string FindOnPath(const char* name);

// Reads a whole file; an absent file reads as "<absent>".
std::string ReadFileBytes(const std::string& path);
void WriteFileBytes(const std::string& path, const std::string& bytes);

// Undoes the catalog transform: the plain bytes the writer produced.
std::string PlainCatalog(const std::string& stored);
// The transform of plain bytes, as the writer would store them.
std::string ScrambledCatalog(const std::string& plain);

}  // namespace orvcat::testing
