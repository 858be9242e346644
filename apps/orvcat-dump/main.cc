// orvcat-dump: shows the records of a catalog, or checks a catalog against its text.

#include <cstdio>
#include <cstring>
#include <optional>

#include "base/fd_io.h"
#include "common/name_escape.h"
#include "common/tool_exit.h"
#include "dump/catalog_file.h"
#include "dump/check_run.h"
#include "dump/dump_options.h"
#include "dump/json_view.h"
#include "dump/text_view.h"

namespace {

using namespace orvcat::dump;

// The options are parsed, the catalog is loaded into static storage, and then one output is made:
// a check report when a text path was given, otherwise a JSON or a text view. A failed load ends
// the run with kStatusTrouble, a written view gives 0, and a check gives the status drawn from its
// result. Each of these statuses passes through FinishOutput before the process ends.
constexpr int kStatusGood = 0;
using orvcat::tools::kStatusTrouble;

// Sized by the lists' capacities, in static storage.
LoadedCatalog catalog;
// Filled by CheckCatalogText, then read by both the report and the exit status.
CatalogCheck check;

void Complain(const char* path, const char* message) {
  std::fprintf(stderr, "%s: %s: %s\n", kProgramName, orvcat::tools::EscapeFileName(path).c_str(),
               message);
}

// Fills the static catalog. On false the reason has already been said on standard error, so the
// caller only returns its status.
bool Load(const char* path) {
  const LoadOutcome outcome = LoadCatalogFile(path, catalog);
  char message[160];
  switch (outcome.status) {
    case LoadStatus::kLoaded:
      return true;
    // Returns at once, as this text has no byte position; the two cases below fill message and
    // share the Complain after the switch.
    case LoadStatus::kCantRead:
      Complain(path, orvcat::OpenErrorText(outcome.systemError));
      return false;
    case LoadStatus::kTooLarge:
      std::snprintf(message, sizeof message, "byte %zu: longer than any catalog can be",
                    outcome.faultPosition);
      break;
    case LoadStatus::kMalformed:
      // An empty catalog is what a stopped run leaves behind.
      std::snprintf(message, sizeof message, "byte %zu: %s%s", outcome.faultPosition, outcome.fault,
                    catalog.size == 0 ? " (the run that wrote it stopped before the end)" : "");
      break;
  }
  Complain(path, message);
  return false;
}

int Run(const DumpOptions& options) {
  if (const std::optional<int> status =
          orvcat::tools::AnswerCommand(kProgramName, options.command, UsageText())) {
    return *status;
  }
  if (!Load(options.catalogPath)) return kStatusTrouble;
  // With a text path, options.json sets only the form of the report, and no view is written.
  if (options.textPath != nullptr) {
    CheckCatalogText(catalog.contents, options.textPath, check);
    WriteCheckReport(stdout, stderr, kProgramName, options.catalogPath, options.textPath,
                     options.json, check);
    return CheckStatus(check);
  }
  if (options.json) {
    WriteJsonView(stdout, options.catalogPath, catalog.size, catalog.contents);
  } else {
    WriteTextView(stdout, options.catalogPath, catalog.size, catalog.contents);
  }
  return kStatusGood;
}

}  // namespace

int main(int argc, char** argv) {
  const int status = Run(ParseDumpOptions(argc, argv));
  return orvcat::tools::FinishOutput(kProgramName, status);
}
