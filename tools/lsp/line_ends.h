// The line ends the server counts a buffer's bytes with, when they differ from the client's.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "lsp/buffer_encoding.h"

namespace orvcat::lsp {

// How the carriage returns before each line feed of the bytes the server keeps follow from
// those of the client's text (c of the client, b of the bytes). Only the CRs that stand right
// before a line feed are counted; a lone CR inside a line is content, kept as it is.
enum class LineEnds {
  kAsBuffer,  // b = c: as the client's text has them
  kCrlf,      // b = c + 1: each line feed the client sends stands after one more CR
  kLf,        // b = c - 1, none below 0: one CR the client sends before a line feed is dropped
};

// The setting named "asBuffer", "crlf" or "lf". False for any other name.
bool ParseLineEnds(std::string_view name, LineEnds* ends);

// The CRs the bytes hold before a line feed where the client's text holds client_crs.
int SavedCrs(LineEnds ends, int client_crs);
// The CRs the client's text holds before a line feed where the bytes hold saved_crs: the
// inverse of SavedCrs (under kLf, the client is taken to have sent one more).
int ClientCrs(LineEnds ends, int saved_crs);

// text, a piece of the client's buffer, with its line ends made ends.
std::string WithLineEnds(std::string_view text, LineEnds ends);

// bytes, kept under from, as they are kept under to: each line's end taken back to the
// client's and made again.
std::string RemakeLineEnds(std::string_view bytes, LineEnds from, LineEnds to);

// The bytes of text, a piece of the client's buffer, as the file will hold them: its line ends
// made ends and its characters encoded as EncodeBuffer does (unsaveable as there).
std::string SavedForm(std::string_view text, LineEnds ends, BufferEncoding encoding,
                      std::vector<Unsaveable>* unsaveable = nullptr);

}  // namespace orvcat::lsp
