// One catalog run: reads the marker lines of a text into lists and writes the catalog.
#pragma once

#include <cstdint>

#include "run/catalog_encoder.h"
#include "run/catalog_files.h"
#include "run/item_lists.h"
#include "run/run_stop.h"
#include "scan/piece_scanner.h"

namespace orvcat {

// The catalog name: a base name of at most 12 characters and ".cat".
inline constexpr int kCatalogNameStorage = 17;

struct RunOutcome {
  RunStop stop;
  int16_t aCount;               // for the T + A limits: A items, the breaking one included
  int32_t tCount;               // for the T + A limits: T items, the breaking one included
  char menuName[kNameStorage];  // for the menu limit: the M record that broke it
  char catalogName[kCatalogNameStorage];
};

// What the overwrite question decided about the catalog.
enum class Overwrite {
  kNothingThere,  // no catalog existed, so nothing was asked
  kReplace,       // the user agreed to destroy the existing catalog
  kKeep,          // the user refused: the run ends
};

// Asks whether an existing catalog may be destroyed.
class OverwriteGuard {
 public:
  virtual ~OverwriteGuard() = default;
  // Tells whether the run may go on to create catalog_name, and whether it may replace a file.
  virtual Overwrite ConfirmOverwrite(const char* catalog_name) = 0;
};

// Everything a run keeps; meant for static storage, since it is large and needs no setup.
struct RunStorage {
  ItemLists lists;
  PieceScanner<CatalogReads> scanner;
};

// Forms base_name + ".cat" into catalog_name.
void FormCatalogName(const char* base_name, char catalog_name[kCatalogNameStorage]);

// Runs one catalog build of the text typed_name into base_name + ".cat": asks guard before an
// existing catalog is replaced, scans the text, has encoder make the catalog and writes it
// whole or leaves it empty; a text that another program changed while it was read is a failed read.
// Prints nothing and never exits; the outcome says how it ended. storage must start zeroed.
RunOutcome RunCatalog(const char* typed_name, const char* base_name, CatalogFiles& files,
                      OverwriteGuard& guard, CatalogEncoder& encoder, RunStorage& storage);

}  // namespace orvcat
