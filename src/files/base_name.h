// The base name of the typed text name, and the catalog name as shown.
#pragma once

namespace orvcat {

// The typed name holds at most 12 characters.
inline constexpr int kTypedNameStorage = 13;
inline constexpr int kBaseNameStorage = 13;

// Copies typed_name up to its first '.' (at most 12 characters) into base_name.
void DeriveBaseName(const char* typed_name, char base_name[kBaseNameStorage]);

// Copies catalog_name into shown with 'a' to 'z' upper-cased among its first 13 characters
// only, as the completion screen shows it. shown must hold strlen(catalog_name) + 1 bytes.
void ShownCatalogName(const char* catalog_name, char* shown);

}  // namespace orvcat
