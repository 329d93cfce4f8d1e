// Buttons and boxes: face, outline, label, underline, bevel, in that order,
// so the bevel drawn last wins wherever elements touch.
#include "widgets/buttons.h"

#include "platform/dos/console.h"
#include "platform/graphics/graph.h"

namespace widgets {
namespace {

using namespace platform;

// Each button is painted from a Kind, which holds its measurements, and a Look, which selects the
// colours and the label's shift. The drawing steps share the graphics library's current font,
// justification and colour, so their order matters: drawFace sets the font that the label and
// underline rely on, and drawLabel leaves the colour the underline uses. The press functions block
// for pressDelay between the pressed and the raised look. Nothing is saved from the screen; each
// look simply paints over the one before.
enum class Look { raised, pressed, dim };

// One kind of button: its size, label size and where the label goes.
struct Kind {
    // Offsets to the far corner, not pixel counts: a width of 60 draws from x to x + 60, which is
    // 61 columns.
    int width, height;
    int textSize;
    int horizJustify, vertJustify;
    int labelDx, labelDy;      // raised label, from the top-left corner
    int pressedDx, pressedDy;  // how far the pressed label moves
    bool bold;
};

// With its corner at (100, 200) the raised label is anchored at (130, 204) and the pressed one at
// (132, 205).
constexpr Kind kButton = {60, 25, 5, CenterText, TopText, 30, 4, 2, 1, true};
// The pressed shift is zero here and for the small button, so only the colours and the bevel show
// the press.
constexpr Kind kLetterBox = {30, 25, 5, CenterText, TopText, 15, 4, 0, 0, true};
constexpr Kind kSmallButton = {40, 18, 4, CenterText, TopText, 20, 3, 0, 0, false};

// Built on each call because the size is the caller's. A 200 by 40 panel puts its label at (100,
// 18), two pixels above the middle.
Kind panelKind(int width, int height) {
    return {width, height, 5, CenterText, CenterText, width / 2, height / 2 - 2, 2, 0, true};
}

// An exact, case-sensitive match on the text: changing a button's wording to "QUIT" would also
// lose its red colours.
bool isQuit(std::string_view label) {
    return label == "Quit";
}

int faceColour(std::string_view label) {
    return isQuit(label) ? LightRed : LightGray;
}

// The pressed test comes before the Quit test, so a pressed Quit has a dark gray label and only a
// dim one has a red label.
int labelColour(Look look, std::string_view label) {
    if (look == Look::raised) return Black;
    if (look == Look::pressed) return DarkGray;
    return isQuit(label) ? Red : DarkGray;
}

// Select the label font and fill the face; the fill's edge is drawn in black.
void drawFace(int x, int y, const Kind &kind, std::string_view label) {
    // Must run before drawLabel and underlineFirstLetter, which set no font or justification
    // themselves.
    SetTextStyle(SmallFont, HorizDir, kind.textSize);
    SetTextJustify(kind.horizJustify, kind.vertJustify);
    SetColor(Black);
    SetFillStyle(SolidFill, faceColour(label));
    int x2 = x + kind.width, y2 = y + kind.height;
    // The casts are needed because braces do not allow an int variable to narrow to int16_t.
    const PointType corners[] = {{static_cast<int16_t>(x), static_cast<int16_t>(y)},
                                 {static_cast<int16_t>(x2), static_cast<int16_t>(y)},
                                 {static_cast<int16_t>(x2), static_cast<int16_t>(y2)},
                                 {static_cast<int16_t>(x), static_cast<int16_t>(y2)}};
    FillPoly(4, corners);
}

// Goes over the black edge left by drawFace; only the pressed look changes its colour.
void drawOutline(int x, int y, const Kind &kind, Look look) {
    SetColor(look == Look::pressed ? DarkGray : Black);
    Rectangle(x, y, x + kind.width, y + kind.height);
}

void drawLabel(int x, int y, const Kind &kind, Look look, std::string_view label) {
    SetColor(labelColour(look, label));
    int lx = x + kind.labelDx, ly = y + kind.labelDy;
    if (look == Look::pressed) {
        lx += kind.pressedDx;
        ly += kind.pressedDy;
    }
    OutTextXY(lx, ly, label);
    // A second strike one pixel to the right thickens the strokes.
    if (kind.bold) OutTextXY(lx + 1, ly, label);
}

// An underscore whose left end meets the left end of the centred label.
void underlineFirstLetter(int centreX, int y, std::string_view label) {
    // Text is centred on its x, so half the underscore's width is added back. With a centre of
    // 130, a label 40 wide and an underscore 8 wide, u is 130 - 20 + 4 = 114, and the underscore
    // starts at 110 like the label.
    int u = centreX - TextWidth(label) / 2 + TextWidth("_") / 2;
    OutTextXY(u, y, "_");
}

// Lies one pixel inside the outline. Light edges at the top and left read as raised, and swapping
// the colours reads as sunken. The bottom and right lines come last, so they own the two corners
// where light meets dark.
void drawBevel(int x, int y, const Kind &kind, Look look) {
    int x2 = x + kind.width, y2 = y + kind.height;
    bool pressed = look == Look::pressed;
    SetColor(pressed ? DarkGray : White);
    Line(x + 1, y + 1, x2 - 1, y + 1);
    Line(x + 1, y + 1, x + 1, y2 - 1);
    SetColor(pressed ? White : DarkGray);
    Line(x + 1, y2 - 1, x2 - 1, y2 - 1);
    Line(x2 - 1, y + 1, x2 - 1, y2 - 1);
}

// Shared by all kinds, and draws no underline; the raised look brings it back where the kind has
// one.
void drawPressedLook(int x, int y, const Kind &kind, std::string_view label) {
    drawFace(x, y, kind, label);
    drawOutline(x, y, kind, Look::pressed);
    drawLabel(x, y, kind, Look::pressed, label);
    drawBevel(x, y, kind, Look::pressed);
}

void drawButtonLook(int16_t x, int16_t y, std::string_view label, Look look) {
    drawFace(x, y, kButton, label);
    drawOutline(x, y, kButton, look);
    drawLabel(x, y, kButton, look, label);
    // One pixel below the label's own y of y + 4, and in the label's colour, so a dim button gets
    // a dim underline.
    underlineFirstLetter(x + kButton.labelDx, y + 5, label);
    drawBevel(x, y, kButton, look);
}

}  // namespace

void drawButton(int16_t x, int16_t y, std::string_view label) {
    drawButtonLook(x, y, label, Look::raised);
}

void drawDimButton(int16_t x, int16_t y, std::string_view label) {
    drawButtonLook(x, y, label, Look::dim);
}

void drawPressedButton(int16_t x, int16_t y, std::string_view label) {
    drawPressedLook(x, y, kButton, label);
}

// Ends with the raised look whatever was there before, so a button drawn dim would come out with a
// black label.
void pressButton(int16_t x, int16_t y, std::string_view label) {
    drawPressedButton(x, y, label);
    Delay(pressDelay);
    drawButton(x, y, label);
}

void drawLetterBox(int16_t x, int16_t y, std::string_view letter) {
    drawFace(x, y, kLetterBox, letter);
    drawOutline(x, y, kLetterBox, Look::raised);
    drawLabel(x, y, kLetterBox, Look::raised, letter);
    // The bold letter is struck at x + 15 and x + 16. With a single letter the underscore needs no
    // measuring and is centred on the second strike.
    OutTextXY(x + 16, y + 5, "_");
    drawBevel(x, y, kLetterBox, Look::raised);
}

void drawPressedLetterBox(int16_t x, int16_t y, std::string_view letter) {
    drawPressedLook(x, y, kLetterBox, letter);
}

void pressLetterBox(int16_t x, int16_t y, std::string_view letter) {
    drawPressedLetterBox(x, y, letter);
    Delay(pressDelay);
    drawLetterBox(x, y, letter);
}

void drawSmallButton(int16_t x, int16_t y, std::string_view label) {
    drawFace(x, y, kSmallButton, label);
    drawOutline(x, y, kSmallButton, Look::raised);
    drawLabel(x, y, kSmallButton, Look::raised, label);
    // As on the large button, one pixel below the label's y, which is y + 3 here.
    underlineFirstLetter(x + kSmallButton.labelDx, y + 4, label);
    drawBevel(x, y, kSmallButton, Look::raised);
}

void drawPressedSmallButton(int16_t x, int16_t y, std::string_view label) {
    drawPressedLook(x, y, kSmallButton, label);
}

void pressSmallButton(int16_t x, int16_t y, std::string_view label) {
    drawPressedSmallButton(x, y, label);
    Delay(pressDelay);
    drawSmallButton(x, y, label);
}

// Draws no underline, unlike the other raised kinds.
void drawPanelButton(int16_t x, int16_t y, int16_t width, int16_t height, std::string_view label) {
    Kind kind = panelKind(width, height);
    drawFace(x, y, kind, label);
    drawOutline(x, y, kind, Look::raised);
    drawLabel(x, y, kind, Look::raised, label);
    drawBevel(x, y, kind, Look::raised);
}

void drawPressedPanelButton(int16_t x, int16_t y, int16_t width, int16_t height,
                            std::string_view label) {
    drawPressedLook(x, y, panelKind(width, height), label);
}

// Both looks must get the same size, or the raised one would not cover the pressed one.
void pressPanelButton(int16_t x, int16_t y, int16_t width, int16_t height, std::string_view label) {
    drawPressedPanelButton(x, y, width, height, label);
    Delay(pressDelay);
    drawPanelButton(x, y, width, height, label);
}

}  // namespace widgets
