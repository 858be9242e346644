// The whole check of a book's catalog against its text, taken as rows instead of printed.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "view/help_book.h"

namespace orvcat::view {

// Runs orvcat-dump's whole check of book and puts what it says in rows, at most max_rows of
// it, and "The catalog matches its text." after it when it does. False, rows untouched, when
// there is no room to take the check's report.
bool CaptureCheck(const HelpBook& book, size_t max_rows, std::vector<std::string>& rows);

}  // namespace orvcat::view
