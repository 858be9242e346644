// A stored name in double quotes, escaped, for a message.
#pragma once

#include "common/name_escape.h"

namespace orvcat::lint {

// A stored name in double quotes, escaped as orvcat-dump shows names, for a message.
struct Quoted {
  char text[tools::kEscapedNameStorage + 2];
  explicit Quoted(const char* name) {
    text[0] = '"';
    const int n = tools::EscapeName(name, text + 1);
    text[n + 1] = '"';
    text[n + 2] = '\0';
  }
};

// One byte of a text, escaped as a name's bytes are, for a message.
struct ShownByte {
  char text[tools::kEscapedNameStorage];
  explicit ShownByte(char c) {
    const char one[2] = {c, '\0'};
    tools::EscapeName(one, text);
  }
};

}  // namespace orvcat::lint
