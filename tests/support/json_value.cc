/*
 * Reads one JSON text in a single recursive-descent pass and answers member lookups on the result.
 * ParseJson empties the output and hands it to a Parser, whose Value looks at one byte and passes
 * control to the reader for that kind; Array and Object call Value again for what they hold. All
 * readers share the position pos_, which each leaves just past what it consumed. A failure travels
 * outward as false, while the message stays in error_ until Document adds the byte position.
 */
#include "support/json_value.h"

#include <cstdlib>
#include <stdexcept>

namespace orvcat::testing {
namespace {

class Parser {
 public:
  // Keeps a reference to text, so the string must outlive the parser.
  explicit Parser(const std::string& text) : text_(text) {}

  bool Document(JsonValue& out, std::string& error) {
    bool ok = Value(out, 0);
    SkipSpace();
    // A valid value may still be followed by more: "1 2" parses the 1, then fails here at byte 2.
    if (ok && pos_ != text_.size()) ok = Fail("text after the document");
    if (!ok) error = error_ + " at byte " + std::to_string(pos_);
    return ok;
  }

 private:
  // The outermost value has depth 0, so values at depth 64 are still read and one at 65 fails. The
  // limit bounds the recursion, and with it the stack.
  static constexpr int kDepthMax = 64;

  bool Fail(const char* what) {
    if (error_.empty()) error_ = what;
    return false;
  }
  void SkipSpace() {
    while (pos_ < text_.size() && (text_[pos_] == ' ' || text_[pos_] == '\n' ||
                                   text_[pos_] == '\r' || text_[pos_] == '\t')) {
      ++pos_;
    }
  }
  bool Literal(const char* word) {
    // pos_ moves along with w, so on a mismatch it rests on the byte that differs: "trux" fails at
    // byte 3.
    for (const char* w = word; *w != '\0'; ++w, ++pos_) {
      if (pos_ >= text_.size() || text_[pos_] != *w) return Fail("bad literal");
    }
    return true;
  }

  bool Value(JsonValue& out, int depth) {
    if (depth > kDepthMax) return Fail("nested too deep");
    SkipSpace();
    if (pos_ >= text_.size()) return Fail("unexpected end");
    switch (text_[pos_]) {
      case '{':
        return Object(out, depth);
      case '[':
        return Array(out, depth);
      case '"':
        out.type = JsonValue::Type::kString;
        return String(out.string);
      case 't':
        out.type = JsonValue::Type::kBool;
        out.boolean = true;
        return Literal("true");
      case 'f':
        out.type = JsonValue::Type::kBool;
        // boolean is left alone, which relies on out being a fresh value whose boolean is false.
        // ParseJson, Array and Object each pass one.
        return Literal("false");
      case 'n':
        out.type = JsonValue::Type::kNull;
        return Literal("null");
      default:
        // Any other byte lands here too, so a stray letter or the "]" after a trailing comma is
        // reported as a bad number.
        return Number(out);
    }
  }

  bool Number(JsonValue& out) {
    const size_t start = pos_;
    if (pos_ < text_.size() && text_[pos_] == '-') ++pos_;
    if (pos_ >= text_.size() || !IsDigit(text_[pos_])) return Fail("bad number");
    if (text_[pos_] == '0' && pos_ + 1 < text_.size() && IsDigit(text_[pos_ + 1])) {
      return Fail("leading zero");
    }
    while (pos_ < text_.size() && IsDigit(text_[pos_])) ++pos_;
    if (pos_ < text_.size() && text_[pos_] == '.') {
      ++pos_;
      if (pos_ >= text_.size() || !IsDigit(text_[pos_])) return Fail("bad fraction");
      while (pos_ < text_.size() && IsDigit(text_[pos_])) ++pos_;
    }
    out.type = JsonValue::Type::kNumber;
    // strtod gets a copy of just the checked span, as it would accept more than JSON allows, such
    // as hex or "inf".
    out.number = std::strtod(text_.substr(start, pos_ - start).c_str(), nullptr);
    return true;
  }

  static bool IsDigit(char c) { return c >= '0' && c <= '9'; }
  static int HexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
  }

