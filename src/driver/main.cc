// orvcat: builds the catalog of a prepared help text.

#include "catalog/catalog_writer.h"
#include "console/console.h"
#include "console/headless_backend.h"
#include "driver/posix_files.h"
#include "driver/process_setup.h"
#include "driver/program.h"
#include "driver/terminal_session.h"
#include "scan/catalog_run.h"

namespace {

// Large and needed for the whole run; static storage starts zeroed as the run expects.
orvcat::RunStorage storage;
orvcat::CatalogWriter writer;
orvcat::Console console;

}  // namespace

int main() {
  orvcat::SetUpProcess();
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
