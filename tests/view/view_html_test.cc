// orvcat-view --html: the pages of a help text, with every link leading to its topic, every
// byte of a text or a name escaped, and the text's characters in UTF-8.

#include <gtest/gtest.h>

#include <set>
#include <string>

#include "support/case_name.h"
#include "support/dump_runs.h"
#include "support/view_runs.h"

namespace orvcat::testing {
namespace {

using namespace std::string_literals;

// Each search starts one byte past the last match's start, so overlapping matches count too: "aa"
// occurs twice in "aaa".
size_t Count(const std::string& in, const std::string& what) {
  size_t n = 0;
  for (size_t at = in.find(what); at != std::string::npos; at = in.find(what, at + 1)) ++n;
  return n;
}

// The hrefs of a page, in order.
std::vector<std::string> Links(const std::string& page) {
  const std::string opening = "href=\"";
  std::vector<std::string> links;
  for (size_t at = page.find(opening); at != std::string::npos; at = page.find(opening, at + 1)) {
    const size_t from = at + opening.size();
    // With no closing quote, find gives npos and substr stops at the end of the page instead of
    // failing.
    links.push_back(page.substr(from, page.find('"', from) - from));
  }
  return links;
}

TEST(ViewHtml, EveryLinkOfTheIndexLeadsToItsTopic) {
  TempDir dir;
  const std::string text = ReadFileBytes(std::string(ORVCAT_SOURCE_DIR) + "/examples/HELP.TXT");
  BuildCatalog(dir, "HELP.TXT", text);
  const BinaryRun run = RunView(dir, {"--html=site", "HELP.TXT"});
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.err, "");
  const std::string index = ReadFileBytes(dir.File("site/index.html"));
  EXPECT_NE(index.find("<html lang=\"en\">"), std::string::npos);
  EXPECT_NE(index.find("@media print"), std::string::npos);
  // 10 menu records, 2 N, 1 C and 3 T records lead to a topic, by their written names; the 3
  // S and A records are named for the author only.
  const std::vector<std::string> links = Links(index);
  EXPECT_EQ(links.size(), 16u);
  EXPECT_NE(index.find(">First steps</a>"), std::string::npos);
  const size_t details = index.find("<details class=\"author\">");
  ASSERT_NE(details, std::string::npos);
  EXPECT_NE(index.find("S SEE ALSO, A ABOUT, S KEYS: S and A records keep no offset", details),
            std::string::npos);
  EXPECT_EQ(index.substr(0, details).find("SEE ALSO"), std::string::npos);
  const BinaryRun dump = RunDump(dir, {"--json", "HELP.cat"});
  for (const std::string& link : links) {
    SCOPED_TRACE(link);
    ASSERT_EQ(link.rfind("topic-", 0), 0u) << "relative links only";
    const int64_t offset = std::stoll(link.substr(6));
    EXPECT_NE(dump.out.find("\"offset\": " + std::to_string(offset)), std::string::npos);
    const std::string page = ReadFileBytes(dir.File("site/" + link));
    std::string line;
    for (const char ch : FirstLine(ReferenceTopic(text, offset))) {
      if (ch == '\'') {
        line += "&#39;";
      } else if (ch != '\r') {
        line.push_back(ch);  // the example holds no other character that markup escapes
      }
    }
    EXPECT_NE(page.find("<pre>" + line), std::string::npos) << page;
    EXPECT_NE(page.find("href=\"index.html#menu\" rel=\"contents\""), std::string::npos);
  }
}

// A small help with two groups, an index entry, a C and an S record, a marker line without its
// closing bar and one cut by the 80-character read.
const char kBookText[] =
    "|T|Screen layout|\r\n"
    "replace replace replace replace replace replace replace replace replace replace repcolour.\r\n"
    "\xC9\xCD\xCD\xBB\r\n"
    "\xBA OK \xBA\r\n"
    "\xC8\xCD\xCD\xBC\r\n"
    "After the box.\r\n"
    "|M|Colours|\r\n"
    "Red and blue.\r\n"
    "|T|Safety\r\n"
    "Wear gloves.\r\n"
    "|M|Paper|\r\n"
    "A4 only, the word zebra here.\r\n"
    "|M|Long name of a topic that goes on past the read of eighty characters, and on beyond\r\n"
    "Long.\r\n"
    "|N|Index|\r\n"
    "An index entry.\r\n"
    "|C|Contents|\r\n"
    "All chapters.\r\n"
    "|S|See also|\r\n"
    "Elsewhere.\r\n";

// The page of the topic whose marker line begins with marker: after its CR LF, or after the
// 80 characters of its first read.
std::string PageAfter(const std::string& marker) {
  const std::string text = kBookText;
  const size_t at = text.find(marker);
  const size_t line_end = text.find("\r\n", at) + 2;
  return "topic-" + std::to_string(std::min(line_end, at + 80)) + ".html";
}

// The href of the page's "<a ... rel=REL>" link, checked against its <link rel=REL> and its
// access key; empty when the page has none.
std::string RelLink(const std::string& page, const std::string& rel, char key) {
  const std::string tail = "\" accesskey=\"" + std::string(1, key) + "\" rel=\"" + rel + "\">";
  const size_t end = page.find(tail);
  const size_t head = page.find("<link rel=\"" + rel + "\" href=\"");
  if (end == std::string::npos) {
    EXPECT_EQ(head, std::string::npos) << rel;
    return "";
  }
  const size_t from = page.rfind("href=\"", end) + 6;
  const std::string href = page.substr(from, end - from);
  EXPECT_NE(page.find("<link rel=\"" + rel + "\" href=\"" + href + "\""), std::string::npos) << rel;
  return href;
}

struct PageCase {
  std::string what;
  std::string marker;  // the marker line of the page's topic
  std::string title;   // as the marker line writes it
  std::string stored;  // the catalog's name, for the author only
  std::string next, previous, up;
};

class ViewHtmlPages : public ::testing::TestWithParam<PageCase> {};

TEST_P(ViewHtmlPages, LeadOnAsAManualDoes) {
  const PageCase& c = GetParam();
  TempDir dir;
  BuildCatalog(dir, "BOOK.TXT", kBookText);
  ASSERT_EQ(RunView(dir, {"--html=site", "BOOK.TXT"}).status, 0);
  const std::string page = ReadFileBytes(dir.File("site/" + PageAfter(c.marker)));
  EXPECT_NE(page.find("<title>" + c.title + "</title>"), std::string::npos) << page;
  EXPECT_NE(page.find("<h1>" + c.title + "</h1>"), std::string::npos);
  EXPECT_EQ(RelLink(page, "next", 'n'), c.next);
  EXPECT_EQ(RelLink(page, "prev", 'p'), c.previous);
  EXPECT_EQ(RelLink(page, "up", 'u'), c.up);
  // The catalog's name and the offset stand only in the author's details, at the page's end.
  const size_t details = page.find("<details class=\"author\">");
  ASSERT_NE(details, std::string::npos);
  EXPECT_NE(page.find(c.stored, details), std::string::npos);
  EXPECT_EQ(page.substr(0, details).find(c.stored), std::string::npos);
  EXPECT_EQ(page.substr(0, details).find("offset"), std::string::npos);
}

INSTANTIATE_TEST_SUITE_P(
    Book, ViewHtmlPages,
    ::testing::ValuesIn(std::vector<PageCase>{
        {"first of the menu", "|T|Screen layout|", "Screen layout",
         "T SCREEN LAYOU in the main menu and the T list", PageAfter("|M|Colours|"), "",
         "index.html#menu"},
        {"item of a group", "|M|Colours|", "Colours", "M COLOURS in the main menu",
         PageAfter("|T|Safety"), PageAfter("|T|Screen layout|"), PageAfter("|T|Screen layout|")},
        {"head without closing bar", "|T|Safety", "Safety", "T SAFETY", PageAfter("|M|Long"),
         PageAfter("|M|Colours|"), "index.html#menu"},
        // The group's M records read in the order of their names.
        {"name cut by the read", "|M|Long",
         "Long name of a topic that goes on past the read of eighty characters, and on ",
         "M LONG NAME OF", PageAfter("|M|Paper|"), PageAfter("|T|Safety"), PageAfter("|T|Safety")},
        {"last of the menu", "|M|Paper|", "Paper", "M PAPER in the main menu", "",
         PageAfter("|M|Long"), PageAfter("|T|Safety")},
        {"index entry", "|N|Index|", "Index", "N INDEX in the index", "", "", "index.html#index"},
        {"C record, its S passed over", "|C|Contents|", "Contents", "C CONTENTS in the C/S/A list",
         "", "", "index.html#csa"},
    }),
    NameFrom<&PageCase::what>());

// A long line wraps at the screen's width, a run of box lines stays whole in its own block,
// and the group's other topics are listed with the page's own entry unlinked.
TEST(ViewHtml, BoxesKeepTheirLinesAndGroupsAreListed) {
  TempDir dir;
  BuildCatalog(dir, "BOOK.TXT", kBookText);
  ASSERT_EQ(RunView(dir, {"--html=site", "BOOK.TXT"}).status, 0);
  const std::string page = ReadFileBytes(dir.File("site/" + PageAfter("|T|Screen layout|")));
  EXPECT_NE(page.find("white-space:pre-wrap"), std::string::npos);
  EXPECT_NE(page.find("repcolour.\n<span class=\"box\" style=\"--w:6\">"
                      "\xE2\x95\x94\xE2\x95\x90\xE2\x95\x90\xE2\x95\x97\n"
                      "\xE2\x95\x91 OK \xE2\x95\x91\n"
                      "\xE2\x95\x9A\xE2\x95\x90\xE2\x95\x90\xE2\x95\x9D\n</span>After the box.\n"),
            std::string::npos)
      << page;
  EXPECT_NE(page.find("<h2>Also in Screen layout</h2><ul>\n<li>Screen layout</li>\n<li><a href=\"" +
                      PageAfter("|M|Colours|") + "\">Colours</a></li>\n</ul>"),
            std::string::npos)
      << page;
}

// Every page is in words.js with its title, and a word stands under each page that holds it,
// the titles' words too; the index page loads it and keeps its search form for script only.
TEST(ViewHtml, WordsOfEveryPageAreIndexed) {
  TempDir dir;
  BuildCatalog(dir, "BOOK.TXT", kBookText);
  ASSERT_EQ(RunView(dir, {"--html=site", "BOOK.TXT"}).status, 0);
  const std::string words = ReadFileBytes(dir.File("site/words.js"));
  ASSERT_EQ(words.rfind("orvcatWords({\"pages\":[\"", 0), 0u) << words;
  const std::string pages = words.substr(0, words.find(']'));
  const auto page_number = [&](const std::string& page) {
    const size_t at = pages.find("\"" + page + "\"");
    EXPECT_NE(at, std::string::npos) << page;
    return std::to_string(Count(pages.substr(0, at), ","));
  };
  EXPECT_NE(words.find("\"zebra\":[" + page_number(PageAfter("|M|Paper|")) + "]"),
            std::string::npos)
      << words;
  EXPECT_NE(words.find("\"safety\":[" + page_number(PageAfter("|T|Safety")) + "]"),
            std::string::npos);
  // A word inside a box is a word; the box's drawing is none.
  EXPECT_NE(words.find("\"ok\":[" + page_number(PageAfter("|T|Screen layout|")) + "]"),
            std::string::npos);
  EXPECT_EQ(words.find("\xE2\x95"), std::string::npos);
  const std::string index = ReadFileBytes(dir.File("site/index.html"));
  EXPECT_NE(index.find("<form id=\"search\" action=\"index.html\" role=\"search\" hidden>"),
            std::string::npos);
  EXPECT_NE(index.find("<script src=\"words.js\"></script>"), std::string::npos);
}

TEST(ViewHtml, NoNameOrTextOpensMarkup) {
  TempDir dir;
  const std::string hostile =
      "|T|<script>x|\r\n<script>alert(1)</script>\r\n"
      "|M|\"onmouseover=|\r\n\" onmouseover=\"alert(2)\r\n"
      "|M|</pre>|\r\n</pre><img src=x onerror=alert(3)>\r\n"
      "|N|a\x1B[2Jb|\r\nNUL \x00 ESC \x1B[31m & 'q'\r\n"s;
  BuildCatalog(dir, "X.TXT", std::string(hostile.data(), hostile.size()));
  ASSERT_EQ(RunView(dir, {"--html=site", "X.TXT"}).status, 0);
  std::string all = ReadFileBytes(dir.File("site/index.html"));
  const std::vector<std::string> links = Links(all);
  for (const std::string& link : std::set<std::string>(links.begin(), links.end())) {
    all += ReadFileBytes(dir.File("site/" + link));
  }
  // The search's titles are the pages' escaped ones, loaded as a script: no '<' may end it.
  const std::string words = ReadFileBytes(dir.File("site/words.js"));
  EXPECT_EQ(words.find('<'), std::string::npos) << words;
  EXPECT_NE(words.find("\"&lt;script&gt;x\""), std::string::npos) << words;
  EXPECT_EQ(Count(all, "<script>"), 1u) << "only the index's own search script";
  // Escaped, the planted quote cannot end an attribute, in a title as in a text.
  EXPECT_EQ(Count(all, "\"onmouseover"), 0u);
  EXPECT_EQ(Count(all, "onmouseover=\"alert"), 0u);
  EXPECT_EQ(Count(all, "<img"), 0u);
  EXPECT_EQ(Count(all, "</pre>"), 4u) << "one for each topic page's own text";
  EXPECT_EQ(all.find('\0'), std::string::npos);
  EXPECT_EQ(all.find('\x1B'), std::string::npos);
  EXPECT_NE(all.find("&lt;script&gt;alert(1)&lt;/script&gt;"), std::string::npos);
  EXPECT_NE(all.find("\xE2\x86\x90[31m"), std::string::npos) << "ESC as its screen symbol";
}

struct EncodingCase {
  std::string what;
  std::string option;
  std::string bytes;  // in the text
  std::string shown;  // in the page, UTF-8
  std::string block;  // the block the line stands in, when not the text's own
};

class ViewHtmlEncoding : public ::testing::TestWithParam<EncodingCase> {};

TEST_P(ViewHtmlEncoding, TextComesOutInUtf8) {
  const EncodingCase& c = GetParam();
  TempDir dir;
  BuildCatalog(dir, "E.TXT", "|T|e|\r\n[" + c.bytes + "]\r\n");
  std::vector<std::string> args = {"--html=site", "E.TXT"};
  if (!c.option.empty()) args.push_back("--encoding=" + c.option);
  ASSERT_EQ(RunView(dir, args).status, 0);
  const std::string page = ReadFileBytes(dir.File("site/topic-7.html"));
  const std::string line = "[" + c.shown + "]\n";
  const std::string in_block = c.block.empty() ? line : c.block + line + "</span>";
  EXPECT_NE(page.find("<pre>" + in_block + "</pre>"), std::string::npos) << page;
}

INSTANTIATE_TEST_SUITE_P(Encodings, ViewHtmlEncoding,
                         ::testing::ValuesIn(std::vector<EncodingCase>{
                             {"cp437 by default", "", "\x01\x02", "\xE2\x98\xBA\xE2\x98\xBB", ""},
                             {"cp437 box drawing", "", "\xC4\xB3", "\xE2\x94\x80\xE2\x94\x82",
                              "<span class=\"box\" style=\"--w:4\">"},
                             {"latin1", "latin1", "\xC4\xE9", "\xC3\x84\xC3\xA9", ""},
                             {"latin1 C1 control", "latin1", "\x85", "\xEF\xBF\xBD", ""},
                             {"utf 8", "utf-8", "\xC3\x84\xE2\x82\xAC", "\xC3\x84\xE2\x82\xAC", ""},
                             {"utf 8 overlong less than", "utf-8", "\xC0\xBC\xE0\x80\xBC",
                              "\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD", ""},
                             {"utf 8 cut character", "utf-8", "\xE2\x82", "\xEF\xBF\xBD", ""},
                         }),
                         NameFrom<&EncodingCase::what>());

// Past its limit of distinct words the search keeps those it has, and the index says so.
TEST(ViewHtml, SaysHowFarTheSearchKnowsTheWords) {
  TempDir dir;
  std::string text = "|T|Many|\r\n";
  for (int i = 0; i <= 100000; ++i) text += "w" + std::to_string(i) + (i % 10 == 9 ? "\r\n" : " ");
  BuildCatalog(dir, "W.TXT", text);
  ASSERT_EQ(RunView(dir, {"--html=site", "W.TXT"}).status, 0);
  EXPECT_NE(ReadFileBytes(dir.File("site/index.html"))
                .find("<p>The search knows the first 100,000 words.</p>"),
            std::string::npos);
  const std::string words = ReadFileBytes(dir.File("site/words.js"));
  EXPECT_NE(words.find("\"many\":[0]"), std::string::npos) << "the title's word came first";
  EXPECT_NE(words.find("\"w99998\":[0]"), std::string::npos);
  EXPECT_EQ(words.find("\"w99999\""), std::string::npos) << "the 100,001st distinct word";
}

// A stale catalog is exported as it leads, with the warning and status 1.
TEST(ViewHtml, StaleCatalogWarnsWithStatus1) {
  TempDir dir;
  BuildCatalog(dir, "S.TXT", "|T|a|\r\nfirst\r\n|M|b|\r\nsecond\r\n");
  // The new line is 7 bytes long, so offset 7, where "first" began, now falls on the marker line
  // "|T|a|".
  WriteFileBytes(dir.File("S.TXT"), "moved\r\n|T|a|\r\nfirst\r\n|M|b|\r\nsecond\r\n");
  const BinaryRun run = RunView(dir, {"--html=site", "S.TXT"});
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.err,
            "orvcat-view: 3 records lead elsewhere: build the catalog again with orvcat\n");
  // The page keeps the name topic-7.html because names follow the catalog's offsets, not the
  // edited text.
  EXPECT_NE(ReadFileBytes(dir.File("site/topic-7.html")).find("leads elsewhere"),
            std::string::npos);
}

}  // namespace
}  // namespace orvcat::testing
