// `cmake --install` of the current build puts orvcat-lint and its man page where the other
// programs go, and both work from there.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "support/lint_runs.h"

namespace orvcat::testing {
namespace {

BinaryRun RunCommand(const TempDir& dir, std::initializer_list<const char*> command) {
  std::vector<const char*> args(command.begin() + 1, command.end());
  args.push_back(nullptr);
  return RunBinary(*command.begin(), dir.path(), "", args.data());
}

// A heading as man shows it on a pipe: each letter in bold, struck over itself ("N\bN").
std::string Heading(const std::string& text) {
  std::string bold = "\n";
  for (char c : text) bold += c == ' ' ? std::string(" ") : std::string{c, '\b', c};
  return bold + "\n";
}

TEST(LintInstall, ProgramAndPageAreInstalled) {
  TempDir prefix;
  ::chmod(prefix.path().c_str(), 0755);  // man may read the page as another user than root
  const std::string build = std::filesystem::path(ORVCAT_BINARY).parent_path().string();
  const BinaryRun install = RunCommand(prefix, {"/usr/bin/env", "cmake", "--install", build.c_str(),
                                                "--prefix", prefix.path().c_str()});
  ASSERT_EQ(install.status, 0) << install.out << install.err;

  TempDir work;
  WriteFileBytes(work.File("I.TXT"), MarkerLines('T', "t", 7));
  const std::string lint = prefix.File("bin/orvcat-lint");
  const BinaryRun run = RunCommand(work, {lint.c_str(), "I.TXT"});
  EXPECT_EQ(run.status, 2);
  EXPECT_EQ(run.out.rfind("I.TXT:7:1: error: orvcat stops here: Too many top menu items", 0), 0u)
      << run.out;

  const std::string page = prefix.File("share/man/man1/orvcat-lint.1.gz");
  const BinaryRun man = RunCommand(work, {"/usr/bin/env", "MANWIDTH=80", "MAN_KEEP_FORMATTING=0",
                                          "man", "--warnings", "-l", page.c_str()});
  EXPECT_EQ(man.status, 0) << man.err;
  EXPECT_EQ(man.err, "");
  for (const char* section : {"OPTIONS", "JSON", "EXIT STATUS", "EXAMPLES"}) {
    EXPECT_NE(man.out.find(Heading(section)), std::string::npos) << section;
  }
}

}  // namespace
}  // namespace orvcat::testing
