// orvcat-view --html DIR writes only its own pages, only inside DIR, all of them or none: a
// link planted in DIR is replaced and never written through, a folder with files of others,
// the text or the catalog is refused, and a failed export leaves the earlier site whole.

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "support/case_name.h"
#include "support/dump_runs.h"
#include "support/view_runs.h"

namespace orvcat::testing {
namespace {

namespace fs = std::filesystem;

// Every entry under root, by its path there: a file's bytes, a link's target, "<folder>".
std::map<std::string, std::string> Snapshot(const std::string& root) {
  std::map<std::string, std::string> entries;
  for (const fs::directory_entry& entry : fs::recursive_directory_iterator(root)) {
    // Not fs::relative, which follows the links this looks at.
    const std::string name = entry.path().string().substr(root.size() + 1);
    if (entry.is_symlink()) {
      entries[name] = "-> " + fs::read_symlink(entry.path()).string();
    } else if (entry.is_directory()) {
      entries[name] = "<folder>";
    } else {
      entries[name] = ReadFileBytes(entry.path().string());
    }
  }
  return entries;
}

std::map<std::string, std::string> Outside(const std::map<std::string, std::string>& all) {
  std::map<std::string, std::string> outside;
  for (const auto& [name, bytes] : all) {
    if (name != "site" && name.rfind("site/", 0) != 0) outside[name] = bytes;
  }
  return outside;
}

std::map<std::string, std::string> Inside(const std::map<std::string, std::string>& all) {
  std::map<std::string, std::string> inside;
  for (const auto& [name, bytes] : all) {
    if (name.rfind("site/", 0) == 0) inside[name] = bytes;
  }
  return inside;
}

// The first topic page the index links to.
std::string FirstPage(const TempDir& dir) {
  const std::string index = ReadFileBytes(dir.File("site/index.html"));
  const size_t at = index.find("href=\"topic-");
  return index.substr(at + 6, index.find('"', at + 6) - at - 6);
}

BinaryRun RunViewWith(const TempDir& dir, const RunSetup& setup,
                      const std::vector<std::string>& args) {
  StartedRun run = StartBinary(ORVCAT_VIEW_BINARY, dir.path(), "", setup, args);
  return FinishBinary(run);
}

struct SiteCase {
  std::string what;
  bool earlierSite;                           // an export into site runs first
  std::function<void(const TempDir&)> plant;  // then this changes the folder
  std::vector<std::string> args;              // of the export under test
  long fileSizeLimit;                         // RLIMIT_FSIZE in bytes; 0: none
  int status;
  std::string err;  // standard error whole, or its end when it starts with "..."
};

std::vector<SiteCase> SiteCases() {
  const std::vector<std::string> plain = {"--html=site", "HELP.TXT"};
  return {
      {"a new folder", false, [](const TempDir&) {}, plain, 0, 0, ""},
      {"an empty folder", false,
       [](const TempDir& dir) { ::mkdir(dir.File("site").c_str(), 0777); }, plain, 0, 0, ""},
      {"its own site with a planted link at a page and a dangling index link", true,
       [](const TempDir& dir) {
         const std::string page = dir.File("site/" + FirstPage(dir));
         ::unlink(page.c_str());
         ::symlink("../victim.txt", page.c_str());
         ::unlink(dir.File("site/index.html").c_str());
         ::symlink("../outside.html", dir.File("site/index.html").c_str());
       },
       plain, 0, 0, ""},
      {"a file of someone else in the folder", true,
       [](const TempDir& dir) { WriteFileBytes(dir.File("site/notes.txt"), "mine\n"); }, plain, 0,
       1,
       "orvcat-view: 'site' holds 'notes.txt', which orvcat-view did not write: give a new or "
       "empty folder\n"},
      {"the text as a page of the site",
       true,
       [](const TempDir& dir) {
         ::rename(dir.File("HELP.TXT").c_str(), dir.File("site/index.html").c_str());
       },
       {"--html=site", "--text=site/index.html", "--catalog=HELP.cat"},
       0,
       1,
       "orvcat-view: 'site/index.html' is the text 'site/index.html': no page is written over "
       "it\n"},
      {"the catalog linked at a page of the site", true,
       [](const TempDir& dir) {
         const std::string page = dir.File("site/" + FirstPage(dir));
         ::unlink(page.c_str());
         ::link(dir.File("HELP.cat").c_str(), page.c_str());
       },
       plain, 0, 1, "... is the catalog 'HELP.cat': no page is written over it\n"},
      {"a file where the folder should be", false,
       [](const TempDir& dir) { WriteFileBytes(dir.File("site"), "a file\n"); }, plain, 0, 1,
       "orvcat-view: 'site': Not a directory\n"},
      {"a file size limit over an earlier site", true, [](const TempDir&) {}, plain, 2048, 1,
       "...: File too large; 'site' is left as it was\n"},
  };
}

class ViewSite : public ::testing::TestWithParam<SiteCase> {};

TEST_P(ViewSite, WritesOnlyItsOwnPagesInside) {
  const SiteCase& c = GetParam();
  TempDir dir;
  BuildCatalog(dir, "HELP.TXT",
               ReadFileBytes(std::string(ORVCAT_SOURCE_DIR) + "/examples/HELP.TXT"));
  WriteFileBytes(dir.File("victim.txt"), "the victim's own words\n");
  if (c.earlierSite) {
    ASSERT_EQ(RunView(dir, {"--html=site", "HELP.TXT"}).status, 0);
  }
  c.plant(dir);
  const std::map<std::string, std::string> before = Snapshot(dir.path());

  RunSetup setup;
  const long limit = c.fileSizeLimit;
  if (limit > 0) {
    setup.inChild = [limit] {
      const rlimit size{static_cast<rlim_t>(limit), static_cast<rlim_t>(limit)};
      ::setrlimit(RLIMIT_FSIZE, &size);
    };
  }
  const BinaryRun run = RunViewWith(dir, setup, c.args);
  EXPECT_EQ(run.status, c.status) << run.err;
  if (c.err.rfind("...", 0) == 0) {
    const std::string end = c.err.substr(3);
    EXPECT_EQ(run.err.rfind("orvcat-view: '", 0), 0u) << run.err;
    ASSERT_GE(run.err.size(), end.size()) << run.err;
    EXPECT_EQ(run.err.substr(run.err.size() - end.size()), end) << run.err;
  } else {
    EXPECT_EQ(run.err, c.err);
  }

  const std::map<std::string, std::string> after = Snapshot(dir.path());
  EXPECT_EQ(Outside(after), Outside(before)) << "a file outside the folder changed";
  for (const auto& [name, bytes] : after) {
    EXPECT_EQ(name.find(".tmp-"), std::string::npos) << name << " is left behind";
  }
  if (c.status != 0) {
    EXPECT_EQ(Inside(after), Inside(before)) << "the earlier site changed";
    return;
  }
  // Every page is a file of its own now, every link of the index leads to one, and the mark
  // lists exactly the pages there.
  const std::string index = ReadFileBytes(dir.File("site/index.html"));
  EXPECT_NE(index.find("<html lang=\"en\">"), std::string::npos);
  std::string listed = "orvcat-view site\n";
  for (const fs::directory_entry& entry : fs::directory_iterator(dir.File("site"))) {
    EXPECT_TRUE(entry.is_regular_file() && !entry.is_symlink()) << entry.path();
  }
  for (size_t at = index.find("href=\""); at != std::string::npos;
       at = index.find("href=\"", at + 1)) {
    const std::string page = index.substr(at + 6, index.find('"', at + 6) - at - 6);
    EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(dir.File("site/" + page)))) << page;
  }
  const std::string mark = ReadFileBytes(dir.File("site/.orvcat-view-site"));
  EXPECT_EQ(mark.rfind(listed, 0), 0u);
  EXPECT_NE(mark.find("\nindex.html\n"), std::string::npos);
  size_t names = 0;
  for (const char ch : mark) names += ch == '\n' ? 1 : 0;
  EXPECT_EQ(names, Inside(after).size()) << "the mark lists each file of the site but itself";
}

INSTANTIATE_TEST_SUITE_P(Cases, ViewSite, ::testing::ValuesIn(SiteCases()),
                         NameFrom<&SiteCase::what>());

}  // namespace
}  // namespace orvcat::testing
