// The whole check of a book's catalog against its text, as the rows the reader shows.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "dump/check_run.h"
#include "view/help_book.h"

namespace orvcat::view {

// Runs orvcat-dump's whole check of book into check (the caller's storage, reset by each run)
// and puts in rows what orvcat-dump would print, a row for each line (and one for each 511
// bytes of a longer line), at most max_rows of it, then "The catalog matches its text." when
// it does. False, rows untouched, when there is no memory for the report.
bool CheckRows(const HelpBook& book, dump::CatalogCheck& check, size_t max_rows,
               std::vector<std::string>& rows);

}  // namespace orvcat::view
