// Reads the sources of the man pages in docs/man as the tests that check them need them.
#pragma once

#include <string>
#include <vector>

namespace orvcat::testing {

// The bytes of the page docs/man/NAME.1 of the source tree.
std::string ManPageSource(const std::string& name);

// The lines of section heading (".SH HEADING") of page, up to the next section; empty when
// the page has no such section.
std::vector<std::string> ManSection(const std::string& page, const std::string& heading);

// The arguments of a macro line (".B \"a b\" c" gives "a b" and "c"), as roff splits them:
// a quoted argument runs to the next lone '"' ("" stands for one), any other to a blank.
std::vector<std::string> MacroArguments(const std::string& line);

// The text roff shows for escaped: \e as a backslash, \- as '-', \(aq and \(dq as the
// quotes, \& as nothing. Any other escape is kept as it stands, so that a test sees it.
std::string RoffText(const std::string& escaped);

// The text a font macro line shows: the arguments of .B and .I joined by blanks, those of
// the alternating macros (.BI, .BR, .IB, .IR, .RB, .RI) joined directly, each read by RoffText.
std::string MacroText(const std::string& line);

}  // namespace orvcat::testing
