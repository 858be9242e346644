// Which catalog orvcat makes of a text, and the file names orvcat cannot be given.
#pragma once

#include <string>

namespace orvcat {

// Why orvcat cannot be given a file name at its prompt, or kNone when it can.
enum class NameRefusal {
  kNone,
  kEmpty,    // no name to type: there is no file to open
  kTooLong,  // more characters than the prompt's field holds
  kKeyByte,  // a byte the field takes as a key that edits or ends it, never as a character
};

// Whether orvcat's prompt takes name (a file name without its folder) as typed: at least one
// and at most 12 characters, none of them a NUL, 7, 8, 10, 13 or 127. kNone: it does.
NameRefusal RefusalOfTypedName(const std::string& name);

// The catalog of one text, or why there is none.
struct TextCatalog {
  NameRefusal refusal;  // kNone: path names the catalog
  std::string name;     // the text's file name, without its folder
  std::string path;     // the text's folder, name's base name as orvcat forms it, ".cat"; or ""
};

// The catalog orvcat makes of the text at text_path when it is run in the text's folder and
// given the text's file name; refused, with no path, when orvcat cannot be given that name.
TextCatalog CatalogOfText(const std::string& text_path);

// The one sentence that says orvcat cannot catalog the text of catalog and why, naming it as
// shown_name (its file name as the caller shows names); "" when catalog is not refused.
std::string CantCatalogText(const TextCatalog& catalog, const std::string& shown_name);

}  // namespace orvcat
