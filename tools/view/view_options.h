// The command line of orvcat-view.
#pragma once

#include <string>

#include "common/command_line.h"

namespace orvcat::view {

inline constexpr char kProgramName[] = "orvcat-view";

// The characters a text is written in, for the web pages and the topics written out.
enum class TextEncoding { kCp437, kLatin1, kUtf8 };

enum class ViewMode {
  kScreens,      // the menus and topics on the terminal
  kTopic,        // --topic: one topic on standard output
  kIndexSearch,  // --index-search: the topic an index search finds
  kCheck,        // --check: the whole check of the catalog against its text
  kHtml,         // --html: the help as web pages
};

struct ViewOptions {
  tools::ToolCommand command;  // what to do, and what was wrong
  ViewMode mode;
  std::string file;     // the FILE operand, or empty
  std::string text;     // --text, or empty
  std::string catalog;  // --catalog, or empty
  std::string name;     // --topic or --index-search
  char kind;            // --kind, or 0
  std::string htmlDir;  // --html
  TextEncoding encoding;
  bool encodingGiven;  // --encoding was given: a topic is written out in UTF-8 from it
  bool viKeys;         // --vi-keys: the screens take a vi user's keys
  bool chopLongLines;  // --chop-long-lines: long lines cut at the width, not wrapped
};

// Reads the command line in GNU style: options anywhere before "--", then [FILE].
ViewOptions ParseViewOptions(int argc, const char* const* argv);

// The text of --help.
const char* ViewUsageText();

}  // namespace orvcat::view
