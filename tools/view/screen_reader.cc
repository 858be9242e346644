#include "view/screen_reader.h"

namespace orvcat::view {

int RunScreenReader(HelpBook& book) {
  (void)book;
  return 2;
}

}  // namespace orvcat::view
