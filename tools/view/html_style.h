// The style sheet and the scripts of the exported help pages.
#pragma once

namespace orvcat::view {

// Every page's style: long lines wrap at the screen's width; a run of box drawing keeps its
// lines whole and shrinks its font to fit (class "box", its widest line in --w).
extern const char kPageStyle[];

// The index page's search over words.js: reads ?q= from the address, shows the form and
// lists the pages that hold a word beginning with each word asked. Defines orvcatWords,
// which words.js calls; without script the form stays hidden and every link works.
extern const char kSearchScript[];

}  // namespace orvcat::view
