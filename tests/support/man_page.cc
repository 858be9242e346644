/*
 * Loads a man page source and takes it apart for tests. A page from ManPageSource goes to
 * ManSection, which returns the raw lines of one section; MacroText then turns a font macro line
 * into shown text, splitting it with MacroArguments and decoding each argument with RoffText. The
 * functions keep no state between calls.
 */
#include "support/man_page.h"

#include <sstream>

#include "support/run_binary.h"

namespace orvcat::testing {

std::string ManPageSource(const std::string& name) {
  return ReadFileBytes(std::string(ORVCAT_SOURCE_DIR) + "/docs/man/" + name + ".1");
}

namespace {

std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  // getline drops the line feed, and a final line without one is still returned.
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

}  // namespace

std::vector<std::string> ManSection(const std::string& page, const std::string& heading) {
  std::vector<std::string> section;
  bool inside = false;
  for (const std::string& line : Lines(page)) {
    if (line.rfind(".SH ", 0) == 0) {
      if (inside) break;
      // The whole line must match, so a heading quoted in the source has to be passed with its
      // quotes.
      inside = line == ".SH " + heading;
      continue;
    }
    if (inside) section.push_back(line);
  }
  return section;
}

std::vector<std::string> MacroArguments(const std::string& line) {
  std::vector<std::string> arguments;
  size_t at = line.find(' ');
  while (at != std::string::npos && at < line.size()) {
    while (at < line.size() && line[at] == ' ') ++at;
    if (at == line.size()) break;
    std::string argument;
    if (line[at] == '"') {
      // Traced on "a ""b""" (quotes included): each doubled quote adds one quote and skips its
      // partner, the lone last one ends the argument, giving a "b". Without a closing quote the
      // argument runs to the end of the line.
      for (++at; at < line.size(); ++at) {
        if (line[at] != '"') {
          argument += line[at];
        } else if (at + 1 < line.size() && line[at + 1] == '"') {
          argument += '"';
          ++at;
        } else {
          ++at;
          break;
        }
      }
    } else {
      const size_t end = line.find(' ', at);
      argument = line.substr(at, end == std::string::npos ? std::string::npos : end - at);
      at = end;
    }
    arguments.push_back(argument);
  }
  return arguments;
}

std::string RoffText(const std::string& escaped) {
  struct Escape {
    const char* roff;
    const char* shown;
  };
  static const Escape kEscapes[] = {
      {"\\e", "\\"}, {"\\-", "-"}, {"\\(aq", "'"}, {"\\(dq", "\""}, {"\\&", ""}};
  std::string text;
  for (size_t at = 0; at < escaped.size();) {
    bool replaced = false;
    for (const Escape& escape : kEscapes) {
      const std::string roff = escape.roff;
      if (escaped.compare(at, roff.size(), roff) == 0) {
        // Replaced text is not scanned again, so \e followed by - gives a backslash and a dash,
        // not an escape.
        text += escape.shown;
        at += roff.size();
        replaced = true;
        break;
      }
    }
    if (!replaced) text += escaped[at++];
  }
  return text;
}

std::string MacroText(const std::string& line) {
  const std::string macro = line.substr(0, line.find(' '));
  // The length counts the dot: .B has two characters, .BR three. So ".BR orvcat (1)" gives
  // "orvcat(1)", while ".B a b" gives "a b".
  const bool alternating = macro.size() == 3;
  std::string text;
  for (const std::string& argument : MacroArguments(line)) {
    if (!text.empty() && !alternating) text += ' ';
    text += RoffText(argument);
  }
  return text;
}

}  // namespace orvcat::testing
