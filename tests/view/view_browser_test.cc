// The exported help in a real browser: Debian's chromium, headless, loads the pages from
// file://, and the document it builds (scripts run) is read back with --dump-dom.

#include <gtest/gtest.h>
#include <unistd.h>

#include <set>
#include <string>
#include <vector>

#include "support/dump_runs.h"
#include "support/view_runs.h"

namespace orvcat::testing {
namespace {

using namespace std::string_literals;

const char kChromium[] = "/usr/bin/chromium";

// The document chromium builds of the page at path, after its scripts ran.
std::string BrowserDom(const TempDir& dir, const std::string& path) {
  // As root chromium runs only without its sandbox; a profile of its own keeps runs apart.
  const BinaryRun run =
      RunBinary("/usr/bin/timeout", dir.path(), "",
                {"120", kChromium, "--headless", "--no-sandbox", "--disable-gpu", "--no-first-run",
                 "--user-data-dir=" + dir.File("profile"), "--dump-dom", "file://" + path});
  EXPECT_EQ(run.status, 0) << run.err;
  return run.out;
}

std::vector<std::string> Links(const std::string& dom) {
  const std::string opening = "<a href=\"";
  std::vector<std::string> links;
  for (size_t at = dom.find(opening); at != std::string::npos; at = dom.find(opening, at + 1)) {
    const size_t from = at + opening.size();
    links.push_back(dom.substr(from, dom.find('"', from) - from));
  }
  return links;
}

class ViewBrowser : public ::testing::Test {
 protected:
  void SetUp() override {
    if (::access(kChromium, X_OK) != 0) {
      GTEST_SKIP() << "chromium is not installed (make test installs it)";
    }
  }
};

// Every link of the menu and the index leads to a page that shows the topic's first line;
// the index's own script ran, so the search box is there.
TEST_F(ViewBrowser, FollowsEveryLinkToItsTopic) {
  TempDir dir;
  const std::string text = ReadFileBytes(std::string(ORVCAT_SOURCE_DIR) + "/examples/HELP.TXT");
  BuildCatalog(dir, "HELP.TXT", text);
  ASSERT_EQ(RunView(dir, {"--html=site", "HELP.TXT"}).status, 0);
  const std::string index = BrowserDom(dir, dir.File("site/index.html"));
  EXPECT_NE(index.find("<input id=\"search\" type=\"search\" autocomplete=\"off\">"),
            std::string::npos)
      << "the search script did not run:\n"
      << index;
  const std::vector<std::string> links = Links(index);
  ASSERT_EQ(links.size(), 16u) << index;
  for (const std::string& link : std::set<std::string>(links.begin(), links.end())) {
    SCOPED_TRACE(link);
    const int64_t offset = std::stoll(link.substr(link.find('-') + 1));
    std::string line = FirstLine(ReferenceTopic(text, offset));
    line = line.substr(0, line.find('\r'));
    const std::string page = BrowserDom(dir, dir.File("site/" + link));
    EXPECT_NE(page.find("<pre>" + line), std::string::npos) << page;
    EXPECT_NE(page.find("<a href=\"index.html\">"), std::string::npos);
  }
}

// Names and texts that would be markup or script show as text: no element, attribute or
// script of theirs is in the document the browser built.
TEST_F(ViewBrowser, InjectedMarkupRunsNoScript) {
  TempDir dir;
  BuildCatalog(
      dir, "X.TXT",
      "|T|<script>x|\r\n<script>document.body.setAttribute('data-a',1)</script>\r\n"
      "|M|\"onmouseover=|\r\n\" onmouseover=\"x\" data-b=\"1\r\n"
      "|M|</pre>|\r\n</pre><img src=x onerror=\"document.body.setAttribute('data-c',1)\">\r\n"
      "|N|a\x1B[2Jb|\r\nNUL \x00 ESC \x1B[31m\r\n"s);
  ASSERT_EQ(RunView(dir, {"--html=site", "X.TXT"}).status, 0);
  std::string all = BrowserDom(dir, dir.File("site/index.html"));
  const std::vector<std::string> links = Links(all);
  ASSERT_EQ(links.size(), 5u) << all;
  for (const std::string& link : std::set<std::string>(links.begin(), links.end())) {
    const std::string page = BrowserDom(dir, dir.File("site/" + link));
    EXPECT_NE(page.find("<pre>"), std::string::npos) << page;
    all += page;
  }
  // In the serialised document every '<' of a text is "&lt;": a '<' begins a real tag, and no
  // tag may carry what the text planted.
  for (size_t at = all.find('<'); at != std::string::npos; at = all.find('<', at + 1)) {
    const std::string tag = all.substr(at, all.find('>', at) - at);
    for (const char* planted : {"data-a", "data-b", "data-c", "onmouseover", "onerror", "<img"}) {
      EXPECT_EQ(tag.find(planted), std::string::npos) << tag;
    }
  }
  EXPECT_NE(all.find("&lt;script&gt;document.body"), std::string::npos);
  EXPECT_NE(all.find("&lt;/pre&gt;&lt;img"), std::string::npos);
}

}  // namespace
}  // namespace orvcat::testing
