// The language server's entry: orvcat-lint --lsp.
#pragma once

namespace orvcat::lsp {

// Serves the Language Server Protocol on in and out (standard input and output) until the
// client says "exit" or the input ends. Returns the exit status: 0 after a shutdown
// request, 1 without one or when the output cannot be written.
int ServeLanguage(int in, int out, const char* version);

}  // namespace orvcat::lsp
