#include "view/word_index.h"

#include <algorithm>
#include <cstring>

namespace orvcat::view {
namespace {

// Letters of the scripts a help text's code pages and UTF-8 texts write words in; the PC's
// symbols, box drawing and U+FFFD are none.
bool IsLetter(uint32_t cp) {
  return (cp >= 0xC0 && cp <= 0x24F && cp != 0xD7 && cp != 0xF7) || (cp >= 0x370 && cp <= 0x52F) ||
         (cp >= 0x5D0 && cp <= 0x5EA) || (cp >= 0x620 && cp <= 0x64A) ||
         (cp >= 0x3040 && cp <= 0x30FF) || (cp >= 0x4E00 && cp <= 0x9FFF) ||
         (cp >= 0xAC00 && cp <= 0xD7A3);
}

bool IsAsciiWordByte(unsigned char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
}

}  // namespace

void WordIndex::BeginPage(const std::string& name, const std::string& title) {
  Resolve();  // words still waiting are the page before's
  pages_.push_back(name);
  titles_.push_back(title);
  word_.clear();
  tooLong_ = false;
  inEntity_ = false;
  leadCount_ = leadNeed_ = 0;
}

void WordIndex::Take() {
  if (!tooLong_ && word_.size() >= 2 && !pages_.empty()) {
    if (slots_.empty()) slots_.assign(kSlots, Slot{0, -1, -1, 0, {}});
    Pending& next = pending_[pendingCount_++];
    uint32_t hash = 2166136261u;  // FNV-1a
    for (const char c : word_) hash = (hash ^ static_cast<unsigned char>(c)) * 16777619u;
    next.hash = hash;
    next.length = static_cast<uint8_t>(word_.size());
    std::memcpy(next.bytes, word_.data(), word_.size());
    // Zeros after a short word, so that its key compares as a whole, at a size known here.
    if (word_.size() < kKeyBytes)
      std::memset(next.bytes + word_.size(), 0, kKeyBytes - word_.size());
    // The slots are asked for a batch at a time, each fetched ahead, since random words miss the
    // cache on nearly every lookup: on 64 MiB of them a std::map took 5.1 s, this table about
    // 0.85 s.
    __builtin_prefetch(&slots_[hash & (kSlots - 1)]);
    if (pendingCount_ == kBatch) Resolve();
  }
  word_.clear();
  tooLong_ = false;
}

void WordIndex::Resolve() {
  const int page = static_cast<int>(pages_.size()) - 1;
  for (int i = 0; i < pendingCount_; ++i) {
    const Pending& word = pending_[i];
    size_t at = word.hash & (kSlots - 1);
    for (;; at = (at + 1) & (kSlots - 1)) {
      const Slot& slot = slots_[at];
      if (slot.word < 0) break;
      if (slot.hash == word.hash && slot.length == word.length &&
          std::memcmp(slot.key, word.bytes, kKeyBytes) == 0 &&
          (word.length <= kKeyBytes || text_.compare(words_[static_cast<size_t>(slot.word)].at,
                                                     word.length, word.bytes, word.length) == 0)) {
        break;
      }
    }
    Slot& slot = slots_[at];
    if (slot.word >= 0) {
      if (slot.lastPage != page) words_[static_cast<size_t>(slot.word)].pages.push_back(page);
      slot.lastPage = page;
    } else if (words_.size() < kWordsMax) {
      slot = {word.hash, static_cast<int32_t>(words_.size()), page, word.length, {}};
      std::memcpy(slot.key, word.bytes, kKeyBytes);
      words_.push_back({static_cast<uint32_t>(text_.size()), word.length, std::vector<int>{page}});
      text_.append(word.bytes, word.length);
    } else {
      full_ = true;
    }
  }
  pendingCount_ = 0;
}

void WordIndex::Feed(const char* html, size_t n) {
  const auto add = [this](const char* bytes, size_t count) {
    if (word_.size() + count > kWordBytesMax) {
      tooLong_ = true;
    } else {
      word_.append(bytes, count);
    }
  };
  for (size_t i = 0; i < n; ++i) {
    const auto c = static_cast<unsigned char>(html[i]);
    if (inEntity_) {
      inEntity_ = c != ';';
      continue;
    }
    if (leadNeed_ > 0) {
      lead_[leadCount_++] = c;
      if (leadCount_ < leadNeed_) continue;
      uint32_t cp = lead_[0] & (0x3F >> (leadNeed_ - 1));
      for (int k = 1; k < leadNeed_; ++k) cp = (cp << 6) | (lead_[k] & 0x3F);
      if (IsLetter(cp)) {
        add(reinterpret_cast<const char*>(lead_), static_cast<size_t>(leadNeed_));
      } else {
        Take();
      }
      leadCount_ = leadNeed_ = 0;
    } else if (c >= 0xC0) {
      // The escaped text is well-formed UTF-8: its lead byte tells the length.
      leadNeed_ = c >= 0xF0 ? 4 : c >= 0xE0 ? 3 : 2;
      lead_[0] = c;
      leadCount_ = 1;
    } else if (IsAsciiWordByte(c)) {
      // Most of a text is ASCII words: each run is taken whole.
      size_t end = i + 1;
      while (end < n && IsAsciiWordByte(static_cast<unsigned char>(html[end]))) ++end;
      if (word_.size() + (end - i) > kWordBytesMax) {
        tooLong_ = true;
      } else if (!tooLong_) {
        for (size_t k = i; k < end; ++k) {
          const char b = html[k];
          word_.push_back(static_cast<char>(b >= 'A' && b <= 'Z' ? b + ('a' - 'A') : b));
        }
      }
      i = end - 1;
    } else {
      if (c == '&') inEntity_ = true;
      Take();
    }
  }
}

void WordIndex::EndPage() {
  Take();
  Resolve();
  inEntity_ = false;
  leadCount_ = leadNeed_ = 0;
}

std::string WordIndex::Script() const {
  std::string out = "orvcatWords({\"pages\":[";
  for (size_t i = 0; i < pages_.size(); ++i) {
    if (i != 0) out += ',';
    out += JsonString(pages_[i]);
  }
  out += "],\n\"titles\":[";
  for (size_t i = 0; i < titles_.size(); ++i) {
    if (i != 0) out += ',';
    out += JsonString(titles_[i]);
  }
  out += "],\n\"words\":{";
  // In the words' order, so that an export of the same text gives the same bytes.
  std::vector<const Word*> sorted;
  sorted.reserve(words_.size());
  for (const Word& word : words_) sorted.push_back(&word);
  std::sort(sorted.begin(), sorted.end(), [this](const Word* a, const Word* b) {
    return text_.compare(a->at, a->length, text_, b->at, b->length) < 0;
  });
  bool first = true;
  for (const Word* word : sorted) {
    out += first ? "\n" : ",\n";
    first = false;
    out += JsonString(text_.substr(word->at, word->length));
    out += ":[";
    for (size_t i = 0; i < word->pages.size(); ++i) {
      if (i != 0) out += ',';
      out += std::to_string(word->pages[i]);
    }
    out += "]";
  }
  out += "}});\n";
  return out;
}

std::string JsonString(const std::string& text) {
  std::string out = "\"";
  for (size_t i = 0; i < text.size(); ++i) {
    const auto c = static_cast<unsigned char>(text[i]);
    if (c == '"' || c == '\\') {
      out += '\\';
      out += static_cast<char>(c);
    } else if (c < 0x20 || c == '<') {
      constexpr char kHex[] = "0123456789abcdef";
      out += "\\u00";
      out += kHex[c >> 4];
      out += kHex[c & 15];
    } else if (c == 0xE2 && i + 2 < text.size() && text[i + 1] == '\x80' &&
               (text[i + 2] == '\xA8' || text[i + 2] == '\xA9')) {
      // A line or paragraph separator ends a line of script in older parsers.
      out += text[i + 2] == '\xA8' ? "\\u2028" : "\\u2029";
      i += 2;
    } else {
      out += static_cast<char>(c);
    }
  }
  return out + "\"";
}

}  // namespace orvcat::view
