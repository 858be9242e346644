/*
 * Runs one check from start to end and turns its result into an exit status. The locator learns
 * the wanted offsets before the text is opened, because it must know them while the text is read.
 * The marker lines gathered from the text are then compared with the records, and the findings are
 * sorted before either writer prints them.
 */
#include "dump/check_run.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "common/name_escape.h"
#include "common/tool_exit.h"
#include "dump/catalog_check.h"
#include "dump/findings.h"
#include "dump/line_locator.h"
#include "dump/text_markers.h"

namespace orvcat::dump {
namespace {

// Sized by the lists' capacities, in static storage, so memory stays flat however large the
// text is.
LineLocator locator;
TextMarkers markers;
Findings findings;

void Complain(const char* program, const char* path, const char* message) {
  std::fprintf(stderr, "%s: %s: %s\n", program, tools::EscapeFileName(path).c_str(), message);
}

}  // namespace

int RunCatalogCheck(const char* program, const CatalogContents& contents, const char* catalog_path,
                    const char* text_path, bool json) {
  WantRecordOffsets(contents, locator);
  if (!locator.Open(text_path)) {
    Complain(program, text_path, std::strerror(errno));
    return tools::kStatusTrouble;
  }
  const TextReadStatus read = ReadTextMarkers(locator, markers);
  // Saved at once, because Close may change errno before the message is made.
  const int read_error = errno;
  locator.Close();
  if (read == TextReadStatus::kReadError) {
    Complain(program, text_path, std::strerror(read_error));
    return tools::kStatusTrouble;
  }
  CheckCatalog(contents, markers, locator, findings);
  SortFindings(findings);
  if (json) {
    WriteFindingsJson(stdout, catalog_path, text_path, findings);
  } else {
    WriteFindingsText(stdout, text_path, findings);
  }
  // Warnings alone leave the status at 0.
  return findings.errors > 0 ? 1 : 0;
}

}  // namespace orvcat::dump
