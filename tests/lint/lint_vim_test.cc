// orvcat-lint under a real editor: Vim, in Ex mode without a terminal, runs it with :make on a
// text in the PC character set that it reads as latin1, and :cc must land on the '|' of the
// marker the finding is about.

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

#include "support/run_binary.h"

namespace orvcat::testing {
namespace {

// Vim's 'errorformat' as it comes, with no setting of ours: the GNU form lint prints. The
// place :cc lands on is written as "LINE COLUMN CHARACTER".
constexpr char kScript[] = R"VIM(set nocompatible
set encoding=utf-8
set fileencodings=latin1
set fileformats=dos,unix
let &makeprg = $LINT_COMMAND
edit E.TXT
silent make!
cc 1
call writefile([line('.') . ' ' . col('.') . ' ' . strpart(getline('.'), col('.') - 1, 1)], 'where')
qall!
)VIM";

// Where :cc lands in Vim after :make runs lint with options on E.TXT.
std::string WhereVimLands(const TempDir& dir, const std::string& vim, const std::string& options) {
  setenv("LINT_COMMAND", (std::string(ORVCAT_LINT_BINARY) + options + " E.TXT").c_str(), 1);
  const BinaryRun run = RunBinary(
      FindOnPath("timeout"), dir.path(), "",
      {"60", vim, "-es", "-N", "-u", "NONE", "-i", "NONE", "-n", "-S", dir.File("make.vim")});
  EXPECT_EQ(run.status, 0) << run.err << run.out;
  const std::string where = ReadFileBytes(dir.File("where"));
  return where.substr(0, where.find('\n'));
}

TEST(LintVim, MakeLandsOnTheMarkerInALatin1Buffer) {
  const std::string vim = FindOnPath("vim");
  if (vim.empty()) GTEST_SKIP() << "vim is not installed (Debian package vim)";
  ASSERT_FALSE(FindOnPath("timeout").empty());
  TempDir dir;
  WriteFileBytes(dir.File("make.vim"), kScript);
  // "Menü" and "éé" in the PC character set: 0x81 and 0x82, two bytes each in UTF-8. The
  // '|M' behind the CR without a LF is lost, and its warning stands at the '|'.
  WriteFileBytes(dir.File("E.TXT"), "|T|Men\x81|\r\n\x82\x82\r|M|x|\r\n");
  EXPECT_EQ(WhereVimLands(dir, vim, " --encoding=latin1"), "2 6 |");
  // Counted in the file's bytes, the column falls short of the '|' in Vim's buffer.
  const std::string bytes = WhereVimLands(dir, vim, "");
  EXPECT_EQ(bytes.substr(0, 4), "2 4 ");
  EXPECT_NE(bytes.back(), '|') << bytes;
}

}  // namespace
}  // namespace orvcat::testing
