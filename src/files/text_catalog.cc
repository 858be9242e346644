#include "files/text_catalog.h"

#include <cstdio>
#include <string_view>

#include "files/base_name.h"
#include "run/catalog_run.h"

namespace orvcat {
namespace {

// The field at the prompt ends on Enter (13) and Ctrl+Enter (10), takes 8 and 127 as
// Backspace and 7 as the bell: none of them can become a character of a typed name, and a NUL
// ends every name.
constexpr std::string_view kKeyBytes{"\0\a\b\n\r\x7f", 6};

constexpr size_t kTypedNameMax = kTypedNameStorage - 1;

// The first byte of name the prompt cannot store, or npos.
size_t FirstKeyByte(const std::string& name) {
  return name.find_first_of(kKeyBytes);
}

}  // namespace

NameRefusal RefusalOfTypedName(const std::string& name) {
  if (name.empty()) return NameRefusal::kEmpty;
  if (name.size() > kTypedNameMax) return NameRefusal::kTooLong;
  if (FirstKeyByte(name) != std::string::npos) return NameRefusal::kKeyByte;
  return NameRefusal::kNone;
}

TextCatalog CatalogOfText(const std::string& text_path) {
  const size_t slash = text_path.rfind('/');
  const size_t name_at = slash == std::string::npos ? 0 : slash + 1;
  TextCatalog catalog{NameRefusal::kNone, text_path.substr(name_at), ""};
  catalog.refusal = RefusalOfTypedName(catalog.name);
  if (catalog.refusal != NameRefusal::kNone) return catalog;
  // Formed as orvcat forms it from the name typed in the text's folder, so the two agree.
  char base[kBaseNameStorage];
  DeriveBaseName(catalog.name.c_str(), base);
  char catalog_name[kCatalogNameStorage];
  FormCatalogName(base, catalog_name);
  catalog.path = text_path.substr(0, name_at) + catalog_name;
  return catalog;
}

std::string CantCatalogText(const TextCatalog& catalog, const std::string& shown_name) {
  std::string why;
  switch (catalog.refusal) {
    case NameRefusal::kNone:
      return "";
    case NameRefusal::kEmpty:
      why = "the file name is empty";
      break;
    case NameRefusal::kTooLong:
      why = "its prompt takes a file name of at most " + std::to_string(kTypedNameMax) +
            " characters, and this one has " + std::to_string(catalog.name.size());
      break;
    case NameRefusal::kKeyByte: {
      char byte[8];
      std::snprintf(byte, sizeof byte, "0x%02x",
                    static_cast<unsigned char>(catalog.name[FirstKeyByte(catalog.name)]));
      why = std::string("the name holds the byte ") + byte +
            ", which its prompt takes as a key, never as a character";
      break;
    }
  }
  return "orvcat cannot catalog '" + shown_name + "': " + why;
}

}  // namespace orvcat
