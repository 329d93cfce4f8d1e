// Typed text: the line editor with its underscore cursor, the answer field
// with its masked hint, and the player-name dialog.
#include "widgets/textentry.h"

#include <algorithm>
#include <string>

#include "game/comforts.h"
#include "game/state.h"
#include "platform/dos/console.h"
#include "platform/graphics/graph.h"
#include "widgets/imagebuffer.h"

namespace widgets {

namespace {

using namespace platform;

// Reads text typed on a graphics screen and draws the boxes around it. editLine is the core: it
// keeps the typed text and the graphics position in step, so that the position is where the next
// character goes and where the cursor stands. enterAnswer and enterPlayerName draw their
// surroundings, set left justification, text style and colour, and then hand over to it. The
// erasing helpers measure text in the current style, so that style must not change while a line is
// being edited.
constexpr char enterKey = 13;
constexpr char backspaceKey = 8;
constexpr unsigned beepHz = 220;
constexpr unsigned beepMs = 200;
constexpr uint8_t boardLayoutCode = 1;  // words::boardLayout
constexpr std::string_view cursorText = "_";

void restoreFill(const FillSettingsType &fill) {
    SetFillStyle(fill.pattern, fill.color);
}

// The background of TEXT at (x, y), solid in COLOUR.
void fillBehind(int x, int y, std::string_view text, int colour) {
    SetFillStyle(SolidFill, colour);
    Bar(x, y, x + TextWidth(text), y + TextHeight(text));
}

// The cursor at the current position, drawn in the current colour.
void drawCursor(int backgroundColour) {
    // OutTextXY leaves the current position alone, so the next typed character lands where the
    // cursor was.
    drawTextOnBackground(GetX(), GetY(), cursorText, backgroundColour);
}

// The cursor painted over in the background colour; the colour is put back.
void eraseCursor(int backgroundColour) {
    int colour = GetColor();
    SetColor(backgroundColour);
    drawTextOnBackground(GetX(), GetY(), cursorText, backgroundColour);
    SetColor(colour);
}

// Needs a text that is not empty, as at1 counts from 1 and the last character is at size(). The
// character and the cursor after it are painted over together, then the position moves back by the
// character's width, ready for the next key.
void eraseLastCharacter(platform::String &text, int backgroundColour) {
    std::string last(1, text.at1(text.size()));
    int back = GetX() - TextWidth(last);
    int colour = GetColor();
    SetColor(backgroundColour);
    drawTextOnBackground(back, GetY(), last + std::string(cursorText), backgroundColour);
    SetColor(colour);
    MoveTo(back, GetY());
    text.assign(text.view().substr(0, text.size() - 1));
}

void beep() {
    Sound(beepHz);
    Delay(beepMs);
    NoSound();
}

// ASCII letters and digits only; "x-ray" becomes "*-***".
bool isMasked(char c) {
    return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

void drawSunkenBox(int left, int top, int right, int bottom, int fillColour) {
    SetFillStyle(SolidFill, fillColour);
    Bar(left - 5, top - 5, right + 5, bottom + 5);
}

// Draws two frames in one go, the second shifted down by d, or up if d is negative. Dark lines at
// the top and left with white ones at the bottom and right make the boxes look pressed in.
void drawSunkenEdges(int left, int top, int right, int bottom, int d) {
    SetColor(Black);
    Rectangle(left - 5, top - 5, right + 5, bottom + 5);
    Rectangle(left - 5, top - 5 + d, right + 5, bottom + 5 + d);
    SetColor(DarkGray);
    for (int shift : {0, d}) {
        Line(left - 4, top - 4 + shift, right + 4, top - 4 + shift);
        Line(left - 4, top - 4 + shift, left - 4, bottom + 4 + shift);
    }
    SetColor(White);
    for (int shift : {0, d}) {
        Line(left - 4, bottom + 4 + shift, right + 4, bottom + 4 + shift);
        Line(right + 4, bottom + 4 + shift, right + 4, top - 4 + shift);
    }
}

// Leaves centred justification and a smaller text style behind, which is why enterAnswer sets both
// again before it draws the hint.
void writePrompt(int x, int y, uint8_t layout) {
    constexpr std::string_view prompt = "Type in your answer and hit return to continue";
    SetTextJustify(CenterText, TopText);
    if (layout == boardLayoutCode) {
        SetColor(Green);
        SetTextStyle(SmallFont, HorizDir, 5);
        OutTextXY(x, y - 40, prompt);
    } else {
        SetColor(Black);
        SetTextStyle(SmallFont, HorizDir, 4);
        OutTextXY(x + 5, y - 20, prompt);
    }
}

}  // namespace

std::string maskedHint(std::string_view rightWord) {
    std::string hint(rightWord);
    for (char &c : hint) {
        if (isMasked(c)) c = '*';
    }
    return hint;
}

std::string makeHint(std::string_view rightWord, const std::function<int(int)> &random) {
    std::string hint = maskedHint(rightWord);
    bool anyShown =
        std::any_of(rightWord.begin(), rightWord.end(), [](char c) { return c != ' '; });
    // Without this return the loop below would never end for a word of blanks.
    if (!anyShown) return hint;  // nothing to reveal: the hint stays as it is
    int len = static_cast<int>(rightWord.size());
    std::size_t k = 0;
    do {
        // The clamp keeps an out-of-range draw inside the word. A blank is drawn again, so random
        // must reach another position sooner or later. For "cat" and a draw of 1 the hint is
        // "*a*".
        k = static_cast<std::size_t>(std::clamp(random(len), 0, len - 1));
        hint[k] = rightWord[k];
    } while (rightWord[k] == ' ');
    return hint;
}

void drawTextOnBackground(int x, int y, std::string_view text, int colour) {
    FillSettingsType fill{};
    GetFillSettings(fill);
    fillBehind(x, y, text, colour);
    restoreFill(fill);
    OutTextXY(x, y, text);
}

// Unlike drawTextOnBackground this uses OutText, which moves the current position past the text
// when it is left-justified. The background is measured first, while the position is still at the
// start.
void drawTextAtCursor(std::string_view text, int colour) {
    FillSettingsType fill{};
    GetFillSettings(fill);
    fillBehind(GetX(), GetY(), text, colour);
    restoreFill(fill);
    OutText(text);
}

void drawCharAtCursor(char character, int colour) {
    drawTextAtCursor(std::string_view(&character, 1), colour);
}

void editLine(platform::String &text, int x, int y, int backgroundColour, int limit) {
    text = "";
    // The limit can't exceed what the string holds. With a limit of 0 the text is emptied and the
    // function returns without reading a key.
    limit = std::clamp(limit, 0, static_cast<int>(platform::String::capacity()));
    if (limit == 0) return;
    MoveTo(x, y);
    drawCursor(backgroundColour);
    game::dropTypeAhead();  // with the comforts on, the line starts empty
    TextWanted(true);
    for (;;) {
        char key = ReadKey();
        int n = static_cast<int>(text.size());
        if (key == enterKey) {
            TextWanted(false);
            eraseCursor(backgroundColour);
            return;
        }
        if (key == backspaceKey) {
            if (n > 0) eraseLastCharacter(text, backgroundColour);
        } else if (n < limit) {
            eraseCursor(backgroundColour);
            text += key;
            drawCharAtCursor(key, backgroundColour);
        } else {
            beep();
        }
        // The cursor shows only while another character fits. With a limit of 3 it disappears
        // after the third character, a fourth key beeps, and Backspace brings it back.
        if (static_cast<int>(text.size()) < limit) drawCursor(backgroundColour);
    }
}

void enterAnswer(int x, int y, std::string_view rightWord, platform::String &typedWord,
                 uint8_t layout) {
    SetFillStyle(SolidFill, LightGray);
    SetTextStyle(SmallFont, HorizDir, 6);
    int len = static_cast<int>(rightWord.size());
    // One "W" more than the word has letters, leaving room for the cursor. The text style must
    // already be set, as the width depends on it.
    std::string measure(rightWord.size() + 1, 'W');
    int w = TextWidth(measure);
    int bottom = y + TextHeight(measure);
    // The right edge is counted from the left one, so an odd width isn't lost to rounding: x 300
    // and w 61 give 270 and 331.
    int left = x - w / 2, right = left + w;
    // Distance from the answer box to the hint box: below it on the board, above it in the other
    // layout.
    int d = layout == boardLayoutCode ? 65 : -125;

    drawSunkenBox(left, y, right, bottom, LightGray);
    drawSunkenBox(left, y + d, right, bottom + d, LightRed);
    drawSunkenEdges(left, y, right, bottom, d);
    std::string hint = makeHint(rightWord, Random);

    writePrompt(x, y, layout);
    SetColor(LightRed);
    SetTextStyle(SmallFont, HorizDir, 6);
    SetTextJustify(RightText, TopText);
    if (layout == boardLayoutCode) OutTextXY(left - 5, y + d, "Hint:");
    SetTextJustify(LeftText, TopText);
    SetColor(Black);
    OutTextXY(left, y + d, hint);

    // The word's length is the limit, so a longer answer can't be typed, and an empty word returns
    // at once.
    editLine(typedWord, left, y, LightGray, len);
    SetLineStyle(SolidLn, 0, NormWidth);
    if (layout != boardLayoutCode) {
        SetFillStyle(SolidFill, Cyan);
        Bar(200, 395, 400, 425);
    }
}

void enterPlayerName(int playerNumber) {
    if (playerNumber < 1 || playerNumber > game::maxPlayers) return;
    // One pixel more on each side than the box from (50, 90) to (410, 190), because its thick
    // outline is drawn three pixels wide and reaches past the corners.
    ImageBuffer saved = saveArea(49, 89, 411, 191);
    SetLineStyle(SolidLn, 0, ThickWidth);
    SetTextJustify(CenterText, TopText);
    SetColor(Blue);
    SetFillStyle(SolidFill, White);
    const PointType corners[] = {{50, 90}, {410, 90}, {410, 190}, {50, 190}};
    FillPoly(4, corners);
    SetFillStyle(SolidFill, Blue);
    Bar(50, 90, 410, 110);

    SetTextStyle(SmallFont, HorizDir, 6);
    SetColor(White);
    OutTextXY(230, 90, "Player " + std::to_string(playerNumber));
    SetColor(Green);
    SetTextStyle(SmallFont, HorizDir, 4);
    OutTextXY(230, 175, "Type up to 12 letters and hit enter to continue");
    SetColor(Black);
    SetTextStyle(SmallFont, HorizDir, 6);
    OutTextXY(230, 115, "Enter Player's name");

    SetTextJustify(LeftText, TopText);
    // Edits the stored name in place. It is emptied first, so Enter alone leaves an empty name,
    // not the former one.
    editLine(game::gameSettings.playerNames[playerNumber], 180, 145, White, playerNameLimit);
    restoreArea(49, 89, saved);
    SetLineStyle(SolidLn, 0, NormWidth);
}

}  // namespace widgets
