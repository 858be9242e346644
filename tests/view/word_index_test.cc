// The site's word index: which runs of a page's escaped text are words, on which pages each
// stands, and its script's escaping, which must keep a title from ending the script.

#include "view/word_index.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/case_name.h"

namespace orvcat::view {
namespace {

// The "words" part of the script of one page fed pieces.
std::string WordsOf(const std::vector<std::string>& pieces) {
  // Each piece goes in through its own Feed call, so a word, a letter or an entity split between
  // two pieces has to be joined by state the index keeps from call to call.
  WordIndex index;
  index.BeginPage("topic-1.html", "T");
  for (const std::string& piece : pieces) index.Feed(piece.data(), piece.size());
  index.EndPage();
  const std::string script = index.Script();
  // The 9 is the length of "words":{ with its quotes, so the cut starts just past the opening
  // brace.
  const size_t from = script.find("\"words\":{") + 9;
  // The first of the two braces closes the word map, the second the object passed to the call;
  // both stay out of the result.
  std::string words = script.substr(from, script.rfind("}});") - from);
  // Line breaks are dropped so that the expected strings need not say where the script breaks its
  // lines.
  std::erase(words, '\n');
  return words;
}

struct WordCase {
  std::string what;
  std::vector<std::string> pieces;  // escaped UTF-8, as a page's text is composed
  std::string words;
};

class WordIndexWords : public ::testing::TestWithParam<WordCase> {};

TEST_P(WordIndexWords, AreRunsOfLetters) {
  EXPECT_EQ(WordsOf(GetParam().pieces), GetParam().words);
}

// With one page, each word kept maps to [0], and the words come out sorted. Lone letters such as
// the x after "A4," are left out, while "a4" with its two bytes stays; at the other end 32 bytes
// still make a word and 33 do not.
INSTANTIATE_TEST_SUITE_P(
    Pieces, WordIndexWords,
    ::testing::ValuesIn(std::vector<WordCase>{
        {"punctuation ends a word",
         {"the colour. A4, x\n"},
         "\"a4\":[0],\"colour\":[0],\"the\":[0]"},
        {"either case is one word", {"Berth BERTH berth"}, "\"berth\":[0]"},
        {"a word cut between reads", {"repla", "ce"}, "\"replace\":[0]"},
        {"a letter cut between reads", {"caf\xC3", "\xA9 ok"}, "\"caf\xC3\xA9\":[0],\"ok\":[0]"},
        {"box drawing is none",
         {"\xE2\x95\x94\xE2\x95\x90\xE2\x95\x97 \xE2\x95\x91in\xE2\x95\x91"},
         "\"in\":[0]"},
        {"entities end words and are none",
         {"a&lt;b&amp;amp &#39;quoted&#39;"},
         "\"amp\":[0],\"quoted\":[0]"},
        {"an entity cut between reads", {"x&q", "uot;yz"}, "\"yz\":[0]"},
        {"symbols are no letters",
         {"\xE2\x98\xBA"
          "ab\xEF\xBF\xBD"
          "cd"},
         "\"ab\":[0],\"cd\":[0]"},
        {"33 bytes is no word",
         {std::string(33, 'a') + " " + std::string(32, 'b')},
         "\"" + std::string(32, 'b') + "\":[0]"},
    }),
    orvcat::testing::NameFrom<&WordCase::what>());

TEST(WordIndex, NamesEachPageAWordStandsOnOnce) {
  WordIndex index;
  const std::string pages[] = {"tide tide berth", "nothing", "Tide"};
  for (int i = 0; i < 3; ++i) {
    index.BeginPage("topic-" + std::to_string(i) + ".html", "Page " + std::to_string(i));
    index.Feed(pages[i].data(), pages[i].size());
    index.EndPage();
  }
  const std::string script = index.Script();
  // Searching backwards from position 0 can match only at the start, so this checks a prefix.
  EXPECT_EQ(
      script.rfind("orvcatWords({\"pages\":[\"topic-0.html\",\"topic-1.html\",\"topic-2.html\"],\n"
                   "\"titles\":[\"Page 0\",\"Page 1\",\"Page 2\"],\n",
                   0),
      0u)
      << script;
  // The repeat on page 0 adds no second 0, and "Tide" on page 2 joins the lower-case entry.
  EXPECT_NE(script.find("\"tide\":[0,2]"), std::string::npos) << script;
  EXPECT_NE(script.find("\"nothing\":[1]"), std::string::npos);
}

TEST(WordIndex, KeepsAtMostItsWordsAndSaysSo) {
  WordIndex index;
  index.BeginPage("topic-0.html", "T");
  std::string words;
  // The <= makes one distinct word more than the index keeps, from w0 up to w followed by
  // kWordsMax.
  for (size_t i = 0; i <= WordIndex::kWordsMax; ++i) words += "w" + std::to_string(i) + " ";
  index.Feed(words.data(), words.size());
  index.EndPage();
  EXPECT_EQ(index.words(), WordIndex::kWordsMax);
  EXPECT_TRUE(index.full());
}

TEST(WordIndex, JsonStringsCannotEndTheScript) {
  // Escaping the < alone breaks up the closing tag. U+2028 and U+2029 are escaped because older
  // JavaScript ends a line at them even within a string, while the é passes through as it is.
  EXPECT_EQ(JsonString("a\"b\\c</script>\x01\n\xE2\x80\xA8\xE2\x80\xA9\xC3\xA9"),
            "\"a\\\"b\\\\c\\u003c/script>\\u0001\\u000a\\u2028\\u2029\xC3\xA9\"");
}

}  // namespace
}  // namespace orvcat::view
