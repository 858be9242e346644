// ServeLanguage of a build made without the JSON library the server needs: orvcat-lint says
// so rather than failing to build.

#include <cstdio>

#include "lsp/language_server.h"

namespace orvcat::lsp {

int ServeLanguage(int, int, const char*) {
  std::fputs(
      "orvcat-lint: this build has no language server (nlohmann-json3-dev was missing when it "
      "was built)\n",
      stderr);
  return 2;
}

}  // namespace orvcat::lsp
