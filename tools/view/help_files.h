// Which catalog and which text a reader opens: one named, the other found beside it.
#pragma once

#include <string>

namespace orvcat::view {

struct HelpFiles {
  std::string catalog;
  std::string text;
  std::string error;  // when not empty: why they could not be told, naming what was looked for
};

// The base of a file name as orvcat forms a catalog name: the name, without its folder, up to
// its first ".".
std::string BaseOfName(const std::string& path);

// True for a name that ends in ".cat", in any case.
bool IsCatalogName(const std::string& path);

// Settles both files from file (a catalog or a text, or empty) and the explicit text and
// catalog (each empty when not given). A missing one is looked for in the folder of the other:
// the catalog as orvcat names the text's (an error, with nothing looked for, when orvcat cannot
// be given the text's name), the text as the one file named BASE or BASE.anything that is no
// catalog and whose name orvcat can be given.
HelpFiles FindHelpFiles(const std::string& file, const std::string& text,
                        const std::string& catalog);

}  // namespace orvcat::view
