// One connection: its messages taken apart by the framing and handed to the server in turn.
#pragma once

#include <string>

#include "lsp/frame_reader.h"
#include "lsp/lsp_server.h"

namespace orvcat::lsp {

// Reads the next message and hands it to server, or its refusal when the framing refused it.
// False when the input ended. body is the room of the message, kept from one to the next.
bool ServeNext(FrameReader& reader, LspServer& server, std::string& body);

}  // namespace orvcat::lsp
