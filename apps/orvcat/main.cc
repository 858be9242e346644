// orvcat: builds the catalog of a prepared help text.

#include "base/fd_io.h"
#include "catalog/catalog_writer.h"
#include "console/console.h"
#include "console/headless_backend.h"
#include "console/terminal_session.h"
#include "driver/process_setup.h"
#include "driver/program.h"
#include "files/posix_files.h"
#include "run/catalog_run.h"

namespace {

constexpr int kStatusNoStandardDescriptors = 1;

// Large and needed for the whole run; static storage starts zeroed as the run expects.
orvcat::RunStorage storage;
orvcat::CatalogWriter writer;
orvcat::Console console;

}  // namespace

int main() {
  if (!orvcat::SetUpProcess()) {
    // Standard error may be the descriptor that is closed; then nobody is told.
    constexpr char kNoNull[] =
        "orvcat: a standard descriptor is closed and /dev/null cannot be opened\n";
    orvcat::WriteAll(2, kNoNull, sizeof kNoNull - 1);
    return kStatusNoStandardDescriptors;
  }
  // Keys come from a terminal when standard input is one; otherwise they are its bytes.
  orvcat::HeadlessBackend headless(0, 1);
  orvcat::ConsoleBackend* backend = orvcat::OpenTerminalConsole();
  if (backend == nullptr) backend = &headless;
  orvcat::OpenConsole(console, *backend);
  orvcat::PosixFiles files;
  int status = orvcat::RunProgram(console, files, writer, storage);
  backend->Restore();
  return status;
}
