// The language server's entry: orvcat-lint --lsp.
#pragma once

namespace orvcat::lsp {

// True for the command line "--lsp", also with the "--stdio" that some clients add.
bool AsksForLanguageServer(int argc, const char* const* argv);

// Serves the Language Server Protocol on in and out (standard input and output) until the
// client says "exit" or the input ends. Returns the exit status: 0 after a shutdown
// request, 1 without one or when the output cannot be written.
int ServeLanguage(int in, int out, const char* version);

}  // namespace orvcat::lsp
