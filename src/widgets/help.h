// The instruction pages of both games: a few pages in the board panel with
// "Prev", "Done" and "Next" and a page indicator.
#pragma once

#include <cstdint>

namespace widgets {

void showBoardHelp();
void showSolitaireHelp();

// One page of text, drawn into the current viewport.
using HelpPage = void (*)();

constexpr int16_t boardHelpPageCount = 4;
constexpr int16_t solitaireHelpPageCount = 3;

// The pages of each pager, first to last; the last is the contact page.
extern const HelpPage boardHelpPages[boardHelpPageCount];
extern const HelpPage solitaireHelpPages[solitaireHelpPageCount];

// Show PAGES (PAGECOUNT of them, 1-4) from page 1 until "Done" is chosen.
// The pager buttons are hit in screen pixels, as the callers set the board
// viewport (93, 140)-(548, 396).
void runHelpPager(const HelpPage *pages, int16_t pageCount);

// "Prev", "Done", "Next" and the page indicator ("2 of 4").
void drawPagerFrame(int16_t currentPage, int16_t pageCount);

// The pager's decision for an event that ended its wait, with the pointer at
// screen (X, Y): the page to show next (1 to pageCount), or 0 for "Done";
// CURRENTPAGE when the event changes nothing. A key n, p or d decides even
// while the pointer rests in the column of another button. Y counts only
// with the comforts on; the default lies on the buttons' row.
constexpr int16_t pagerButtonRowY = 150;
int16_t pagerTurn(int16_t event, int16_t x, int16_t currentPage, int16_t pageCount,
                  int16_t y = pagerButtonRowY);

}  // namespace widgets