  // 0xE9 becomes the single byte E9, 0x142 the pair C5 82 and 0x20AC the three bytes E2 82 AC.
  // Four hex digits reach at most 0xFFFF, so no longer form is needed.
  static void AppendCodePoint(std::string& out, unsigned cp) {
    if (cp <= 0xFF) {
      out.push_back(static_cast<char>(cp));
    } else if (cp <= 0x7FF) {
      out.push_back(static_cast<char>(0xC0 | (cp >> 6)));
      out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    } else {
      out.push_back(static_cast<char>(0xE0 | (cp >> 12)));
      out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
      out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    }
  }

  bool String(std::string& out) {
    ++pos_;  // the opening quote
    for (;;) {
      if (pos_ >= text_.size()) return Fail("unterminated string");
      const auto c = static_cast<unsigned char>(text_[pos_++]);
      if (c == '"') return true;
      if (c < 0x20) return Fail("control character in a string");
      if (c >= 0x80) return Fail("byte from 0x80 up in a string");
      if (c != '\\') {
        out.push_back(static_cast<char>(c));
        continue;
      }
      if (pos_ >= text_.size()) return Fail("unterminated escape");
      const char e = text_[pos_++];
      switch (e) {
        case '"':
        case '\\':
        case '/':
          out.push_back(e);
          break;
        case 'b':
          out.push_back('\b');
          break;
        case 'f':
          out.push_back('\f');
          break;
        case 'n':
          out.push_back('\n');
          break;
        case 'r':
          out.push_back('\r');
          break;
        case 't':
          out.push_back('\t');
          break;
        case 'u': {
          unsigned cp = 0;
          // Each digit shifts the earlier ones up by four bits: 00e9 gives 0, 0, 14, then 14 * 16
          // + 9 = 233. The end of the text counts as a bad digit.
          for (int i = 0; i < 4; ++i, ++pos_) {
            const int v = pos_ < text_.size() ? HexValue(text_[pos_]) : -1;
            if (v < 0) return Fail("bad \\u escape");
            cp = cp * 16 + static_cast<unsigned>(v);
          }
          AppendCodePoint(out, cp);
          break;
        }
        default:
          return Fail("bad escape");
      }
    }
  }

  bool Array(JsonValue& out, int depth) {
    out.type = JsonValue::Type::kArray;
    ++pos_;
    SkipSpace();
    if (pos_ < text_.size() && text_[pos_] == ']') {
      ++pos_;
      return true;
    }
    for (;;) {
      out.array.emplace_back();
      // The element is filled in place. The reference holds because out.array does not grow again
      // until Value returns.
      if (!Value(out.array.back(), depth + 1)) return false;
      SkipSpace();
      if (pos_ >= text_.size()) return Fail("unterminated array");
      const char c = text_[pos_++];
      if (c == ']') return true;
      if (c != ',') return Fail("expected , or ]");
    }
  }

  bool Object(JsonValue& out, int depth) {
    out.type = JsonValue::Type::kObject;
    ++pos_;
    SkipSpace();
    if (pos_ < text_.size() && text_[pos_] == '}') {
      ++pos_;
      return true;
    }
    for (;;) {
      SkipSpace();
      if (pos_ >= text_.size() || text_[pos_] != '"') return Fail("expected a member name");
      std::string key;
      if (!String(key)) return false;
      SkipSpace();
      if (pos_ >= text_.size() || text_[pos_++] != ':') return Fail("expected :");
      // Names are not checked for duplicates: each member is kept, in text order, and lookup finds
      // the first.
      out.object.emplace_back(key, JsonValue{});
      if (!Value(out.object.back().second, depth + 1)) return false;
      SkipSpace();
      if (pos_ >= text_.size()) return Fail("unterminated object");
      const char c = text_[pos_++];
      if (c == '}') return true;
      if (c != ',') return Fail("expected , or }");
    }
  }

  const std::string& text_;
  size_t pos_ = 0;
  std::string error_;
};

}  // namespace

const JsonValue& JsonValue::operator[](const std::string& key) const {
  for (const auto& [name, value] : object) {
    if (name == key) return value;
  }
  // A value of another type has an empty object list, so it ends here as well.
  throw std::out_of_range("no JSON member " + key);
}

bool JsonValue::Has(const std::string& key) const {
  for (const auto& member : object) {
    if (member.first == key) return true;
  }
  return false;
}

bool ParseJson(const std::string& text, JsonValue& out, std::string& error) {
  // Clears what an earlier parse left, since the readers append to strings, arrays and objects.
  // After a failure out holds the part read so far; error is written only on failure.
  out = JsonValue{};
  return Parser(text).Document(out, error);
}

}  // namespace orvcat::testing
