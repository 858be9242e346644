// `cmake --install` of the current build into a temporary prefix, and the Debian package
// CPack makes of it: the installed programs run, and man renders the installed pages.

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <string>
#include <vector>

#include "support/dump_runs.h"

namespace orvcat::testing {
namespace {

// orvcat is built at the top of the build tree.
std::string BuildDir() {
  return std::filesystem::path(ORVCAT_BINARY).parent_path().string();
}

BinaryRun RunTool(const TempDir& dir, const std::vector<std::string>& command) {
  std::vector<const char*> args;
  for (size_t i = 1; i < command.size(); ++i) args.push_back(command[i].c_str());
  args.push_back(nullptr);
  return RunBinary(command[0], dir.path(), "", args.data());
}

bool IsExecutable(const std::string& path) {
  struct stat info;
  return ::stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode) && (info.st_mode & S_IXUSR);
}

// The installed programs, run as a user would: build a catalog, show it, check it.
void ExpectWorkingPrograms(const std::string& bin) {
  TempDir work;
  WriteFileBytes(work.File("I.TXT"), "|T|Install|\r\n|M|check|\r\n");
  const BinaryRun build = RunBinary(bin + "/orvcat", work.path(), "I.TXT\r");
  EXPECT_EQ(build.status, 0) << build.out;
  const BinaryRun dump = RunTool(work, {bin + "/orvcat-dump", "I.cat"});
  EXPECT_EQ(dump.status, 0) << dump.err;
  EXPECT_NE(dump.out.find("  T \"INSTALL\"           13\n    M \"CHECK\""), std::string::npos)
      << dump.out;
  EXPECT_EQ(RunTool(work, {bin + "/orvcat-dump", "I.cat", "I.TXT"}).status, 0);
  EXPECT_EQ(RunTool(work, {bin + "/orvcat-dump", "--version"}).status, 0);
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
  const BinaryRun run = RunTool(dir, {"/usr/bin/env", "MANWIDTH=80", "MAN_KEEP_FORMATTING=0", "man",
                                      "--warnings", "-l", page});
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
  const BinaryRun install = RunTool(
      prefix, {"/usr/bin/env", "cmake", "--install", BuildDir(), "--prefix", prefix.path()});
  ASSERT_EQ(install.status, 0) << install.out << install.err;
  EXPECT_TRUE(IsExecutable(prefix.File("bin/orvcat")));
  EXPECT_TRUE(IsExecutable(prefix.File("bin/orvcat-dump")));
  EXPECT_NE(ReadFileBytes(prefix.File("share/doc/orvcat/catalog-format.md")), "<absent>");
  ExpectWorkingPrograms(prefix.File("bin"));
  ExpectRenderedPage(
      prefix.File("share/man/man1/orvcat.1.gz"), "orvcat - build the catalog",
      {"SCREENS", "KEYS", "LIMITS AND MESSAGES", "FAULTS GUARDED AGAINST", "EXIT STATUS", "FILES"});
  ExpectRenderedPage(prefix.File("share/man/man1/orvcat-dump.1.gz"), "orvcat-dump - show",
                     {"OPTIONS", "NAMES", "JSON", "EXIT STATUS"});
}

TEST(Install, DebianPackageHoldsEverythingAndItsProgramsRun) {
  TempDir out;
  // cpack's own install step first builds the whole tree (its preinstall target), which a
  // test must not do while other tests run; so the package is made, with the project's CPack
  // settings, from a staging tree that `cmake --install` fills.
  const std::string stage = out.File("stage");
  ASSERT_EQ(
      RunTool(out, {"/usr/bin/env", "cmake", "--install", BuildDir(), "--prefix", stage + "/usr"})
          .status,
      0);
  const BinaryRun pack = RunTool(
      out, {"/usr/bin/env", "cpack", "-G", "DEB", "--config", BuildDir() + "/CPackConfig.cmake",
            "-B", out.path(), "-D", "CPACK_INSTALL_CMAKE_PROJECTS=", "-D",
            "CPACK_INSTALLED_DIRECTORIES=" + stage + ";/"});
  ASSERT_EQ(pack.status, 0) << pack.out << pack.err;
  std::string deb;
  for (const auto& entry : std::filesystem::directory_iterator(out.path())) {
    if (entry.path().extension() == ".deb") deb = entry.path().string();
  }
  ASSERT_FALSE(deb.empty()) << pack.out;
  const BinaryRun fields =
      RunTool(out, {"/usr/bin/env", "dpkg-deb", "-f", deb, "Package", "Maintainer", "Description"});
  EXPECT_EQ(fields.status, 0) << fields.err;
  EXPECT_NE(fields.out.find("Package: orvcat\n"), std::string::npos) << fields.out;
  EXPECT_NE(fields.out.find("Maintainer: "), std::string::npos) << fields.out;
  EXPECT_NE(fields.out.find("Description: "), std::string::npos) << fields.out;

  const BinaryRun contents = RunTool(out, {"/usr/bin/env", "dpkg-deb", "-c", deb});
  for (const char* path :
       {"./usr/bin/orvcat\n", "./usr/bin/orvcat-dump\n", "./usr/bin/orvcat-lint\n",
        "./usr/share/man/man1/orvcat.1.gz\n", "./usr/share/man/man1/orvcat-dump.1.gz\n",
        "./usr/share/man/man1/orvcat-lint.1.gz\n", "./usr/share/doc/orvcat/catalog-format.md\n",
        "./usr/share/doc/orvcat/copyright\n", "./usr/share/doc/orvcat/changelog.gz\n"}) {
    EXPECT_NE(contents.out.find(path), std::string::npos) << path << " not in\n" << contents.out;
  }
  const std::string root = out.File("root");
  ASSERT_EQ(RunTool(out, {"/usr/bin/env", "dpkg-deb", "-x", deb, root}).status, 0);
  ExpectWorkingPrograms(root + "/usr/bin");
}

}  // namespace
}  // namespace orvcat::testing
