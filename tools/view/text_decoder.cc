/*
 * Turns raw bytes into code points, makes code points fit to show, and writes them out as UTF-8.
 * Decode keeps an unfinished UTF-8 sequence in the pending fields between calls, so pieces must
 * come in text order and Finish must follow the last one.
 */
#include "view/text_decoder.h"

#include "base/cp437.h"

namespace orvcat::view {

// The lead byte tells the length and each later byte carries six bits: 0x20AC becomes E2 82 AC.
// The range of cp is not checked here.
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

uint32_t ShownCharacter(uint32_t cp, bool keep_tab) {
  if (cp == '\n' || (keep_tab && cp == '\t')) return cp;
  if (cp < 0x20 || cp == 0x7F) return Cp437CodePoint(static_cast<uint8_t>(cp));
  // The mask test catches the last two code points of every plane, such as 0x1FFFE.
  if ((cp >= 0x80 && cp < 0xA0) || (cp >= 0xD800 && cp < 0xE000) || cp > 0x10FFFF ||
      (cp & 0xFFFE) == 0xFFFE || (cp >= 0xFDD0 && cp <= 0xFDEF)) {
    return kReplacementCharacter;
  }
  return cp;
}

uint32_t CharacterOfByte(uint8_t byte, TextEncoding encoding) {
  // Every byte is a symbol on the PC screen; the table gives none a control meaning but LF's.
  if (encoding == TextEncoding::kCp437 && byte != '\n') return Cp437CodePoint(byte);
  return byte;
}

void TextDecoder::Decode(const char* bytes, size_t n, std::u32string& out) {
  const auto* u = reinterpret_cast<const unsigned char*>(bytes);
  if (encoding_ != TextEncoding::kUtf8) {
    for (size_t i = 0; i < n; ++i) out.push_back(CharacterOfByte(u[i], encoding_));
    return;
  }
  for (size_t i = 0; i < n; ++i) {
    const unsigned char b = u[i];
    if (pendingNeed_ > 0) {
      if ((b & 0xC0) == 0x80) {
        pending_[pendingCount_++] = b;
        if (pendingCount_ == pendingNeed_) {
          // The mask strips the length bits from the lead byte: for three bytes it is 0x0F, so E2
          // 82 AC starts from 2 and ends as 0x20AC.
          uint32_t cp = pending_[0] & (0xFF >> (pendingNeed_ + 1));
          for (int k = 1; k < pendingNeed_; ++k) cp = (cp << 6) | (pending_[k] & 0x3F);
          // An overlong form is not UTF-8: it could hide a '<'.
          out.push_back(cp < pendingMin_ ? kReplacementCharacter : cp);
          pendingCount_ = 0;
          pendingNeed_ = 0;
        }
        continue;
      }
      // The byte that broke the sequence is not swallowed but decoded afresh below: E2 41 gives a
      // replacement character and then A.
      Finish(out);
    }
    if (b < 0x80) {
      out.push_back(b);
    } else if (b >= 0xC2 && b <= 0xF4) {
      // C0 and C1 could only begin overlong forms and F5 upward only values past 0x10FFFF, so they
      // never start a sequence.
      pendingNeed_ = b < 0xE0 ? 2 : b < 0xF0 ? 3 : 4;
      pendingMin_ = pendingNeed_ == 2 ? 0x80 : pendingNeed_ == 3 ? 0x800 : 0x10000;
      pending_[0] = b;
      pendingCount_ = 1;
    } else {
      out.push_back(kReplacementCharacter);
    }
  }
}

void TextDecoder::Finish(std::u32string& out) {
  if (pendingCount_ > 0) out.push_back(kReplacementCharacter);
  pendingCount_ = 0;
  pendingNeed_ = 0;
}

}  // namespace orvcat::view
