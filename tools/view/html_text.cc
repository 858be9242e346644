#include "view/html_text.h"

#include <cstring>

#include "view/text_decoder.h"

namespace orvcat::view {
namespace {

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
  PutUtf8(ShownCharacter(cp, false), out);
}

}  // namespace

const HtmlText::ByteForm& HtmlText::FormOf(uint8_t byte) {
  ByteForm& made = table_[byte];
  if (made.length != 0) return made;
  std::string form;
  PutCharacter(CharacterOfByte(byte, encoding_), form);
  form.copy(made.bytes, sizeof made.bytes);
  made.length = static_cast<uint8_t>(form.size());
  return made;
}

HtmlText::HtmlText(TextEncoding encoding) : encoding_(encoding), decoder_(encoding) {}

void HtmlText::PutCharacters(std::string& out) {
  for (const char32_t cp : characters_) PutCharacter(cp, out);
  characters_.clear();
}

void HtmlText::Append(const char* bytes, size_t n, std::string& out) {
  const auto* u = reinterpret_cast<const unsigned char*>(bytes);
  if (encoding_ == TextEncoding::kUtf8) {
    decoder_.Decode(bytes, n, characters_);
    PutCharacters(out);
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
  decoder_.Finish(characters_);
  PutCharacters(out);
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
