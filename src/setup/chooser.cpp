// The category chooser: the category names as a lettered list, ten to a
// page, with one letter box per name.
#include <array>
#include <cstdint>
#include <string_view>

#include "game/comforts.h"
#include "game/state.h"
#include "platform/dos/text.h"
#include "platform/graphics/graph.h"
#include "pointer/pointer.h"
#include "setup/setup.h"
#include "widgets/buttons.h"
#include "words/wordlists.h"

namespace setup {

namespace {

using namespace platform;
using pointer::pointerDevice;

// Names on a page are numbered from 1 to 10, and that number is shared by the list, the boxes, the
// keys and the click tests. Changing it also means changing the letters, the columns and the click
// bands, which are laid out for ten.
constexpr int16_t categoriesPerPage = 10;
constexpr int16_t boxRowY = 213;
constexpr int16_t prevX = 10, nextX = 380, pagerY = 5;
// The chooser's viewport corner on the screen.
constexpr int viewX = 93, viewY = 140;

// The title by colour slot 1-5.
constexpr std::array<std::string_view, game::slotCount + 1> chooserTitles = {
    "",
    "Please Choose Category Number One",
    "Please Choose Category Number Two",
    "Please Choose Category Number Three",
    "Please Choose Category Number Four",
    "Please Choose Category Number Five",
};

// `page` and `lastPage` count from 0. `count` and `boxesRight` are derived from them by countNames
// and are valid only after it has run for the current page.
struct ChooserPage {
    int16_t page = 0;
    int16_t lastPage = 0;
    int16_t count = 0;
    int16_t boxesRight = 0;
};

int16_t categoryTotal() {
    return words::categoryCount;
}

// INDEX counts from 1; 0 would make substr throw, and 11 gives an empty text.
std::string_view letterOf(int index) {
    static constexpr std::string_view letters = "ABCDEFGHIJ";
    return letters.substr(index - 1, 1);
}

// Boxes stand 40 apart in viewport coordinates: box 1 at 15, box 3 at 95.
int16_t letterBoxX(int index) {
    return static_cast<int16_t>(15 + 40 * (index - 1));
}

void countNames(ChooserPage &page) {
    int16_t total = categoryTotal();
    // A page is full when more names follow it; otherwise the rest is counted from the last page's
    // start. With 23 names, page 2 gives 23 - 20 = 3; with 20 names, page 1 still gives 10.
    if (categoriesPerPage * page.page + categoriesPerPage < total) {
        page.count = categoriesPerPage;
    } else {
        page.count = static_cast<int16_t>(total - categoriesPerPage * page.lastPage);
    }
    // The right limit for clicks, in viewport coordinates: 3 boxes give 135, 10 give 415.
    page.boxesRight = static_cast<int16_t>(40 * page.count + 15);
}

void drawTitle(int colourSlot) {
    SetColor(Yellow);
    SetTextStyle(SmallFont, HorizDir, 4);
    SetUserCharSize(3, 2, 2, 1);
    SetTextJustify(LeftText, TopText);
    OutTextXY(60, 10, chooserTitles[colourSlot]);
    SetUserCharSize(1, 1, 1, 1);
    SetColor(LightGreen);
    OutTextXY(75, 30, "Click a letter box with the left mouse button");
}

void drawNameList(const ChooserPage &page) {
    SetColor(White);
    SetTextStyle(SmallFont, HorizDir, 4);
    SetUserCharSize(3, 2, 2, 1);
    SetTextJustify(LeftText, TopText);
    for (int i = 1; i <= page.count; ++i) {
        bool leftColumn = i <= 5;
        // Entries 1-5 fill the left column and 6-10 the right, so entry 7 stands at x 230, y 80.
        int y = 50 + 30 * ((i - 1) % 5);
        OutTextXY(leftColumn ? 20 : 230, y, letterOf(i));
        OutTextXY(leftColumn ? 45 : 255, y,
                  words::categoryNames[categoriesPerPage * page.page + i]);
    }
}

// The count is refreshed before anything is drawn, since the list, the boxes and the later hit
// tests all depend on it.
void drawPage(ChooserPage &page, int colourSlot) {
    countNames(page);
    ClearViewPort();
    SetColor(White);
    Rectangle(1, 1, 454, 255);
    if (page.page > 0) widgets::drawSmallButton(prevX, pagerY, "Prev");
    if (page.page < page.lastPage) widgets::drawSmallButton(nextX, pagerY, "Next");
    drawTitle(colourSlot);
    drawNameList(page);
    for (int i = 1; i <= page.count; ++i)
        widgets::drawLetterBox(letterBoxX(i), boxRowY, letterOf(i));
}

// With the comforts on, over the small button drawn at (BX, BY) of the viewport.
bool overDrawnSmall(int16_t bx, int16_t by, int16_t x, int16_t y) {
    return game::drawnBox(viewX, viewY, bx, by, game::smallButtonWidth, game::smallButtonHeight)
        .contains(x, y);
}

// Over "Prev" or "Next": with the comforts on, only where the button is drawn.
bool overPrev(int16_t x, int16_t y, const ChooserPage &page) {
    if (game::comfortsOn()) return page.page > 0 && overDrawnSmall(prevX, pagerY, x, y);
    // Fixed screen area, tested even when no "Prev" is drawn; turnPage then leaves the page number
    // as it is and just redraws.
    return pointer::Mouse::pointInRect(100, 145, 145, 160, x, y);
}

bool overNext(int16_t x, int16_t y, const ChooserPage &page) {
    if (game::comfortsOn()) return page.page < page.lastPage && overDrawnSmall(nextX, pagerY, x, y);
    return pointer::Mouse::pointInRect(480, 145, 520, 160, x, y);
}

bool isPagingKey(int16_t event) {
    return event == 'p' || event == 'P' || event == 'n' || event == 'N';
}

// Prev or Next by pointer or key: the page moves when it can and is drawn again.
void turnPage(ChooserPage &page, int colourSlot, int16_t event, int16_t x, int16_t y) {
    // The pointer is hidden while the page is redrawn and shown again afterwards.
    pointerDevice.hideCursor();
    bool backward = overPrev(x, y, page) || event == 'p' || event == 'P';
    bool forward = overNext(x, y, page) || event == 'n' || event == 'N';
    if (backward && page.page > 0) {
        --page.page;
    } else if (forward && page.page < page.lastPage) {
        ++page.page;
    }
    drawPage(page, colourSlot);
    pointerDevice.showCursor();
}

// The letter a key names on the page (1 = a or A), or 0.
int letterOfKey(int16_t event, const ChooserPage &page) {
    // The range follows the page's count: with 3 names only a to c count. Even a full page ends at
    // j, so the paging keys n and p never name a box.
    if (event >= 'a' && event < 'a' + page.count) return event - 'a' + 1;
    if (event >= 'A' && event < 'A' + page.count) return event - 'A' + 1;
    return 0;
}

// With the comforts on, the letter box drawn at screen (X, Y): 1 to the
// page's count, or 0.
int letterBoxAt(int16_t x, int16_t y, const ChooserPage &page) {
    for (int i = 1; i <= page.count; ++i) {
        game::DrawnBox box = game::drawnBox(viewX, viewY, letterBoxX(i), boxRowY,
                                            game::letterBoxWidth, game::letterBoxHeight);
        if (box.contains(x, y)) return i;
    }
    return 0;
}

bool acceptsClick(int16_t event, int16_t x, int16_t y, const ChooserPage &page) {
    if (game::comfortsOn()) return event == pointer::clickEvent && letterBoxAt(x, y, page) > 0;
    // Screen coordinates, limits excluded: a page of 3 boxes takes x from 115 to 234. The strip
    // includes the gaps between boxes, which chooserLetterAt assigns to a letter.
    return event == pointer::clickEvent && x > 114 && x < page.boxesRight + 100 && y > 350 &&
           y < 380;
}

}  // namespace

// C is the click's x relative to the viewport. Each band includes its upper end, so 95 gives
// letter 2 and 96 gives letter 3; outside 15 to 415 the answer is 0, which also keeps the search
// inside the table.
int chooserLetterAt(int c) {
    static constexpr std::array<int, 11> bandEnds = {0,   45,  95,  135, 175, 215,
                                                     255, 295, 335, 375, 415};
    if (c < 15 || c > bandEnds.back()) return 0;
    int letter = 1;
    while (c > bandEnds[letter]) ++letter;
    return letter;
}

// Draws into the current viewport, which must already have its corner at viewX, viewY for clicks
// to match the boxes. A slot outside 1 to slotCount returns at once, before the title table is
// indexed.
void chooseCategory(int colourSlot) {
    if (colourSlot < 1 || colourSlot > game::slotCount) return;
    ChooserPage page;
    // Subtracting 1 avoids an empty last page: 30 names end on page 2, 31 on page 3.
    page.lastPage = static_cast<int16_t>((categoryTotal() - 1) / categoriesPerPage);
    drawPage(page, colourSlot);
    pointerDevice.showCursor();
    game::dropTypeAhead();
    int16_t event = 0, x = 0, y = 0;
    for (;;) {
        event = pointerDevice.waitEvent(pointer::leftButton);
        pointerDevice.getPosition(x, y);
        if (overPrev(x, y, page) || overNext(x, y, page) || isPagingKey(event)) {
            turnPage(page, colourSlot, event, x, y);
        }
        // Tested after any page turn, so a letter is judged against the page now on screen.
        if (acceptsClick(event, x, y, page) || letterOfKey(event, page) > 0) break;
    }
    pointerDevice.hideCursor();
    int letter = letterOfKey(event, page);
    if (event == pointer::clickEvent) {
        letter = game::comfortsOn() ? letterBoxAt(x, y, page) : chooserLetterAt(x - 93);
    }
    // Without a box for the letter, the slot keeps its former category.
    if (letter == 0 || letter > page.count) return;
    widgets::pressLetterBox(letterBoxX(letter), boxRowY, letterOf(letter));
    // Category numbers start at 1 across all pages: the third name on page 2 is stored as 23.
    game::gameSettings.slotCategory[colourSlot] =
        static_cast<uint8_t>(categoriesPerPage * page.page + letter);
}

}  // namespace setup
