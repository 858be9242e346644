#include "files/base_name.h"

#include <cstring>

namespace orvcat {

void DeriveBaseName(const char* typed_name, char base_name[kBaseNameStorage]) {
  // The first '.' counts wherever it stands, also inside a directory name of a path.
  int n = 0;
  while (n < kBaseNameStorage - 1 && typed_name[n] != '\0' && typed_name[n] != '.') {
    base_name[n] = typed_name[n];
    ++n;
  }
  base_name[n] = '\0';
}

void ShownCatalogName(const char* catalog_name, char* shown) {
  // Only the first 13 characters are upper-cased: from a base name of ten characters on,
  // the end of the extension stays as it was formed.
  constexpr size_t kUpperCased = 13;
  size_t n = std::strlen(catalog_name);
  for (size_t i = 0; i <= n; ++i) {
    char c = catalog_name[i];
    if (i < kUpperCased && c >= 'a' && c <= 'z') c = static_cast<char>(c - ('a' - 'A'));
    shown[i] = c;
  }
}

}  // namespace orvcat
