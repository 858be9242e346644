// How a catalog run ended.
#pragma once

namespace orvcat {

// How a catalog run ended.
enum class RunStop {
  kCompleted,        // the whole catalog was written
  kCancelled,        // the user declined to overwrite an existing catalog
  kCantOpenOutput,   // the catalog file could not be created
  kCantOpenText,     // the text file could not be opened
  kCantReadText,     // reading the text failed before its end
  kGroupLimit,       // an M item made a group too large
  kNLimit,           // too many N items
  kTopLimitAtT,      // T + A limit broken at a T item
  kAcLimit,          // A + C limit broken at a C item
  kTopLimitAtA,      // T + A limit broken at an A item
  kMenuLimit,        // MenuList grew past its limit while a group was closed
  kCsaFull,          // a C, S or A item found CsaList full
  kTextTooLarge,     // a marker line lies beyond what a 32-bit offset holds
  kCantWriteOutput,  // writing, flushing or closing the catalog failed
  kCantEmptyOutput,  // as kCantWriteOutput, and the catalog could not be emptied or removed
};

}  // namespace orvcat
