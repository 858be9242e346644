// The exported help in a real browser: Debian's chromium, headless, loads the pages from
// file://, and the document it builds (scripts run) is read back with --dump-dom.

#include <gtest/gtest.h>
#include <unistd.h>

#include <map>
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
                 "--user-data-dir=" + dir.File("profile"), "--allow-file-access-from-files",
                 "--virtual-time-budget=5000", "--dump-dom", "file://" + path});
  EXPECT_EQ(run.status, 0) << run.err;
  return run.out;
}

size_t Count(const std::string& in, const std::string& what) {
  size_t n = 0;
  for (size_t at = in.find(what); at != std::string::npos; at = in.find(what, at + 1)) ++n;
  return n;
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

// A small help with two groups, an index entry and a C record; a line far wider than a phone,
// a box, and a word (zebra) that stands only in one topic's body.
const char kBookText[] =
    "|T|Screen layout|\r\n"
    "replace replace replace replace replace replace replace replace replace replace replace "
    "replace replace replace replace replace replace replace replace replace repcolour.\r\n"
    "\xC9\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD"
    "\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD"
    "\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xBB\r\n"
    "\xC8\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD"
    "\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD"
    "\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xBC\r\n"
    "|M|Colours|\r\nRed and blue.\r\n"
    "|T|Printing|\r\nPrint it.\r\n"
    "|M|Paper|\r\nA4 only, the word zebra here.\r\n"
    "|M|Margins|\r\nHalf an inch.\r\n"
    "|N|Index|\r\nAn index entry.\r\n"
    "|C|Contents|\r\nAll chapters.\r\n";

std::string PageOf(const std::string& marker) {
  const std::string text = kBookText;
  return "topic-" + std::to_string(text.find(marker) + marker.size() + 2) + ".html";
}

// What a page shows in a frame 390 pixels wide, as the probe page measured it.
struct FramePage {
  int scrollWidth = 0;
  int widePres = 0;  // pre elements that scroll sideways
  int boxes = 0;
  std::string next, previous, up;
  std::string hits;  // the search's links, blank apart
};

// Loads every page at once, each in a frame 390 pixels wide, in one browser run: the probe's
// script writes what each frame holds into the document, one line a frame.
std::map<std::string, FramePage> Probe(const TempDir& dir, const std::vector<std::string>& srcs) {
  std::string probe = "<!DOCTYPE html><html><body>\n";
  for (const std::string& src : srcs) {
    probe += "<iframe style=\"width:390px;height:400px;border:0\" src=\"" + src + "\"></iframe>\n";
  }
  probe +=
      "<pre id=\"out\"></pre><script>window.addEventListener('load',function(){var rows=[];"
      "document.querySelectorAll('iframe').forEach(function(f){var d=f.contentDocument;"
      "var wide=[].filter.call(d.querySelectorAll('pre'),function(p){"
      "return p.scrollWidth>p.clientWidth;}).length;"
      "var rel=function(r){var a=d.querySelector('a[rel='+r+']');"
      "return a?a.getAttribute('href'):'';};"
      "var hits=[].map.call(d.querySelectorAll('#hits a'),function(a){"
      "return a.getAttribute('href');}).join(' ');"
      "rows.push(['row',f.getAttribute('src'),d.documentElement.scrollWidth,wide,"
      "d.querySelectorAll('.box').length,rel('next'),rel('prev'),rel('up'),hits].join('|'));});"
      "document.getElementById('out').textContent=rows.join('\\n');});</script></body></html>\n";
  WriteFileBytes(dir.File("site/probe.html"), probe);
  const std::string dom = BrowserDom(dir, dir.File("site/probe.html"));
  std::map<std::string, FramePage> pages;
  for (size_t at = dom.find("row|"); at != std::string::npos; at = dom.find("row|", at + 1)) {
    std::vector<std::string> fields;
    const std::string line = dom.substr(at, dom.find_first_of("\n<", at) - at);
    for (size_t from = 0;;) {
      const size_t bar = line.find('|', from);
      fields.push_back(line.substr(from, bar - from));
      if (bar == std::string::npos) break;
      from = bar + 1;
    }
    if (fields.size() != 9) {
      ADD_FAILURE() << line;
      continue;
    }
    pages[fields[1]] = {std::stoi(fields[2]),
                        std::stoi(fields[3]),
                        std::stoi(fields[4]),
                        fields[5],
                        fields[6],
                        fields[7],
                        fields[8]};
  }
  EXPECT_EQ(pages.size(), srcs.size()) << dom;
  return pages;
}

// At a phone's width no page scrolls sideways and no text does; next and previous walk the
// main menu's topics in reading order, each once; up leads to a page that is there; and the
// search, from file://, finds a word that stands only in one topic's body.
TEST_F(ViewBrowser, PagesFitAPhoneAndLeadOn) {
  TempDir dir;
  BuildCatalog(dir, "BOOK.TXT", kBookText);
  ASSERT_EQ(RunView(dir, {"--html=site", "BOOK.TXT"}).status, 0);
  const std::vector<std::string> menu = {PageOf("|T|Screen layout|"), PageOf("|M|Colours|"),
                                         PageOf("|T|Printing|"), PageOf("|M|Margins|"),
                                         PageOf("|M|Paper|")};
  std::vector<std::string> srcs = menu;
  for (const char* other : {"|N|Index|", "|C|Contents|"}) srcs.push_back(PageOf(other));
  srcs.push_back("index.html");
  srcs.push_back("index.html?q=zebra");
  srcs.push_back("index.html?q=PRINT+it");
  const std::map<std::string, FramePage> pages = Probe(dir, srcs);
  for (const auto& [src, page] : pages) {
    SCOPED_TRACE(src);
    EXPECT_LE(page.scrollWidth, 390);
    EXPECT_EQ(page.widePres, 0);
    if (!page.up.empty()) {
      const std::string target = page.up.substr(0, page.up.find('#'));
      EXPECT_EQ(::access(dir.File("site/" + target).c_str(), R_OK), 0) << page.up;
    }
  }
  ASSERT_TRUE(pages.count(menu[0]));
  EXPECT_EQ(pages.at(menu[0]).boxes, 1);
  std::vector<std::string> forth = {menu[0]};
  while (forth.size() <= menu.size() && pages.count(forth.back()) &&
         !pages.at(forth.back()).next.empty()) {
    forth.push_back(pages.at(forth.back()).next);
  }
  EXPECT_EQ(forth, menu);
  std::vector<std::string> back = {menu.back()};
  while (back.size() <= menu.size() && pages.count(back.back()) &&
         !pages.at(back.back()).previous.empty()) {
    back.push_back(pages.at(back.back()).previous);
  }
  EXPECT_EQ(back, std::vector<std::string>(menu.rbegin(), menu.rend()));
  EXPECT_EQ(pages.at("index.html").hits, "");
  EXPECT_EQ(pages.at("index.html?q=zebra").hits, PageOf("|M|Paper|"));
  EXPECT_EQ(pages.at("index.html?q=PRINT+it").hits, PageOf("|T|Printing|"))
      << "every word must match, each as a beginning, in either case";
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
  // The search lists the pages by their titles, which hold what the names planted.
  std::string all = BrowserDom(dir, dir.File("site/index.html") + "?q=script");
  const std::vector<std::string> links = Links(all);
  ASSERT_EQ(links.size(), 6u) << "5 pages and the search's one hit:\n" << all;
  EXPECT_NE(all.find("1 page holds script"), std::string::npos) << all;
  // Every page in one run: each in a frame, its body then taken into the probe's document.
  std::string probe = "<!DOCTYPE html><html><body>\n";
  const std::set<std::string> unique(links.begin(), links.end());
  ASSERT_EQ(unique.size(), 4u) << "the T record's two links lead to one page";
  for (const std::string& link : unique) {
    probe += "<iframe src=\"" + link + "\"></iframe>\n";
  }
  probe +=
      "<script>window.addEventListener('load',function(){"
      "document.querySelectorAll('iframe').forEach(function(f){"
      "document.body.appendChild(document.importNode(f.contentDocument.body,true));});});"
      "</script></body></html>\n";
  WriteFileBytes(dir.File("site/probe.html"), probe);
  const std::string pages = BrowserDom(dir, dir.File("site/probe.html"));
  EXPECT_EQ(Count(pages, "<pre>"), unique.size()) << pages;
  all += pages;
  // In the serialised document every '<' of a text is "&lt;" and every '"' of an attribute's
  // value "&quot;": a '<' begins a real tag, and none of its attributes is one the text
  // planted (a name may stand inside a link's title, as text).
  for (size_t at = all.find('<'); at != std::string::npos; at = all.find('<', at + 1)) {
    const std::string tag = all.substr(at, all.find('>', at) - at);
    EXPECT_NE(tag.rfind("<img", 0), 0u) << tag;
    for (const char* planted : {"data-a", "data-b", "data-c", "onmouseover", "onerror"}) {
      EXPECT_EQ(tag.find(std::string(" ") + planted + "="), std::string::npos) << tag;
      EXPECT_EQ(tag.find(std::string("\"") + planted), std::string::npos) << tag;
    }
  }
  EXPECT_NE(all.find("&lt;script&gt;document.body"), std::string::npos);
  EXPECT_NE(all.find("&lt;/pre&gt;&lt;img"), std::string::npos);
}

}  // namespace
}  // namespace orvcat::testing
