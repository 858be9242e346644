/*
 * Runs the catalog check with the process's standard output and error pointed at a temporary file,
 * then puts both back and reads the file into rows.
 */
#include "view/check_capture.h"

#include <unistd.h>

#include <cstdio>

#include "dump/check_run.h"
#include "view/view_options.h"

namespace orvcat::view {

bool CaptureCheck(const HelpBook& book, size_t max_rows, std::vector<std::string>& rows) {
  // Text still buffered from before would otherwise come out in the report.
  std::fflush(stdout);
  std::fflush(stderr);
  std::FILE* report = std::tmpfile();
  if (report == nullptr) return false;
  // The check writes on standard output and standard error: both go to the report a while.
  const int saved_out = ::dup(STDOUT_FILENO);
  const int saved_err = ::dup(STDERR_FILENO);
  ::dup2(::fileno(report), STDOUT_FILENO);
  ::dup2(::fileno(report), STDERR_FILENO);
  const int status = dump::RunCatalogCheck(kProgramName, book.catalog.contents,
                                           book.catalogPath.c_str(), book.textPath.c_str(), false);
  // Must come before the descriptors are put back, or the buffered end of the report goes to the
  // real output.
  std::fflush(stdout);
  std::fflush(stderr);
  ::dup2(saved_out, STDOUT_FILENO);
  ::dup2(saved_err, STDERR_FILENO);
  ::close(saved_out);
  ::close(saved_err);
  rows.clear();
  std::rewind(report);
  char line[512];
  while (std::fgets(line, sizeof line, report) != nullptr && rows.size() < max_rows) {
    std::string row = line;
    if (!row.empty() && row.back() == '\n') row.pop_back();
    rows.push_back(row);
  }
  std::fclose(report);
  // Not counted against max_rows, so rows can hold one more.
  if (status == 0) rows.push_back("The catalog matches its text.");
  return true;
}

}  // namespace orvcat::view
