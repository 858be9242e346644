// The worked example of the catalog format: its text and its catalog.
#pragma once

#include <string>

#include "support/records.h"

namespace orvcat::testing {

// The worked example of the catalog format: lines ended by CR LF, whose marker lines end at
// the offsets 13, 42, 54, 65, 75, 89, 100, 110, 124 and 135.
inline const std::string kWorkedExampleText =
    "|T|welcome|\r\nPlain text line.\r\n|M|setup|\r\n|M|basics|\r\n|N|index|\r\n|C|help|\r\n"
    "|T|appendix|\r\n|M|print|\r\n|S|note|\r\n|N|glossary|\r\n|A|about|\r\n";

// The 182 plain bytes of its catalog.
inline const std::string kWorkedExampleCatalog =
    "#MK|" + Rec('T', "WELCOME", 13) + Rec('M', "BASICS", 54) + Rec('M', "SETUP", 42) +
    Rec('T', "APPENDIX", 89) + Rec('M', "PRINT", 100) + "#JJ|" + Rec('N', "GLOSSARY", 124) +
    Rec('N', "INDEX", 65) + "#CZ|" + Rec('C', "HELP", 75) + Bare('S', "NOTE") + Bare('A', "ABOUT") +
    "#AA|" + Rec('T', "APPENDIX", 89) + Rec('T', "WELCOME", 13);

}  // namespace orvcat::testing
