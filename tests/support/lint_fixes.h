// Lint's fixes as its messages word them, made to a text literally, for the lint tests.
#pragma once

// Header-only, as lint_capture.h is: only the lint tests use it.

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

namespace orvcat::testing {

// A line of a text: where it begins and where its line end begins.
struct LineSpan {
  size_t begin;
  size_t end;
};

inline LineSpan LineOf(const std::string& text, int64_t line) {
  size_t begin = 0;
  for (int64_t n = 1; n < line; ++n) begin = text.find('\n', begin) + 1;
  size_t end = text.find('\n', begin);
  if (end == std::string::npos) end = text.size();
  if (end > begin && text[end - 1] == '\r') --end;
  return {begin, end};
}

// The text with one fix that message suggests made to line, literally as its words say; an
// empty string for a message whose fix is not among these.
inline std::vector<std::string> FixesOf(const std::string& text, int64_t line, int64_t column,
                                        const std::string& message) {
  std::vector<std::string> fixed;
  const LineSpan span = LineOf(text, line);
  const std::string content = text.substr(span.begin, span.end - span.begin);
  const auto withLine = [&](const std::string& replaced) {
    return text.substr(0, span.begin) + replaced + text.substr(span.end);
  };
  const auto has = [&](const char* words) { return message.find(words) != std::string::npos; };
  // The further fixes of a marker line that something besides a line end keeps from orvcat,
  // made to the line that begins at c[at]: its lead bytes or a second bar, and its kind letter.
  const auto fixLead = [&](std::string& c, size_t at) {
    if (has("take out what stands before the '|'")) c.erase(at, c.find('|', at) - at);
    if (has("take out one '|'")) c.erase(c.find('|', at), 1);
    if (const size_t w = message.find("and write '"); w != std::string::npos) {
      c[c.find('|', at) + 1] = message[w + 11];
    }
  };
  if (has("follows a CR without a LF")) {
    std::string c = content;
    const auto at = static_cast<size_t>(column - 1);
    c.insert(at, "\n");
    fixLead(c, at + 1);
    fixed.push_back(withLine(c));
    return fixed;
  }
  if (has("save the text without a byte order mark")) {
    std::string t = text.substr(3);
    fixLead(t, 0);
    fixed.push_back(t);
    return fixed;
  }
  if (const size_t at = message.find("write the line as '"); at != std::string::npos) {
    const size_t from = at + 19;
    fixed.push_back(withLine(message.substr(from, message.find("'; ", from) - from)));
  }
  if (has("put a blank right after its first '|'")) {
    fixed.push_back(withLine(content.substr(0, 1) + " " + content.substr(1)));
  }
  if (has("take out what stands before the '|'") || has("delete that byte before the '|'") ||
      has("delete what stands before the '|'")) {
    fixed.push_back(withLine(content.substr(content.find('|'))));
  }
  if (has("remove the NUL")) {
    std::string c = content;
    std::erase(c, '\0');
    fixed.push_back(withLine(c));
  }
  if (has("remove the 0x1A")) {
    std::string t = text;
    std::erase(t, '\x1A');
    fixed.push_back(t);
  }
  if (has("end the line after the name's '|'")) {
    std::string c = content;
    c.insert(c.find('|', 3) + 1, "\r\n");
    fixed.push_back(withLine(c));
  }
  if (has("put a '|' in place of the NUL")) {
    std::string c = content;
    c[2] = '|';
    fixed.push_back(withLine(c));
  }
  if (has("close the name with a '|' and end the line with CR LF")) {
    std::string c = content;
    c.replace(c.find('\r'), 1, "|\r\n");
    fixed.push_back(withLine(c));
  }
  if (has("put a LF after that CR") || has("put a LF after each of those CRs")) {
    std::string c = content;
    for (size_t at = c.find('\r'); at != std::string::npos; at = c.find('\r', at + 1)) {
      if (at + 1 < c.size() && c[at + 1] != '\n') c.insert(at + 1, "\n");
    }
    fixed.push_back(withLine(c));
  }
  if (has("take out the tab") || has("write one blank in")) {
    // The name's tabs: those at its edges taken out, the others each made one blank.
    std::string c = content;
    const size_t from = 3;
    size_t to = c.find('|', from);
    if (to == std::string::npos) to = c.size();
    size_t lead = from;
    while (lead < to && c[lead] == '\t') ++lead;
    size_t trail = to;
    while (trail > lead && c[trail - 1] == '\t') --trail;
    std::string name = c.substr(lead, trail - lead);
    std::replace(name.begin(), name.end(), '\t', ' ');
    fixed.push_back(withLine(c.substr(0, from) + name + c.substr(to)));
  }
  if (has("take it out")) {
    std::string c = content;
    std::erase_if(c, [](char b) { return static_cast<unsigned char>(b) < 0x20 || b == '\x7F'; });
    fixed.push_back(withLine(c));
  }
  // A UTF-8 name's plain forms: "write "X" as "Y", "Z" as 'W' and ...".
  if (const size_t w = message.find("; write \""); w != std::string::npos) {
    std::string c = content;
    for (size_t at = w + 8; at < message.size() && message[at] == '"';) {
      const size_t close = message.find('"', at + 1);
      const std::string from = message.substr(at + 1, close - at - 1);
      const size_t open = close + 5;  // past "\" as "
      const size_t end = message.find(message[open], open + 1);
      const std::string to = message.substr(open + 1, end - open - 1);
      for (size_t i = c.find(from); i != std::string::npos; i = c.find(from, i + to.size())) {
        c.replace(i, from.size(), to);
      }
      at = message.find('"', end + 1);
    }
    fixed.push_back(withLine(c));
  }
  if (has("write 'A' and end the line after the name")) {
    std::string c = content;
    c[1] = 'A';
    fixed.push_back(withLine(c.substr(0, c.find('|', 3) + 1)));
  }
  return fixed;
}

}  // namespace orvcat::testing
