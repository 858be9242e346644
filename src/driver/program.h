// The whole program: prompt, catalog run and completion screen.
#pragma once

#include "console/console.h"
#include "run/catalog_encoder.h"
#include "run/catalog_files.h"
#include "run/catalog_run.h"

namespace orvcat {

// Runs the whole program on console and files, the catalog made by encoder: prompt, catalog
// run, completion screen.
// Returns the exit status: 0 completed, 1 after a stop or a refusal, the library error
// number when the window cannot be shown.
int RunProgram(Console& console, CatalogFiles& files, CatalogEncoder& encoder, RunStorage& storage);

}  // namespace orvcat
