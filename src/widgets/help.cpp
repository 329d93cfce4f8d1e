// The instruction pages and their pager.
#include "widgets/help.h"

#include <cstdint>
#include <initializer_list>
#include <string>

#include "game/comforts.h"
#include "platform/dos/console.h"
#include "platform/dos/text.h"
#include "platform/graphics/graph.h"
#include "pointer/pointer.h"
#include "widgets/buttons.h"

namespace widgets {

namespace {

using namespace platform;
using pointer::pointerDevice;

// Shows pages of instructions one at a time and lets the reader move between them by mouse or key.
// Each page is a plain function that writes its lines into the current viewport, and a pager is
// just a table of such functions with its length. runHelpPager owns the loop: it waits for an
// event, has decide turn the event into a PagerStep, has pressChosen show the pressed button, then
// draws the page the step names. Drawing uses viewport coordinates, while pointer hits are tested
// in screen pixels, so the two sets of positions must be changed together.
struct PageLine {
    int16_t x, y;
    const char *text;
};

// The title is written twice, the second time one pixel lower, which thickens its strokes. It sets
// its own style and colour, and drawBody sets others, so the two can't be merged into one call.
void drawTitle(const char *title) {
    SetTextStyle(SmallFont, HorizDir, 7);
    SetColor(Red);
    OutTextXY(5, 25, title);
    OutTextXY(5, 26, title);
}

// Style and colour are set once for the whole page. Justification is left to drawPage, because x
// and y are meant as the top left corner of each line.
void drawBody(std::initializer_list<PageLine> lines) {
    SetTextStyle(SmallFont, HorizDir, 6);
    SetColor(Black);
    for (const PageLine &line : lines) OutTextXY(line.x, line.y, line.text);
}

void boardPage1() {
    drawTitle("\"  A Trivia Game\"");
    drawBody({
        {10, 55, "   The aim of the game is simple.  You"},
        {10, 70, "must move your token around the board and"},
        {10, 85, "collect five pieces to fill your token.  "},
        {10, 100, "You are awarded a colored piece everytime"},
        {10, 115, "you correctly answer a question of a"},
        {10, 130, "particular category."},
        {10, 145, "   Player 1 begins the game and continues"},
        {10, 160, "long as questions are answered correctly."},
        {10, 175, "An incorrect answer causes play to pass"},
        {10, 190, "to the next player."},
    });
}

// Without a title the text can start at y 40 instead of 55. Twelve lines in steps of 15 then end
// at 40 + 11 * 15 = 205, which keeps them above the page indicator at y 228.
void boardPage2() {
    drawBody({
        {5, 40, "  The current player is shown in yellow"},
        {10, 55, "above their token.  To begin your turn"},
        {10, 70, "either click on Roll or press R on the"},
        {10, 85, "keyboard."},
        {10, 100, "  The die will roll and display the number"},
        {10, 115, "of spaces to move.  Your token will move "},
        {10, 130, "that number of spaces and a question from "},
        {10, 145, "that category will appear."},
        {10, 160, "  Select the answer you belive is correct"},
        {10, 175, "by clicking the box or typing the letter on"},
        {10, 190, "the keyboard.  You will then be informed if"},
        {10, 205, "you choose wisely."},
    });
}

void boardPage3() {
    drawBody({
        {5, 40, "  You may change the options by choosing"},
        {10, 55, "SetUp.  This allows you to change each"},
        {10, 70, "category individually bu clicking on its"},
        {10, 85, "color box, change all categories using the"},
        {10, 100, "All box or let the computer choose the"},
        {10, 115, "categories by clicking the ? box.  You"},
        {10, 130, "may also select the type of question"},
        {10, 145, "either True and False (easy) or Multiple"},
        {10, 160, "Choose (harder); toggle the sound on or"},
        {10, 175, "off; and select the number of players."},
        {10, 190, "Making changes automatically starts a"},
        {10, 205, "new game."},
    });
}

void solitairePage1() {
    drawTitle("    Verbora - For Word Lovers");
    drawBody({
        {10, 55, "   Verbora is the board game for"},
        {10, 70, "Crossword Puzzle lovers.  This mode of"},
        {10, 85, "Verbora allows you to play a solitaire"},
        {10, 100, "game that will help build you vocabulary."},
        {10, 115, ""},
        {10, 130, "   To play simply click on the Ask Button"},
        {10, 145, "and a question will appear plus a hint.  "},
        {10, 160, "Type in your reponse and then hit the enter"},
        {10, 175, "key, then wait to see if you are correct."},
        {10, 190, "Your score is shown at the bottom."},
    });
}

void solitairePage2() {
    drawBody({
        {5, 40, "  You may click on the Setup button"},
        {10, 55, "to select a new category or turn the"},
        {10, 70, "sound on or off."},
    });
}

void contactPage() {
    drawBody({
        {10, 40, "  If you have any comments on this game"},
        {10, 55, "please contact the author at the address"},
        {10, 70, "below - any letters are answered.  If you"},
        {10, 85, "are interested in adding new categories"},
        {10, 100, "please write for the newest list."},
        {10, 115, ""},
        {10, 130, "    Tormaly"},
        {10, 145, "    12 Imaginary Lane"},
        {10, 160, "    Nowhere Town, Fable Province"},
        {10, 175, "    Z0Z 0Z0"},
        {10, 190, ""},
        {10, 205, "  "},
    });
}

constexpr int16_t buttonY = 5;
// Viewport columns. With the viewport's left edge at screen x 93, "Prev" is drawn from 93 + 10 =
// 103, inside the fixed hit column 100 to 145; moving a button here means moving its column in the
// functions below.
constexpr int16_t prevX = 10, doneX = 200, nextX = 380;
constexpr int16_t indicatorX = 380, indicatorY = 228;

String indicatorText(int16_t currentPage, int16_t pageCount) {
    String text(std::to_string(currentPage));
    text += " of ";
    text += std::to_string(pageCount);
    return text;
}

// The white bar stops one pixel short of each edge of the board viewport: 548 - 93 = 455 and 396 -
// 140 = 256 are the last column and row, and the bar covers 1 to 454 and 1 to 255.
void clearPage() {
    ClearViewPort();
    SetFillStyle(SolidFill, White);
    Bar(1, 1, 454, 255);
}

// Page numbers count from 1 and the table from 0. The justification is set here for each page, so
// a page doesn't depend on what was drawn before it. The caller must pass a page within the table.
void drawPage(const HelpPage *pages, int16_t page) {
    SetTextJustify(LeftText, TopText);
    pages[page - 1]();
}

// The pager buttons' columns in screen pixels; the hit rectangles are these
// columns between y 145 and 160.
bool inNextColumn(int16_t x) {
    return x >= 480 && x <= 520;
}
bool inPrevColumn(int16_t x) {
    return x >= 100 && x <= 145;
}
bool inDoneColumn(int16_t x) {
    return x >= 300 && x <= 340;
}

// With the comforts on, the pager buttons are hit where they are drawn.
bool onDrawnPagerButton(int16_t buttonX, int16_t x, int16_t y) {
    // The upper left corner of the board viewport on the screen, the same one the callers set; the
    // button's own coordinates are relative to it.
    constexpr int viewX = 93, viewY = 140;
    return game::drawnBox(viewX, viewY, buttonX, buttonY, game::smallButtonWidth,
                          game::smallButtonHeight)
        .contains(x, y);
}

bool onPagerButton(int16_t x, int16_t y) {
    if (game::comfortsOn()) {
        return onDrawnPagerButton(nextX, x, y) || onDrawnPagerButton(prevX, x, y) ||
               onDrawnPagerButton(doneX, x, y);
    }
    // Only this test looks at the row. Once the wait has ended, buttonChosen goes by the column
    // alone when the comforts are off.
    return y >= 145 && y <= 160 && (inNextColumn(x) || inPrevColumn(x) || inDoneColumn(x));
}

// The upper bound matches the four pages runHelpPager accepts. A digit above the actual page count
// still passes here and is sorted out in decide.
bool isDigitKey(int16_t event) {
    return event >= '1' && event <= '4';
}

bool isPagerKey(int16_t event) {
    for (char key : {'p', 'P', 'n', 'N', 'd', 'D'}) {
        if (event == key) return true;
    }
    return isDigitKey(event);
}

enum class PagerButton { none, next, prev, done };

// Which of Next, Prev and Done the event chooses: a key of its own names
// one; any other event goes by the pointer's column.
PagerButton buttonChosen(int16_t event, int16_t x, int16_t y) {
    if (event == 'n' || event == 'N') return PagerButton::next;
    if (event == 'p' || event == 'P') return PagerButton::prev;
    if (event == 'd' || event == 'D') return PagerButton::done;
    // Reached by clicks and by keys that name no button, such as a digit beyond the last page, so
    // the pointer's place decides for those too.
    if (game::comfortsOn()) {
        if (onDrawnPagerButton(nextX, x, y)) return PagerButton::next;
        if (onDrawnPagerButton(prevX, x, y)) return PagerButton::prev;
        if (onDrawnPagerButton(doneX, x, y)) return PagerButton::done;
        return PagerButton::none;
    }
    if (inNextColumn(x)) return PagerButton::next;
    if (inPrevColumn(x)) return PagerButton::prev;
    if (inDoneColumn(x)) return PagerButton::done;
    return PagerButton::none;
}

// What one event leads to. Both the indicator and a button can be marked pressed, when a digit
// names no page and the pointer is over a button.
struct PagerStep {
    bool indicatorPressed = false;
    PagerButton button = PagerButton::none;
    int16_t page = 0;  // 0: "Done"
};

// Works out the step without drawing or changing anything, which lets pagerTurn use it on its own.
// The page starts as the current one, so an event that chooses nothing keeps it.
PagerStep decide(int16_t event, int16_t x, int16_t y, int16_t currentPage, int16_t pageCount) {
    PagerStep step;
    step.page = currentPage;
    if (isDigitKey(event)) {
        step.indicatorPressed = true;
        // With 3 pages, "2" gives page 2 at once and the pointer is ignored. "4" is beyond the
        // last page, so it falls through to the button under the pointer, or keeps the current
        // page if there is none.
        if (event - '0' <= pageCount) {
            step.page = static_cast<int16_t>(event - '0');
            return step;
        }
    }
    step.button = buttonChosen(event, x, y);
    switch (step.button) {
        case PagerButton::next:
            // The pages form a ring: Next on page 3 of 3 gives 1, and Prev on page 1 gives 3.
            step.page = currentPage < pageCount ? static_cast<int16_t>(currentPage + 1) : 1;
            break;
        case PagerButton::prev:
            step.page = currentPage > 1 ? static_cast<int16_t>(currentPage - 1) : pageCount;
            break;
        case PagerButton::done:
            step.page = 0;
            break;
        case PagerButton::none:
            break;
    }
    return step;
}

// Must run before the current page changes: the indicator is pressed with the text it already
// shows, the old page number.
void pressChosen(const PagerStep &step, int16_t currentPage, int16_t pageCount) {
    if (step.indicatorPressed) {
        pressSmallButton(indicatorX, indicatorY, indicatorText(currentPage, pageCount));
    }
    switch (step.button) {
        case PagerButton::next:
            pressSmallButton(nextX, buttonY, "Next");
            break;
        case PagerButton::prev:
            pressSmallButton(prevX, buttonY, "Prev");
            break;
        case PagerButton::done:
            pressSmallButton(doneX, buttonY, "Done");
            break;
        case PagerButton::none:
            break;
    }
}

}  // namespace

// The extern declarations in help.h give these const tables external linkage; without that include
// they would be private to this unit. A count larger than the list would leave null entries, which
// drawPage would call.
const HelpPage boardHelpPages[boardHelpPageCount] = {boardPage1, boardPage2, boardPage3,
                                                     contactPage};
const HelpPage solitaireHelpPages[solitaireHelpPageCount] = {solitairePage1, solitairePage2,
                                                             contactPage};

void drawPagerFrame(int16_t currentPage, int16_t pageCount) {
    drawSmallButton(prevX, buttonY, "Prev");
    drawSmallButton(doneX, buttonY, "Done");
    drawSmallButton(nextX, buttonY, "Next");
    drawSmallButton(indicatorX, indicatorY, indicatorText(currentPage, pageCount));
}

// The position's y comes last here, because it has a default, but third in decide.
int16_t pagerTurn(int16_t event, int16_t x, int16_t currentPage, int16_t pageCount, int16_t y) {
    return decide(event, x, y, currentPage, pageCount).page;
}

void runHelpPager(const HelpPage *pages, int16_t pageCount) {
    // A missing table or a count outside 1 to 4 returns before anything is drawn. The limit of 4
    // goes with the digit keys.
    if (pages == nullptr || pageCount < 1 || pageCount > 4) return;
    int16_t currentPage = 1;
    SetTextJustify(LeftText, TopText);
    clearPage();
    drawPagerFrame(currentPage, pageCount);
    drawPage(pages, currentPage);
    Delay(100);
    for (;;) {
        pointerDevice.showCursor();
        int16_t event = 0, x = 0, y = 0;
        do {
            event = pointerDevice.waitEvent(pointer::leftButton);
            pointerDevice.getPosition(x, y);
        } while (!onPagerButton(x, y) && !isPagerKey(event));
        // The cursor is shown for the wait only and hidden before each drawing step, so the
        // function also returns with it hidden.
        pointerDevice.hideCursor();
        PagerStep step = decide(event, x, y, currentPage, pageCount);
        pressChosen(step, currentPage, pageCount);
        bool pagerDone = step.page == 0;
        // The page is drawn again even if its number has not changed. For "Done" the last page
        // stays on the screen, and clearing it is left to the caller.
        if (!pagerDone) {
            currentPage = step.page;
            clearPage();
            drawPage(pages, currentPage);
            drawPagerFrame(currentPage, pageCount);
        }
        Delay(100);
        if (pagerDone) return;
    }
}

void showBoardHelp() {
    runHelpPager(boardHelpPages, boardHelpPageCount);
}

void showSolitaireHelp() {
    runHelpPager(solitaireHelpPages, solitaireHelpPageCount);
}

}  // namespace widgets
