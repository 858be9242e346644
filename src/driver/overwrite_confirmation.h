// Asks on the console whether an existing catalog may be destroyed.
#pragma once

#include "console/console.h"
#include "run/catalog_files.h"
#include "run/catalog_run.h"

namespace orvcat {

// Asks on the console whether an existing catalog may be destroyed.
class ConsoleOverwriteGuard : public OverwriteGuard {
 public:
  ConsoleOverwriteGuard(Console& console, CatalogFiles& files);
  // Asks only when catalog_name exists; kReplace after the answer Y or y. A refusal has
  // printed "Program cancelled" by the time it returns kKeep.
  Overwrite ConfirmOverwrite(const char* catalog_name) override;

 private:
  Console& console_;
  CatalogFiles& files_;
};

}  // namespace orvcat
