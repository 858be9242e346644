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
  int status;          // exit status, or 128 + signal number
  std::string out;     // everything written to standard output
  std::string err;     // everything written to standard error
  long maxRssKiB = 0;  // the program's own peak resident set, which no other child blurs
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
};

// A run that goes on while the test does something else; FinishBinary ends it.
struct StartedRun {
  pid_t pid;
  int inFd;  // -1 once the keys are all fed
  int outFd;
  int errFd;
  std::string keys;
  int keysAfterMs;
};

// Starts program as RunBinary does with setup; keys that fit the pipe at once are fed now.
StartedRun StartBinary(const std::string& program, const std::string& dir, const std::string& input,
                       const RunSetup& setup, const std::vector<std::string>& args = {});
// Feeds what is left of the keys, reads the program's output until it ends, and waits for it.
BinaryRun FinishBinary(StartedRun& run);

// Reads a whole file; an absent file reads as "<absent>".
// The path of the program name in a folder of PATH, as a shell finds it; "" when none holds it.
std::string FindOnPath(const char* name);

std::string ReadFileBytes(const std::string& path);
void WriteFileBytes(const std::string& path, const std::string& bytes);

// Undoes the catalog transform: the plain bytes the writer produced.
std::string PlainCatalog(const std::string& stored);
// The transform of plain bytes, as the writer would store them.
std::string ScrambledCatalog(const std::string& plain);

}  // namespace orvcat::testing
