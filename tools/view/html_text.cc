#include "view/html_text.h"

#include <cstring>

#include "base/cp437.h"

namespace orvcat::view {
namespace {

constexpr uint32_t kReplacement = 0xFFFD;

void PutUtf8(uint32_t cp, std::string& out) {
  if (cp < 0x80) {
    out.push_back(static_cast<char>(cp));
  } else if (cp < 0x800) {
    out.push_back(static_cast<char>(0xC0 | (cp >> 6)));
    out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
  } else if (cp < 0x10000) {
    out.push_back(static_cast<char>(0xE0 | (cp >> 12)));
    out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
  } else {
    out.push_back(static_cast<char>(0xF0 | (cp >> 18)));
    out.push_back(static_cast<char>(0x80 | ((cp >> 12) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
  }
}

// The character cp as HTML text: the five that markup gives a meaning escaped, a control
// character as the screen symbol of its byte (so a NUL or an ESC is seen, not obeyed), C1
// controls and non-characters replaced.
void PutCharacter(uint32_t cp, std::string& out) {
  const char* entity = cp == '&'    ? "&amp;"
                       : cp == '<'  ? "&lt;"
                       : cp == '>'  ? "&gt;"
                       : cp == '"'  ? "&quot;"
                       : cp == '\'' ? "&#39;"
                                    : nullptr;
  if (entity != nullptr) {
    out.append(entity, std::strlen(entity));
    return;
  }
  if (cp == '\n') {
    out.push_back('\n');
    return;
  }
  if (cp < 0x20 || cp == 0x7F) {
    PutUtf8(Cp437CodePoint(static_cast<uint8_t>(cp)), out);
  } else if ((cp >= 0x80 && cp < 0xA0) || (cp >= 0xD800 && cp < 0xE000) || cp > 0x10FFFF ||
             (cp & 0xFFFE) == 0xFFFE || (cp >= 0xFDD0 && cp <= 0xFDEF)) {
    PutUtf8(kReplacement, out);
  } else {
    PutUtf8(cp, out);
  }
}

}  // namespace

const HtmlText::ByteForm& HtmlText::FormOf(uint8_t byte) {
  ByteForm& made = table_[byte];
  if (made.length != 0) return made;
  std::string form;
  if (byte == '\n') {
    form.push_back('\n');
  } else if (encoding_ == TextEncoding::kCp437) {
    // Every byte is a symbol on the PC screen; the table gives none a control meaning.
    PutCharacter(Cp437CodePoint(byte), form);
  } else {
    PutCharacter(byte, form);
  }
  form.copy(made.bytes, sizeof made.bytes);
  made.length = static_cast<uint8_t>(form.size());
  return made;
}

HtmlText::HtmlText(TextEncoding encoding) : encoding_(encoding) {}

void HtmlText::FlushPending(std::string& out) {
  if (pendingCount_ > 0) PutUtf8(kReplacement, out);
  pendingCount_ = 0;
  pendingNeed_ = 0;
}

void HtmlText::AppendUtf8(const unsigned char* bytes, size_t n, std::string& out) {
  for (size_t i = 0; i < n; ++i) {
    const unsigned char b = bytes[i];
    if (pendingNeed_ > 0) {
      if ((b & 0xC0) == 0x80) {
        pending_[pendingCount_++] = b;
        if (pendingCount_ == pendingNeed_) {
          uint32_t cp = pending_[0] & (0xFF >> (pendingNeed_ + 1));
          for (int k = 1; k < pendingNeed_; ++k) cp = (cp << 6) | (pending_[k] & 0x3F);
          // An overlong form is not UTF-8: it could hide a '<'.
          PutCharacter(cp < pendingMin_ ? kReplacement : cp, out);
          pendingCount_ = 0;
          pendingNeed_ = 0;
        }
        continue;
      }
      FlushPending(out);
    }
    if (b < 0x80) {
      PutCharacter(b, out);
    } else if (b >= 0xC2 && b <= 0xF4) {
      pendingNeed_ = b < 0xE0 ? 2 : b < 0xF0 ? 3 : 4;
      pendingMin_ = pendingNeed_ == 2 ? 0x80 : pendingNeed_ == 3 ? 0x800 : 0x10000;
      pending_[0] = b;
      pendingCount_ = 1;
    } else {
      PutUtf8(kReplacement, out);
    }
  }
}

void HtmlText::Append(const char* bytes, size_t n, std::string& out) {
  const auto* u = reinterpret_cast<const unsigned char*>(bytes);
  if (encoding_ == TextEncoding::kUtf8) {
    AppendUtf8(u, n, out);
    return;
  }
  const size_t at = out.size();
  out.resize(at + n * sizeof(ByteForm::bytes));
  char* to = out.data() + at;
  for (size_t i = 0; i < n; ++i) {
    const ByteForm& form = FormOf(u[i]);
    std::memcpy(to, form.bytes, sizeof form.bytes);
    to += form.length;
  }
  out.resize(static_cast<size_t>(to - out.data()));
}

void HtmlText::Finish(std::string& out) {
  FlushPending(out);
}

std::string HtmlOfName(const char* bytes, TextEncoding encoding) {
  HtmlText text(encoding);
  std::string out;
  size_t n = 0;
  while (bytes[n] != '\0') ++n;
  text.Append(bytes, n, out);
  text.Finish(out);
  return out;
}

}  // namespace orvcat::view
