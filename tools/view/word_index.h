// The words of the exported pages, and on which pages each stands: the site's whole-text search.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace orvcat::view {

// Gathers words from the escaped UTF-8 of pages, a piece at a time: a word is a run of ASCII
// letters and digits and non-ASCII letters of 2 to kWordBytesMax bytes, ASCII letters
// lower-cased; an entity (&lt;) and box drawing end a word and are none. A word may be cut
// between two pieces. At most kWordsMax distinct words are kept; later new ones are dropped.
class WordIndex {
 public:
  static constexpr size_t kWordsMax = 100000;
  static constexpr size_t kWordBytesMax = 32;

  // Starts the next page, named name (its file), titled title (escaped HTML text).
  void BeginPage(const std::string& name, const std::string& title);
  // Takes the words of html[0..n), escaped UTF-8, for the page begun last.
  void Feed(const char* html, size_t n);
  // Ends the page begun last: a word still open is taken.
  void EndPage();
  // What follows tells of the pages ended.
  // True when a new word was dropped because kWordsMax were known.
  bool full() const { return full_; }
  size_t words() const { return words_.size(); }

  // The index as a script for the pages' search:
  // orvcatWords({"pages":[...],"titles":[...],"words":{"berth":[0,3],...}});
  std::string Script() const;

 private:
  void Take();
  // Files the words taken since the last call, whose slots were asked of memory as each was
  // taken, so that their misses overlap.
  void Resolve();

  std::vector<std::string> pages_;
  std::vector<std::string> titles_;
  // Every word of a text is looked up, so the words are found through a table of their own:
  // open addressing over kSlots slots of one cache line's half each, holding the word's hash,
  // its page last seen and its first kKeyBytes bytes, so that a word seen before costs one
  // look at memory; its bytes stand in text_, its pages (ascending) in words_.
  static constexpr size_t kSlots = 1 << 18;  // at most kWordsMax of them taken: short probes
  static constexpr size_t kKeyBytes = 19;
  struct Slot {
    uint32_t hash;
    int32_t word;  // -1: free
    int32_t lastPage;
    uint8_t length;
    char key[kKeyBytes];
  };
  struct Word {
    uint32_t at;  // its bytes in text_
    uint8_t length;
    std::vector<int> pages;
  };
  std::vector<Slot> slots_;
  std::string text_;
  std::vector<Word> words_;
  static constexpr int kBatch = 16;
  struct Pending {
    uint32_t hash;
    uint8_t length;
    char bytes[kWordBytesMax];
  };
  Pending pending_[kBatch] = {};
  int pendingCount_ = 0;
  std::string word_;            // the word being read
  bool tooLong_ = false;        // word_ went past kWordBytesMax: it is no word
  bool inEntity_ = false;       // between '&' and ';'
  unsigned char lead_[4] = {};  // a non-ASCII character being read
  int leadCount_ = 0;
  int leadNeed_ = 0;
  bool full_ = false;
};

// text as a JSON string, quotes included: '"', '\', control characters, '<', U+2028 and
// U+2029 escaped, so that it can stand inside a script element.
std::string JsonString(const std::string& text);

}  // namespace orvcat::view
