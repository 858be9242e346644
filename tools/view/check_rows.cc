#include "view/check_rows.h"

#include <algorithm>

#include "view/view_options.h"

namespace orvcat::view {
namespace {

// The reader has always cut the report into rows of this many bytes at most: longer lines
// go on in the rows below.
constexpr size_t kRowBytesMax = 511;

}  // namespace

bool CheckRows(const HelpBook& book, dump::CatalogCheck& check, size_t max_rows,
               std::vector<std::string>& rows) {
  dump::CheckCatalogText(book.catalog.contents, book.textPath.c_str(), check);
  std::string report;
  if (!dump::AppendCheckReport(report, kProgramName, book.catalogPath.c_str(),
                               book.textPath.c_str(), false, check)) {
    return false;
  }
  rows.clear();
  for (size_t at = 0; at < report.size() && rows.size() < max_rows;) {
    const size_t feed = report.find('\n', at);
    const size_t line_end = feed == std::string::npos ? report.size() : feed + 1;
    const size_t end = std::min(line_end, at + kRowBytesMax);
    const size_t shown = end == feed + 1 ? end - 1 : end;
    rows.push_back(report.substr(at, shown - at));
    at = end;
  }
  if (dump::CheckStatus(check) == 0) rows.emplace_back("The catalog matches its text.");
  return true;
}

}  // namespace orvcat::view
