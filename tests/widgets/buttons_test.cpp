// Buttons and boxes: geometry, colours, the "Quit" face, label placement,
// underline, the press and the settings left in force.
#include "widgets/buttons.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "platform/boot/testing.h"
#include "platform/dos/console.h"
#include "platform/graphics/graph.h"
#include "platform/graphics/graph_internal.h"
#include "platform/graphics/screen.h"

namespace widgets {
namespace {

using namespace platform;

// Draws widgets on the graphics screen and reads the pixels back to check them. The fixture brings
// up VGA graphics afresh for each test and closes them afterwards, so line style, viewport and
// text settings start anew. Most tests draw at (100, 100) and pass the area to inkOf, which finds
// the extent of one colour; the label and underline helpers narrow that search to the inside of a
// widget. Tests that loop over the kinds clear the screen between drawings, since leftover ink
// would be measured too.
class ButtonsTest : public ::testing::Test {
protected:
    void SetUp() override {
        platform::testing::startScript("");
        // Registrations are dropped before and after each test, so none carries over from one test
        // to the next.
        detail::resetFontRegistrations();
        RegisterBGIdriver(EgaVgaDriverProc());
        RegisterBGIfont(SmallFontProc());
        int driver = VGA, mode = VGAHi;
        InitGraph(driver, mode, "");
        // A fatal failure here makes googletest skip the test body, though TearDown still runs.
        ASSERT_EQ(GraphResult(), grOk);
    }
    void TearDown() override {
        CloseGraph();
        detail::resetFontRegistrations();
    }
};

// Copies the pixels out, one byte each, so that the result survives later drawing and two screens
// can be compared whole.
std::vector<uint8_t> screenCopy() {
    return {screen::pixels(), screen::pixels() + screen::Width * screen::Height};
}

struct Box {
    // Starts inside out, beyond any screen coordinate, so the first matching pixel sets all four
    // edges. The edges are inclusive: ink one column wide has right - left = 0.
    int left = 10000, top = 10000, right = -1, bottom = -1;
    bool empty() const { return right < 0; }
};

// Where COLOUR shows inside the rectangle, inclusive.
Box inkOf(int colour, int x1, int y1, int x2, int y2) {
    Box box;
    for (int y = y1; y <= y2; ++y) {
        for (int x = x1; x <= x2; ++x) {
            if (GetPixel(x, y) != colour) continue;
            box.left = std::min(box.left, x);
            box.right = std::max(box.right, x);
            box.top = std::min(box.top, y);
            box.bottom = std::max(box.bottom, y);
        }
    }
    return box;
}

// One kind of widget, drawn raised or pressed at (x, y) with a label.
struct WidgetKind {
    const char *name;
    // Distance from the first outline column or row to the last: a width of 60 at x = 100 puts the
    // right outline at x = 160.
    int width, height;
    std::function<void(int16_t, int16_t, std::string_view)> draw, drawPressed, press;
};

// The order matters: tests pick kinds by index, 1 being the letter box and 3 the panel button. The
// panel functions also take a size, so lambdas fix it at 120 by 25 to give all kinds the same
// signature.
std::vector<WidgetKind> allKinds() {
    return {
        {"button", 60, 25, drawButton, drawPressedButton, pressButton},
        {"letter box", 30, 25, drawLetterBox, drawPressedLetterBox, pressLetterBox},
        {"small button", 40, 18, drawSmallButton, drawPressedSmallButton, pressSmallButton},
        {"panel button", 120, 25,
         [](int16_t x, int16_t y, std::string_view l) { drawPanelButton(x, y, 120, 25, l); },
         [](int16_t x, int16_t y, std::string_view l) { drawPressedPanelButton(x, y, 120, 25, l); },
         [](int16_t x, int16_t y, std::string_view l) { pressPanelButton(x, y, 120, 25, l); }},
    };
}

// Samples the corners and middles of the outline, then the bevel one pixel further in. The corner
// at (x + 1, y + 1) counts as top-left bevel.
void expectFrame(int x, int y, int w, int h, int outline, int topLeft, int bottomRight) {
    int x2 = x + w, y2 = y + h;
    for (int cx : {x, x + w / 2, x2}) {
        EXPECT_EQ(GetPixel(cx, y), outline) << "top outline at " << cx;
        EXPECT_EQ(GetPixel(cx, y2), outline) << "bottom outline at " << cx;
    }
    for (int cy : {y, y + h / 2, y2}) {
        EXPECT_EQ(GetPixel(x, cy), outline) << "left outline at " << cy;
        EXPECT_EQ(GetPixel(x2, cy), outline) << "right outline at " << cy;
    }
    EXPECT_EQ(GetPixel(x + w / 2, y + 1), topLeft);
    EXPECT_EQ(GetPixel(x + 1, y + h / 2), topLeft);
    EXPECT_EQ(GetPixel(x + 1, y + 1), topLeft);
    EXPECT_EQ(GetPixel(x + w / 2, y2 - 1), bottomRight);
    EXPECT_EQ(GetPixel(x2 - 1, y + h / 2), bottomRight);
    // Nothing outside the outline.
    EXPECT_EQ(GetPixel(x - 1, y + h / 2), Black);
    // These four checks need a black background around the widget; on a filled screen they would
    // fail.
    EXPECT_EQ(GetPixel(x2 + 1, y + h / 2), Black);
    EXPECT_EQ(GetPixel(x + w / 2, y - 1), Black);
    EXPECT_EQ(GetPixel(x + w / 2, y2 + 1), Black);
}

TEST_F(ButtonsTest, EveryKindHasItsOutlineBevelAndFace) {
    for (const WidgetKind &kind : allKinds()) {
        SCOPED_TRACE(kind.name);
        ClearDevice();
        kind.draw(100, 100, "A");
        expectFrame(100, 100, kind.width, kind.height, Black, White, DarkGray);
        // One pixel inside the bevel at the bottom left, where the face shows: y = 122 for a
        // height of 25, y = 115 for 18.
        EXPECT_EQ(GetPixel(102, 100 + kind.height - 2 - 1), LightGray);
        ClearDevice();
        kind.drawPressed(100, 100, "A");
        // Pressed swaps the bevel colours, and the outline turns from black to dark grey.
        expectFrame(100, 100, kind.width, kind.height, DarkGray, DarkGray, White);
        EXPECT_EQ(GetPixel(102, 100 + kind.height - 2 - 1), LightGray);
    }
}

TEST_F(ButtonsTest, PanelButtonCoversBothCornersInclusive) {
    // The black outline could not be told from a black screen, so the background is blue here. The
    // search area is larger than the button, so an outline drawn too far out would show: 60 + 120
    // = 180 and 412 + 25 = 437.
    SetFillStyle(SolidFill, Blue);
    Bar(0, 0, 639, 479);
    drawPanelButton(60, 412, 120, 25, "Board Game");
    Box face = inkOf(Black, 55, 405, 190, 445);
    EXPECT_EQ(face.left, 60);
    EXPECT_EQ(face.right, 180);
    EXPECT_EQ(face.top, 412);
    EXPECT_EQ(face.bottom, 437);
}

TEST_F(ButtonsTest, CoordinatesAreRelativeToTheViewport) {
    SetViewPort(93, 140, 548, 396, true);
    drawButton(35, 195, "Roll");
    // GetPixel is relative to the viewport as well, so the full screen is restored before reading.
    // The button must then be found at (128, 335).
    SetViewPort(0, 0, 639, 479, true);
    expectFrame(93 + 35, 140 + 195, 60, 25, Black, White, DarkGray);
}

TEST_F(ButtonsTest, OnlyTheExactLabelQuitHasALightRedFace) {
    struct Case {
        const char *label;
        int face;
    } cases[] = {{"Quit", LightRed},   {"quit", LightGray},  {"QUIT", LightGray},
                 {"Quit ", LightGray}, {" Quit", LightGray}, {"Roll", LightGray}};
    for (const WidgetKind &kind : allKinds()) {
        for (const Case &c : cases) {
            SCOPED_TRACE(std::string(kind.name) + " '" + c.label + "'");
            ClearDevice();
            kind.draw(100, 100, c.label);
            EXPECT_EQ(GetPixel(102, 100 + kind.height - 3), c.face);
            // Drawn straight over the raised widget, so the pressed drawing has to cover the old
            // one by itself.
            kind.drawPressed(100, 100, c.label);
            EXPECT_EQ(GetPixel(102, 100 + kind.height - 3), c.face);
        }
    }
}

TEST_F(ButtonsTest, DimButtonGreysTheLabelAndKeepsTheRaisedBevel) {
    struct Case {
        const char *label;
        int face, text;
    } cases[] = {{"Quit", LightRed, Red}, {"Ask", LightGray, DarkGray}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.label);
        ClearDevice();
        drawDimButton(100, 100, c.label);
        expectFrame(100, 100, 60, 25, Black, White, DarkGray);
        EXPECT_EQ(GetPixel(102, 122), c.face);
        // The area stops short of the bevel at x = 159 and y = 124, whose dark grey would
        // otherwise count as the ink of "Ask".
        Box label = inkOf(c.text, 102, 102, 158, 123);
        ASSERT_FALSE(label.empty());
        EXPECT_TRUE(inkOf(Black, 102, 102, 158, 123).empty());
        // The underline is there, in the label's colour, below the letters.
        SetTextStyle(SmallFont, HorizDir, 5);
        EXPECT_GT(label.bottom, 105 + TextHeight(c.label));
    }
}

// The label's ink above the underline, in the given colour.
Box labelInk(int colour, int x, int y, int w, int baseline) {
    // Two pixels in from each side skips the outline and the bevel, which share colours with the
    // labels.
    return inkOf(colour, x + 2, y + 2, x + w - 2, baseline);
}

TEST_F(ButtonsTest, PressedLabelsMoveAsEachKindSays) {
    struct Case {
        // The index into allKinds, then how far the pressed label moves right and down.
        int kindIndex, dx, dy;
    } cases[] = {{0, 2, 1}, {1, 0, 0}, {2, 0, 0}, {3, 2, 0}};
    const auto kinds = allKinds();
    for (const Case &c : cases) {
        const WidgetKind &kind = kinds[c.kindIndex];
        SCOPED_TRACE(kind.name);
        const char *label = c.kindIndex == 1 ? "H" : "Roll";
        ClearDevice();
        kind.draw(100, 100, label);
        int baseline = 110;  // the upper part of every label, above any underline
        Box raised = labelInk(Black, 100, 100, kind.width, baseline);
        ClearDevice();
        kind.drawPressed(100, 100, label);
        // Pressed labels are dark grey. The area reaches one row lower because the button's label
        // moves down by one.
        Box pressed = labelInk(DarkGray, 100, 100, kind.width, baseline + 1);
        ASSERT_FALSE(raised.empty());
        ASSERT_FALSE(pressed.empty());
        EXPECT_EQ(pressed.left - raised.left, c.dx);
        EXPECT_EQ(pressed.top - raised.top, c.dy);
    }
}

TEST_F(ButtonsTest, TheBoldLabelIsTwoStrikesOnePixelApart) {
    SetTextStyle(SmallFont, HorizDir, 5);
    SetTextJustify(CenterText, TopText);
    drawButton(100, 100, "I");
    Box bold = labelInk(Black, 100, 100, 60, 112);
    ClearDevice();
    drawSmallButton(100, 100, "I");
    Box single = labelInk(Black, 100, 100, 40, 108);
    // Edges are inclusive, so a difference of 1 means two columns of ink, and 0 below means a
    // single one.
    EXPECT_EQ(bold.right - bold.left, 1);  // the stem of "I" twice
    EXPECT_EQ(single.right - single.left, 0);
}

// The lowest row of black ink inside the box: the underline.
struct Underline {
    // A row of -1 means that no ink was found.
    int row = -1, left = 0, right = 0;
};

// Finds the lowest row with ink, then measures the ink in that row alone. A label without an
// underline would give the bottom row of its letters, so callers also check that the row lies
// below them.
Underline underlineOf(int colour, int x, int y, int w, int h) {
    Box box = inkOf(colour, x + 2, y + 2, x + w - 2, y + h - 2);
    Underline u;
    if (box.empty()) return u;
    Box row = inkOf(colour, x + 2, box.bottom, x + w - 2, box.bottom);
    return {box.bottom, row.left, row.right};
}

TEST_F(ButtonsTest, TheUnderlineStartsUnderTheFirstLetter) {
    drawButton(100, 100, "OK");
    Underline u = underlineOf(Black, 100, 100, 60, 25);
    Box letters = labelInk(Black, 100, 100, 60, 112);
    ASSERT_GE(u.row, 0);
    EXPECT_GT(u.row, letters.bottom);
    EXPECT_NEAR(u.left, letters.left, 1);
    // The middle of the box is x = 130; a line centred under both letters would reach past it.
    EXPECT_LT(u.right, 130);  // under the "O", not centred under "OK"

    ClearDevice();
    drawSmallButton(100, 100, "Next");
    u = underlineOf(Black, 100, 100, 40, 18);
    letters = labelInk(Black, 100, 100, 40, 108);
    EXPECT_GT(u.row, letters.bottom);
    EXPECT_NEAR(u.left, letters.left, 1);
    EXPECT_LT(u.right, letters.left + 12);
}

TEST_F(ButtonsTest, LetterBoxUnderscoreIsCentredUnderTheLetter) {
    drawLetterBox(100, 100, "W");
    Underline u = underlineOf(Black, 100, 100, 30, 25);
    Box letter = labelInk(Black, 100, 100, 30, 112);
    ASSERT_GE(u.row, 0);
    EXPECT_GT(u.row, letter.bottom);
    // Accepts centres from 114.5 to 117.5.
    EXPECT_NEAR((u.left + u.right) / 2.0, 116, 1.5);
}

TEST_F(ButtonsTest, OnlyTheRaisedLookShowsAnUnderline) {
    const auto kinds = allKinds();
    for (size_t i = 0; i < kinds.size(); ++i) {
        SCOPED_TRACE(kinds[i].name);
        ClearDevice();
        kinds[i].drawPressed(100, 100, "Ab");
        Box pressed =
            inkOf(DarkGray, 102, 102, 100 + kinds[i].width - 2, 100 + kinds[i].height - 2);
        ClearDevice();
        kinds[i].draw(100, 100, "Ab");
        Box raised = inkOf(Black, 102, 102, 100 + kinds[i].width - 2, 100 + kinds[i].height - 2);
        // The panel button has no underline even when raised, so its two depths must be equal.
        bool panel = i == 3;
        // The raised ink reaches below the pressed label only where an underline is drawn.
        int raisedDepth = raised.bottom - raised.top, pressedDepth = pressed.bottom - pressed.top;
        if (panel) {
            EXPECT_EQ(raisedDepth, pressedDepth);
        } else {
            // Depths are compared rather than bottom rows, because the button's pressed label sits
            // one row lower and would blur the difference.
            EXPECT_GT(raisedDepth, pressedDepth + 1);
        }
    }
}

TEST_F(ButtonsTest, PressingTakesThePressDelayAndLeavesTheRaisedLook) {
    const auto kinds = allKinds();
    for (const WidgetKind &kind : kinds) {
        SCOPED_TRACE(kind.name);
        ClearDevice();
        kind.draw(100, 100, "Quit");
        auto raised = screenCopy();
        // Clearing first means the press has to draw the complete widget itself, with nothing left
        // over from the earlier drawing.
        ClearDevice();
        uint64_t before = ClockMs();
        kind.press(100, 100, "Quit");
        EXPECT_GE(ClockMs() - before, pressDelay);
        // Compares the whole screen, so a stray pixel anywhere fails, as does a trace of the
        // pressed look.
        EXPECT_EQ(screenCopy(), raised);
    }
}

TEST_F(ButtonsTest, SettingsLeftInForceAreThoseOfTheLastWidget) {
    drawButton(100, 100, "Roll");
    EXPECT_EQ(GetColor(), DarkGray);
    FillSettingsType fill;
    GetFillSettings(fill);
    EXPECT_EQ(fill.pattern, SolidFill);
    EXPECT_EQ(fill.color, LightGray);
    // Measured with the font the button left behind; setting size 5 explicitly must then give the
    // same width.
    int widthLeft = TextWidth("Keyboard");
    SetTextStyle(SmallFont, HorizDir, 5);
    EXPECT_EQ(TextWidth("Keyboard"), widthLeft);

    pressPanelButton(100, 200, 120, 25, "Quit");
    EXPECT_EQ(GetColor(), DarkGray);
    GetFillSettings(fill);
    EXPECT_EQ(fill.color, LightRed);
    // Centre, centre justification: text written now sits about the point.
    ClearDevice();
    OutTextXY(320, 240, "Centre");
    Box text = inkOf(DarkGray, 0, 0, 639, 479);
    // Shows that the text stays centred on its point in both directions; the tolerances allow for
    // uneven letter shapes.
    EXPECT_NEAR((text.left + text.right) / 2.0, 320, 2);
    EXPECT_NEAR((text.top + text.bottom) / 2.0, 240, 3);

    drawSmallButton(100, 100, "Next");
    SetTextStyle(SmallFont, HorizDir, 4);
    int size4 = TextWidth("Keyboard");
    // Drawn again after size 4 was set and measured: an unchanged width shows that the small
    // button leaves a font of the same width in force.
    drawSmallButton(100, 100, "Next");
    EXPECT_EQ(TextWidth("Keyboard"), size4);
}

TEST_F(ButtonsTest, OutlineAndBevelFollowTheLineStyleInForce) {
    SetFillStyle(SolidFill, Blue);
    Bar(0, 0, 639, 479);
    drawButton(100, 100, "OK");
    // With the normal width the column left of the outline keeps the background. A thick line is
    // three pixels wide, so it covers one more on either side, here x = 99 and y = 99.
    EXPECT_EQ(GetPixel(99, 112), Blue);
    SetLineStyle(SolidLn, 0, ThickWidth);
    drawButton(100, 100, "OK");
    SetLineStyle(SolidLn, 0, NormWidth);
    EXPECT_EQ(GetPixel(99, 112), Black);  // the thick outline spills outside
    EXPECT_EQ(GetPixel(100, 99), Black);
}

TEST_F(ButtonsTest, TheBevelIsDrawnOverALabelTooWideForItsBox) {
    drawSmallButton(100, 100, "Extraordinarily long");
    for (int y = 101; y <= 117; ++y) {
        // The box ends at (140, 118), so its bevel runs along x = 101 and x = 139. A label drawn
        // after the bevel would leave black there. In row 117 the bottom bevel takes the left
        // corner, hence dark grey.
        EXPECT_EQ(GetPixel(101, y), y < 117 ? White : DarkGray) << y;
        EXPECT_EQ(GetPixel(139, y), DarkGray) << y;
    }
}

TEST_F(ButtonsTest, AnEmptyLabelOrOneOffTheScreenIsHarmless) {
    drawButton(100, 100, "");
    expectFrame(100, 100, 60, 25, Black, White, DarkGray);
    drawButton(620, 470, "Quit");
    drawPanelButton(-50, -10, 120, 25, "Board Game");
    // The button at (620, 470) would reach (680, 495), so the last pixel of the screen falls on
    // its face and shows that the visible part is still drawn.
    EXPECT_EQ(GetPixel(639, 479), LightRed);
}

}  // namespace
}  // namespace widgets
