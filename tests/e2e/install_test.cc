// `cmake --install` of the current build into a temporary prefix: the installed programs run,
// and man renders the installed pages. The Debian package is checked by package_test.sh.

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <string>
#include <vector>

#include "support/marker_lines.h"
#include "support/run_binary.h"

namespace orvcat::testing {
namespace {

// orvcat is built at the top of the build tree.
std::string BuildDir() {
  return std::filesystem::path(ORVCAT_BINARY).parent_path().string();
}

bool IsExecutable(const std::string& path) {
  struct stat info;
  return ::stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode) && (info.st_mode & S_IXUSR);
}

// The installed programs, run as a user would: build a catalog, show it, check it, lint a
// text that breaks a limit.
void ExpectWorkingPrograms(const std::string& bin) {
  TempDir work;
  WriteFileBytes(work.File("I.TXT"), "|T|Install|\r\n|M|check|\r\n");
  const BinaryRun build = RunBinary(bin + "/orvcat", work.path(), "I.TXT\r");
  EXPECT_EQ(build.status, 0) << build.out;
  const BinaryRun dump = RunCommand(work, {bin + "/orvcat-dump", "I.cat"});
  EXPECT_EQ(dump.status, 0) << dump.err;
  EXPECT_NE(dump.out.find("  T \"INSTALL\"           13\n    M \"CHECK\""), std::string::npos)
      << dump.out;
  EXPECT_EQ(RunCommand(work, {bin + "/orvcat-dump", "I.cat", "I.TXT"}).status, 0);
  EXPECT_EQ(RunCommand(work, {bin + "/orvcat-dump", "--version"}).status, 0);

  WriteFileBytes(work.File("L.TXT"), MarkerLines('T', "t", 7));
  const BinaryRun lint = RunCommand(work, {bin + "/orvcat-lint", "L.TXT"});
  EXPECT_EQ(lint.status, 2);
  EXPECT_EQ(lint.out.rfind("L.TXT:7:1: error: orvcat stops here: Too many top menu items", 0), 0u)
      << lint.out;
}

// man marks bold text on a pipe by overstriking: "N\bN". Keeps the visible characters.
std::string WithoutOverstrike(const std::string& out) {
  std::string plain;
  for (size_t i = 0; i < out.size(); ++i) {
    if (i + 1 < out.size() && out[i + 1] == '\b') {
      ++i;
      continue;
    }
    plain.push_back(out[i]);
  }
  return plain;
}

// man renders the page without a warning, with the sections a reader looks for.
void ExpectRenderedPage(const std::string& page, const std::string& name,
                        const std::vector<std::string>& sections) {
  TempDir dir;
  const BinaryRun run = RunCommand(dir, {"/usr/bin/env", "MANWIDTH=80", "MAN_KEEP_FORMATTING=0",
                                         "man", "--warnings", "-l", page});
  EXPECT_EQ(run.status, 0) << page << ": " << run.err;
  EXPECT_EQ(run.err, "") << page;
  const std::string text = WithoutOverstrike(run.out);
  EXPECT_NE(text.find(name), std::string::npos) << text;
  for (const std::string& section : sections) {
    EXPECT_NE(text.find("\n" + section + "\n"), std::string::npos)
        << section << " missing from " << page;
  }
}

TEST(Install, PrefixHoldsWorkingProgramsPagesAndTheFormatDocument) {
  TempDir prefix;
  // man may read the pages as another user than root.
  ::chmod(prefix.path().c_str(), 0755);
  const BinaryRun install = RunCommand(
      prefix, {"/usr/bin/env", "cmake", "--install", BuildDir(), "--prefix", prefix.path()});
  ASSERT_EQ(install.status, 0) << install.out << install.err;
  EXPECT_TRUE(IsExecutable(prefix.File("bin/orvcat")));
  EXPECT_TRUE(IsExecutable(prefix.File("bin/orvcat-dump")));
  EXPECT_TRUE(IsExecutable(prefix.File("bin/orvcat-lint")));
  EXPECT_TRUE(IsExecutable(prefix.File("bin/orvcat-view")));
  EXPECT_NE(ReadFileBytes(prefix.File("share/doc/orvcat/catalog-format.md")), "<absent>");
  ExpectWorkingPrograms(prefix.File("bin"));
  ExpectRenderedPage(
      prefix.File("share/man/man1/orvcat.1.gz"), "orvcat - build the catalog",
      {"SCREENS", "KEYS", "MESSAGES", "FAULTS GUARDED AGAINST", "EXIT STATUS", "FILES"});
  ExpectRenderedPage(prefix.File("share/man/man1/orvcat-dump.1.gz"), "orvcat-dump - show",
                     {"OPTIONS", "NAMES", "JSON", "EXIT STATUS"});
  ExpectRenderedPage(prefix.File("share/man/man1/orvcat-lint.1.gz"),
                     "report every problem of a help text",
                     {"OPTIONS", "JSON", "LANGUAGE SERVER", "EXIT STATUS", "EXAMPLES"});
  ExpectRenderedPage(prefix.File("share/man/man1/orvcat-view.1.gz"),
                     "read a help text through its orvcat catalog",
                     {"OPTIONS", "EXIT STATUS", "EXAMPLES", "SEE ALSO"});
}

}  // namespace
}  // namespace orvcat::testing
