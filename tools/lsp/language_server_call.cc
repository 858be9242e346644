/*
 * Accepts a command line of --lsp alone or --lsp --stdio, and refuses further arguments.
 */
#include <cstring>

#include "lsp/language_server.h"

namespace orvcat::lsp {

bool AsksForLanguageServer(int argc, const char* const* argv) {
  if (argc < 2 || argc > 3 || std::strcmp(argv[1], "--lsp") != 0) return false;
  return argc == 2 || std::strcmp(argv[2], "--stdio") == 0;
}

}  // namespace orvcat::lsp
