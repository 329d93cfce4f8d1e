// Asking a question in the board panel or on the solitaire screen, taking
// a typed word or one of four boxes, and showing the verdict.
#include "words/ask.h"

#include <string>

#include "game/comforts.h"
#include "game/state.h"
#include "platform/graphics/graph.h"
#include "pointer/pointer.h"
#include "widgets/buttons.h"
#include "widgets/dialogs.h"
#include "widgets/imagebuffer.h"
#include "widgets/textentry.h"
#include "words/question.h"
#include "words/wordlists.h"

namespace words {

namespace {

using namespace platform;

// The board viewport and the screen strips left and right of it.
constexpr int boardLeft = 93, boardTop = 140, boardRight = 548, boardBottom = 396;
// The strips touch the board without overlapping it: columns 0-92 on the left, 549 to the screen
// edge on the right. The right strip must not be wider than the left, because both save buffers
// are sized from the left one.
constexpr int leftStripRight = 92, rightStripLeft = 549;

// One past the four answers, so a loop from 1 to quitChoice also covers "Quit" as the fifth box.
constexpr int quitChoice = 5;
constexpr int choiceRowY = 200;  // the boxes' top, board coordinates
constexpr std::size_t lineLimit = 48;

// Panel colours of the colour slots 1-5 (slots 4 and 5 darker than the pieces).
constexpr int panelColours[] = {White, LightRed, LightBlue, Yellow, Green, Magenta};

// Guards the lookups in slotCategory and panelColours; slot 0 means no slot and falls back to the
// first panel colour.
bool isSlot(uint8_t slot) {
    return slot >= 1 && slot <= game::slotCount;
}

// Slot and category are both range-checked before they index an array; either one out of range
// gives an empty name.
std::string_view categoryNameOfSlot(uint8_t slot) {
    if (!isSlot(slot)) return {};
    uint8_t category = game::gameSettings.slotCategory[slot];
    if (category < 1 || category > categoryCount) return {};
    return categoryNames[category];
}

std::string_view playerName(uint8_t player) {
    if (player < 1 || player > game::maxPlayers) return {};
    return game::gameSettings.playerNames[player];
}

bool answerPosValid() {
    return currentQuestion.answerPos >= 1 && currentQuestion.answerPos <= choiceCount;
}

// An answerPos outside 1..choiceCount gives an empty word rather than an index outside the
// choices.
std::string_view rightWord() {
    if (!answerPosValid()) return {};
    return currentQuestion.choices[currentQuestion.answerPos];
}

std::string boxLabel(int choice) {
    return choice == quitChoice ? "Quit" : std::string(1, char('0' + choice));
}

// Left edges in board coordinates: 35, 110, 185, 260 and 335. Drawing, pressing and choiceBoxAt
// share this formula and so stay in step; choiceAtColumn has zones of its own that must be changed
// separately.
int boxX(int choice) {
    return 35 + 75 * (choice - 1);
}

void setBoardViewPort() {
    SetViewPort(boardLeft, boardTop, boardRight, boardBottom, false);
}

void writeChoiceRows() {
    // Drawing everything twice, one pixel apart, thickens the strokes. The rows lie at y 85, 110,
    // 135 and 160, above the boxes at 200.
    for (int shift : {0, 1}) {
        for (int choice = 1; choice <= choiceCount; ++choice) {
            int y = 85 + 25 * (choice - 1);
            OutTextXY(20 + shift, y, std::to_string(choice) + ".");
            OutTextXY(45 + shift, y, currentQuestion.choices[choice]);
        }
    }
}

// The chosen box of one event, or 0 while the wait goes on. With the
// comforts on a click counts on a drawn box only.
int choiceOfEvent(int16_t event, int16_t x, int16_t y, bool comforts) {
    // Keys work the same with the comforts on or off; only a click depends on the pointer
    // position.
    if (event >= '1' && event <= '4') return event - '0';
    if (event == 'q' || event == 'Q') return quitChoice;
    if (event != pointer::clickEvent) return 0;
    if (comforts) return choiceBoxAt(x, y);
    // The bounds are exclusive: columns 136-499 and rows 336-369 of the screen, not of the board
    // viewport.
    if (!(135 < x && x < 500 && 335 < y && y < 370)) return 0;
    return choiceAtColumn(x);
}

// Quitting takes the last branch too, so the player who quits is shown the right word.
void showVerdict(uint8_t outcome, uint8_t layout) {
    constexpr std::string_view wrong = "Incorrect the answer is";
    if (outcome == outcomeCorrect) {
        widgets::messageBox(true, "Correct", "", layout);
    } else if (outcome == outcomeIncorrect && !game::gameSettings.trueOrFalse) {
        // In the four-box form the number is enough, since the panel lists the words by number.
        widgets::messageBox(false, wrong, std::to_string(currentQuestion.answerPos), layout);
    } else {
        widgets::messageBox(false, wrong, rightWord(), layout);
    }
}

}  // namespace

QuestionLines splitQuestionLines(std::string_view sentence) {
    std::string s = std::string(sentence) + " ";
    if (s.size() < lineLimit) return {s, ""};
    // P is the length of the first line, at most 47. With the last usable blank at index 40, p
    // stops at 41: the first line keeps that blank and the second starts with the next word. The
    // second line has no limit of its own.
    for (std::size_t p = lineLimit - 1; p >= 1; --p) {
        if (s[p - 1] == ' ') return {s.substr(0, p), s.substr(p)};
    }
    return {s.substr(0, lineLimit - 1), s.substr(lineLimit - 1)};  // no blank: cut hard
}

bool answerIsRight(std::string_view typed, std::string_view right) {
    if (game::comfortsOn()) return game::sameAnswerIgnoringCase(typed, right);
    return typed == right;
}

int choiceBoxAt(int x, int y) {
    for (int choice = 1; choice <= quitChoice; ++choice) {
        // The box is given in board coordinates with the viewport's origin, while X and Y are
        // screen pixels. The size must be the one the buttons are drawn with.
        game::DrawnBox box = game::drawnBox(boardLeft, boardTop, boxX(choice), choiceRowY,
                                            game::buttonWidth, game::buttonHeight);
        if (box.contains(x, y)) return choice;
    }
    return 0;
}

// The zones join without gaps from screen column 135 to 490, so a click between two boxes still
// chooses one. Column 200 gives d = 100 and thus box 2.
int choiceAtColumn(int x) {
    int d = x - 100;
    if (d >= 35 && d <= 95) return 1;
    if (d >= 96 && d <= 170) return 2;
    if (d >= 171 && d <= 250) return 3;
    if (d >= 251 && d <= 320) return 4;
    if (d >= 321 && d <= 390) return quitChoice;
    return 0;
}

void drawQuestionPanel() {
    ClearViewPort();
    uint8_t slot = game::questionSlot;
    // The slot colour fills the whole panel first; the white area drawn over it leaves a coloured
    // frame and a header band for the two names.
    SetFillStyle(SolidFill, panelColours[isSlot(slot) ? slot : 0]);
    Bar(1, 1, 454, 255);
    SetFillStyle(SolidFill, White);
    Bar(5, 30, 450, 251);

    SetColor(Black);
    SetTextJustify(RightText, TopText);
    SetTextStyle(SmallFont, HorizDir, 6);
    SetUserCharSize(7, 5, 2, 1);
    std::string_view name = playerName(game::currentPlayer);
    OutTextXY(430, 4, name);
    OutTextXY(430, 3, name);

    SetTextJustify(LeftText, TopText);
    std::string_view category = categoryNameOfSlot(slot);
    OutTextXY(20, 4, category);
    OutTextXY(20, 3, category);
    SetLineStyle(SolidLn, 0, NormWidth);
}

// Positions are relative to the current viewport: the board's for boardLayout, the full screen
// otherwise. Colour, font and justification are those the caller has set.
void drawQuestionText(uint8_t layout) {
    QuestionLines lines = splitQuestionLines(currentQuestion.text);
    bool boardPanel = layout == boardLayout;
    int x = boardPanel ? 20 : 120;
    int y = boardPanel ? 30 : 190;
    for (int shift : {0, 1}) {
        OutTextXY(x + shift, y, lines.first);
        OutTextXY(x + shift, y + 25, lines.second);
    }
}

void drawCategoryBanner() {
    SetFillStyle(SolidFill, Cyan);
    Bar(180, 75, 440, 110);
    SetColor(Black);
    SetTextStyle(TriplexScrFont, HorizDir, 5);
    SetUserCharSize(4, 5, 1, 1);
    SetTextJustify(CenterText, TopText);
    // The black copy goes first and the yellow one a pixel up and left over it, which leaves the
    // black as a shadow.
    std::string_view name = categoryNameOfSlot(1);
    OutTextXY(310, 70, name);
    SetColor(Yellow);
    OutTextXY(309, 69, name);
}

// The outcome is either correct or incorrect; outcomeQuit comes from askChoice alone.
void askTyped(uint8_t &outcome, uint8_t layout) {
    std::string right(rightWord());
    platform::String typed;
    if (layout == boardLayout) {
        widgets::enterAnswer(227, 145, right, typed, boardLayout);
    } else {
        widgets::enterAnswer(314, 400, right, typed, solitaireLayout);
    }
    outcome = answerIsRight(typed, right) ? outcomeCorrect : outcomeIncorrect;
}

void askChoice(uint8_t &outcome) {
    // The rows use the colour and font set by askQuestion, so they must be written before the hint
    // changes both.
    writeChoiceRows();
    for (int choice = 1; choice <= quitChoice; ++choice) {
        widgets::drawButton(int16_t(boxX(choice)), choiceRowY, boxLabel(choice));
    }
    SetColor(Green);
    SetTextJustify(LeftText, TopText);
    SetUserCharSize(1, 1, 1, 1);
    OutTextXY(100, 232, "Click a box with the left mouse button");

    // A click in the accepted band but outside every box's zone (screen
    // columns 491-499) chooses nothing, and the wait goes on.
    bool comforts = game::comfortsOn();
    pointer::pointerDevice.showCursor();
    // A key pressed before the boxes appeared could otherwise be taken as the answer.
    game::dropTypeAhead();
    int choice = 0;
    while (choice == 0) {
        int16_t event = pointer::pointerDevice.waitEvent(pointer::leftButton);
        int16_t x = 0, y = 0;
        pointer::pointerDevice.getPosition(x, y);
        choice = choiceOfEvent(event, x, y, comforts);
    }
    // The cursor is hidden before the pressed button is drawn, so that the two do not draw over
    // each other.
    pointer::pointerDevice.hideCursor();

    widgets::pressButton(int16_t(boxX(choice)), choiceRowY, boxLabel(choice));
    if (choice == quitChoice) {
        outcome = outcomeQuit;
    } else {
        outcome = choice == currentQuestion.answerPos ? outcomeCorrect : outcomeIncorrect;
    }
}

void askQuestion(uint8_t category, uint8_t &outcome, uint8_t layout) {
    // GetImage counts from the viewport's origin, so the full screen must be set before the strips
    // are saved.
    SetViewPort(0, 0, GetMaxX(), GetMaxY(), true);
    unsigned stripBytes = ImageSize(0, boardTop, leftStripRight, boardBottom);
    widgets::ImageBuffer leftStrip = widgets::takeImageBuffer(stripBytes);
    widgets::ImageBuffer rightStrip = widgets::takeImageBuffer(stripBytes);
    GetImage(0, boardTop, leftStripRight, boardBottom, leftStrip.get());
    GetImage(rightStripLeft, boardTop, GetMaxX(), boardBottom, rightStrip.get());

    composeQuestion(category);
    if (layout == boardLayout) {
        setBoardViewPort();
        drawQuestionPanel();
        SetTextJustify(LeftText, TopText);
        SetTextStyle(SmallFont, HorizDir, 6);
        SetUserCharSize(3, 2, 2, 1);
        SetColor(Black);
        drawQuestionText(layout);
        SetColor(Blue);
        setBoardViewPort();
    } else {
        SetUserCharSize(3, 2, 2, 1);
        SetTextJustify(LeftText, TopText);
        SetColor(Black);
        drawQuestionText(layout);
        drawCategoryBanner();
        // This selects the typed form below and makes showVerdict name the word instead of a box
        // number. The setting stays true after the return.
        game::gameSettings.trueOrFalse = true;
    }

    if (layout != boardLayout || game::gameSettings.trueOrFalse) {
        askTyped(outcome, layout);
    } else {
        askChoice(outcome);
    }
    // The verdict comes before the strips are restored, so whatever it draws over them is put back
    // as well.
    showVerdict(outcome, layout);

    SetViewPort(0, 0, GetMaxX(), GetMaxY(), true);
    widgets::restoreArea(0, boardTop, leftStrip);
    widgets::restoreArea(rightStripLeft, boardTop, rightStrip);
    // Both layouts return with the board viewport set, whichever one they drew in.
    setBoardViewPort();
}

}  // namespace words
