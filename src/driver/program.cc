/*
 * Takes one run from window to exit status. The typed name opens the text and its base name forms
 * the catalog's; the outcome then picks the stop message or the completion screen.
 */
#include "driver/program.h"

#include "driver/overwrite_confirmation.h"
#include "driver/screens.h"
#include "driver/stop_messages.h"
#include "files/base_name.h"

namespace orvcat {
namespace {

constexpr int kStatusCompleted = 0;
constexpr int kStatusStopped = 1;

}  // namespace

int RunProgram(Console& console, CatalogFiles& files, CatalogEncoder& encoder,
               RunStorage& storage) {
  int display_error = SetUpScreen(console);
  if (display_error != 0) return display_error;

  char typed_name[kTypedNameStorage];
  AskTextFileName(console, typed_name);
  ShowWorkingLine(console);
  char base_name[kBaseNameStorage];
  // Typed NOTES.TXT gives NOTES, which the run makes NOTES.cat.
  DeriveBaseName(typed_name, base_name);

  ConsoleOverwriteGuard guard(console, files);
  RunOutcome outcome = RunCatalog(typed_name, base_name, files, guard, encoder, storage);
  // A declined overwrite (kCancelled) also ends here, with status 1.
  if (outcome.stop != RunStop::kCompleted) {
    PrintStopMessage(console, outcome, typed_name);
    return kStatusStopped;
  }
  ClearWorkRows(console);
  ShowCompletion(console, outcome.catalogName);
  return kStatusCompleted;
}

}  // namespace orvcat
