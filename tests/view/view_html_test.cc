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

// Checks each link against two sources beside the page itself: the catalog's offsets as
// orvcat-dump prints them, and the topic that ReferenceTopic cuts from the text.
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
  // 10 menu records, 2 N, 1 C and 3 T records lead to a topic; 3 S and A records are named.
  const std::vector<std::string> links = Links(index);
  EXPECT_EQ(links.size(), 16u);
  EXPECT_EQ(Count(index, "no place in the catalog"), 3u);
  const BinaryRun dump = RunDump(dir, {"--json", "HELP.cat"});
  for (const std::string& link : links) {
    SCOPED_TRACE(link);
    // Must stop the test before the parse below, since stoll throws on a link that has no digits
    // after its six-byte "topic-".
    ASSERT_EQ(link.rfind("topic-", 0), 0u) << "relative links only";
    // stoll stops at the first character that is no digit, so "topic-7.html" gives 7.
    const int64_t offset = std::stoll(link.substr(6));
    EXPECT_NE(dump.out.find("\"offset\": " + std::to_string(offset)), std::string::npos);
    const std::string page = ReadFileBytes(dir.File("site/" + link));
    std::string line;
    // Builds the first line as the page should hold it: the CR goes, because pages end lines with
    // LF alone.
    for (const char ch : FirstLine(ReferenceTopic(text, offset))) {
      if (ch == '\'') {
        line += "&#39;";
      } else if (ch != '\r') {
        line.push_back(ch);  // the example holds no other character that markup escapes
      }
    }
    EXPECT_NE(page.find("<pre>" + line), std::string::npos) << page;
    EXPECT_NE(page.find("href=\"index.html\""), std::string::npos);
  }
}

TEST(ViewHtml, NoNameOrTextOpensMarkup) {
  TempDir dir;
  // The s suffix keeps the bytes after \x00; as a plain C string the text would end at that NUL.
  const std::string hostile =
      "|T|<script>x|\r\n<script>alert(1)</script>\r\n"
      "|M|\"onmouseover=|\r\n\" onmouseover=\"alert(2)\r\n"
      "|M|</pre>|\r\n</pre><img src=x onerror=alert(3)>\r\n"
      "|N|a\x1B[2Jb|\r\nNUL \x00 ESC \x1B[31m & 'q'\r\n"s;
  BuildCatalog(dir, "X.TXT", std::string(hostile.data(), hostile.size()));
  ASSERT_EQ(RunView(dir, {"--html=site", "X.TXT"}).status, 0);
  std::string all = ReadFileBytes(dir.File("site/index.html"));
  const std::vector<std::string> links = Links(all);
  // The set reads each page once, however often the index links to it; a page added twice would
  // upset the exact counts below.
  for (const std::string& link : std::set<std::string>(links.begin(), links.end())) {
    all += ReadFileBytes(dir.File("site/" + link));
  }
  EXPECT_EQ(Count(all, "<script>"), 1u) << "only the index's own search script";
  // The quote belongs to the pattern: the bare word may stay in a page as text, and only an
  // unescaped quote after it would make an attribute.
  EXPECT_EQ(Count(all, "onmouseover=\""), 0u);
  EXPECT_EQ(Count(all, "<img"), 0u);
  EXPECT_EQ(Count(all, "</pre>"), 4u) << "one for each topic page's own text";
  // Searches for a char, because the literal "\0" would act as an empty string and match at once.
  EXPECT_EQ(all.find('\0'), std::string::npos);
  EXPECT_EQ(all.find('\x1B'), std::string::npos);
  EXPECT_NE(all.find("&lt;script&gt;alert(1)&lt;/script&gt;"), std::string::npos);
  EXPECT_NE(all.find("\xE2\x86\x90[31m"), std::string::npos) << "ESC as its screen symbol";
}

struct EncodingCase {
  std::string what;
  // When empty, no --encoding is passed and the default applies.
  std::string option;
  std::string bytes;  // in the text
  std::string shown;  // in the page, UTF-8
};

class ViewHtmlEncoding : public ::testing::TestWithParam<EncodingCase> {};

TEST_P(ViewHtmlEncoding, TextComesOutInUtf8) {
  const EncodingCase& c = GetParam();
  TempDir dir;
  // The brackets show that a bad sequence takes no neighbour with it: the cut "\xE2\x82" becomes
  // one U+FFFD and the "]" after it survives.
  BuildCatalog(dir, "E.TXT", "|T|e|\r\n[" + c.bytes + "]\r\n");
  std::vector<std::string> args = {"--html=site", "E.TXT"};
  if (!c.option.empty()) args.push_back("--encoding=" + c.option);
  ASSERT_EQ(RunView(dir, args).status, 0);
  // The marker line "|T|e|\r\n" is 7 bytes long, so the topic starts at offset 7.
  const std::string page = ReadFileBytes(dir.File("site/topic-7.html"));
  EXPECT_NE(page.find("<pre>[" + c.shown + "]\n</pre>"), std::string::npos) << page;
}

// Both overlong forms carry the bits of 0x3C, so a lax decoder would turn them into "<"; here
// their five bytes come out as three U+FFFD.
INSTANTIATE_TEST_SUITE_P(Encodings, ViewHtmlEncoding,
                         ::testing::ValuesIn(std::vector<EncodingCase>{
                             {"cp437 by default", "", "\xC4\xB3\x01",
                              "\xE2\x94\x80\xE2\x94\x82\xE2\x98\xBA"},
                             {"latin1", "latin1", "\xC4\xE9", "\xC3\x84\xC3\xA9"},
                             {"latin1 C1 control", "latin1", "\x85", "\xEF\xBF\xBD"},
                             {"utf 8", "utf-8", "\xC3\x84\xE2\x82\xAC", "\xC3\x84\xE2\x82\xAC"},
                             {"utf 8 overlong less than", "utf-8", "\xC0\xBC\xE0\x80\xBC",
                              "\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD"},
                             {"utf 8 cut character", "utf-8", "\xE2\x82", "\xEF\xBF\xBD"},
                         }),
                         NameFrom<&EncodingCase::what>());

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
