// The stroked fonts: registration, sizes, justification, measuring, and the
// sizes the game's layouts rely on.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "platform/graphics/graph.h"
#include "platform/graphics/graph_internal.h"
#include "platform/graphics/screen.h"

namespace platform {
namespace {

// Measures and draws text through the graphics calls, then reads the framebuffer back as the
// bounding box of its ink. The fixture registers the fonts, opens the graphics mode and starts
// each of its tests on a cleared screen, while the registration tests run without a graphics mode.
// Registrations outlive a single test, so both groups reset them. A test selects a style first,
// then a user size or justification, and only then measures or draws.
struct Box {
    // The box starts inside out, so the first lit pixel sets all four sides through min and max.
    // Without ink, right stays at -1, which is what empty() looks for.
    int left = 10000, top = 10000, right = -1, bottom = -1;
    bool empty() const { return right < 0; }
};

// Scans the whole screen for non-zero pixels, so the sides are inclusive and everything drawn
// since the last clear counts. A test that draws several texts in turn has to clear the device
// between them.
Box inkBox() {
    Box box;
    const uint8_t *pixels = screen::pixels();
    for (int y = 0; y < screen::Height; ++y) {
        for (int x = 0; x < screen::Width; ++x) {
            if (pixels[y * screen::Width + x] == 0) continue;
            box.left = std::min(box.left, x);
            box.right = std::max(box.right, x);
            box.top = std::min(box.top, y);
            box.bottom = std::max(box.bottom, y);
        }
    }
    return box;
}

void registerAllFonts() {
    for (const void *font : {TriplexFontProc(), SmallFontProc(), SansSerifFontProc(),
                             GothicFontProc(), SimplexFontProc(), TriplexScrFontProc()}) {
        RegisterBGIfont(font);
    }
}

class FontsTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Drops what an earlier test left behind, including a registration failure it may have
        // set.
        detail::resetFontRegistrations();
        registerAllFonts();
        RegisterBGIdriver(EgaVgaDriverProc());
        int driver = VGA, mode = VGAHi;
        InitGraph(driver, mode, "");
        // A fatal failure here makes googletest skip the test body, so no test draws without a
        // graphics mode.
        ASSERT_EQ(GraphResult(), grOk);
        ClearDevice();
        SetColor(White);
    }
    void TearDown() override {
        detail::resetFontRegistrations();
        CloseGraph();
    }
};

// A mixed question line of 47 characters, as the board panel shows them.
const std::string kQuestionLine = "Black and white seabird with a brightly colours";

TEST(FontRegistration, EachBuiltInFontRegistersUnderItsNumber) {
    // Starting from nothing registered is what lets each case expect its font to be absent first.
    detail::resetFontRegistrations();
    struct Case {
        const void *record;
        int number;
    } cases[] = {{TriplexFontProc(), TriplexFont},     {SmallFontProc(), SmallFont},
                 {SansSerifFontProc(), SansSerifFont}, {GothicFontProc(), GothicFont},
                 {SimplexFontProc(), SimplexFont},     {TriplexScrFontProc(), TriplexScrFont}};
    for (const Case &c : cases) {
        ASSERT_NE(c.record, nullptr);
        EXPECT_FALSE(detail::fontRegistered(c.number));
        // The return value is the font number on success; the tests below show that it is the
        // error code on failure.
        EXPECT_EQ(RegisterBGIfont(c.record), c.number);
        EXPECT_TRUE(detail::fontRegistered(c.number));
    }
    detail::resetFontRegistrations();
    EXPECT_FALSE(detail::fontRegistered(SmallFont));
}

TEST(FontRegistration, SomethingElseIsAnInvalidFont) {
    detail::resetFontRegistrations();
    // Reading the result also resets it, as in the BGI, so an older error cannot pass for the one
    // expected below.
    GraphResult();
    // The address of a plain int is a valid pointer but not a font record. The driver's record
    // further down is refused the same way.
    int notAFont = 7;
    EXPECT_EQ(RegisterBGIfont(&notAFont), grInvalidFont);
    EXPECT_EQ(GraphResult(), grInvalidFont);
    EXPECT_EQ(RegisterBGIfont(nullptr), grInvalidFont);
    EXPECT_EQ(RegisterBGIfont(EgaVgaDriverProc()), grInvalidFont);
}

TEST(FontRegistration, AFailureSetByTestsIsReported) {
    detail::resetFontRegistrations();
    GraphResult();
    // The failure belongs to one font: the Small font still registers while it is set, and after a
    // reset the Gothic font does too.
    detail::failFontRegistration(GothicFont, grNoFontMem);
    EXPECT_EQ(RegisterBGIfont(GothicFontProc()), grNoFontMem);
    EXPECT_EQ(GraphResult(), grNoFontMem);
    EXPECT_FALSE(detail::fontRegistered(GothicFont));
    EXPECT_EQ(RegisterBGIfont(SmallFontProc()), SmallFont);
    detail::resetFontRegistrations();
    EXPECT_EQ(RegisterBGIfont(GothicFontProc()), GothicFont);
    detail::resetFontRegistrations();
}

TEST_F(FontsTest, AnUnregisteredFontIsNotFoundAndThePreviousOneStays) {
    SetTextStyle(SmallFont, HorizDir, 5);
    // The width of a fixed word stands for the active font and size. Had a failed call changed
    // either, the later measurements would differ.
    int width = TextWidth("SetUp");
    // The style was chosen while its font was registered, and it must go on measuring after the
    // registration is gone.
    detail::resetFontRegistrations();
    SetTextStyle(GothicFont, HorizDir, 7);
    EXPECT_EQ(GraphResult(), grFontNotFound);
    EXPECT_EQ(TextWidth("SetUp"), width);
    // 42 is no font number at all, which gives another error than a known font that is not
    // registered.
    SetTextStyle(42, HorizDir, 7);
    EXPECT_EQ(GraphResult(), grInvalidFontNum);
    EXPECT_EQ(TextWidth("SetUp"), width);
}

TEST_F(FontsTest, CharacterSizesScaleTheNativeSize) {
    struct Case {
        // The factor is mult / div relative to size 4, the native size, so a text 60 pixels wide
        // at size 4 is 100 wide at size 6 (5/3). Size 0 has to measure like the native size.
        int size, mult, div;
    } cases[] = {{1, 3, 5}, {2, 2, 3}, {3, 3, 4}, {5, 4, 3},  {6, 5, 3},
                 {7, 2, 1}, {8, 5, 2}, {9, 3, 1}, {10, 4, 1}, {0, 1, 1}};
    // Twenty letters make the width large, so a wrong factor stands out from the rounding to whole
    // pixels.
    const std::string sample(20, 'M');
    for (int font : {SmallFont, SansSerifFont, GothicFont, TriplexScrFont}) {
        SetTextStyle(font, HorizDir, 4);
        double nativeWidth = TextWidth(sample), nativeHeight = TextHeight(sample);
        for (const Case &c : cases) {
            SCOPED_TRACE("font " + std::to_string(font) + " size " + std::to_string(c.size));
            SetTextStyle(font, HorizDir, c.size);
            // Without the cast this would be an integer division, and 3/5 would become 0.
            double factor = static_cast<double>(c.mult) / c.div;
            // The native figures are whole pixels already rounded, so their
            // rounding error grows with the factor.
            double rounding = 0.5 + 0.5 * factor;
            // At size 10 the factor 4 allows 0.5 + 2 = 2.5 pixels of error; at size 1 the factor
            // 0.6 allows 0.8.
            EXPECT_NEAR(TextWidth(sample), nativeWidth * factor, rounding);
            EXPECT_NEAR(TextHeight(sample), nativeHeight * factor, rounding);
        }
    }
}

TEST_F(FontsTest, UserSizeScalesTheNativeSizeUntilTheNextStyle) {
    const std::string sample(20, 'a');
    SetTextStyle(SmallFont, HorizDir, 4);
    double nativeWidth = TextWidth(sample), nativeHeight = TextHeight(sample);
    SetTextStyle(SmallFont, HorizDir, 6);
    int size6Width = TextWidth(sample);
    // The factors apply to the native size and not to the selected size 6. Stacked on its 5/3, the
    // width would come to 2.5 times the native one instead of 1.5.
    SetUserCharSize(3, 2, 2, 1);
    EXPECT_NEAR(TextWidth(sample), nativeWidth * 1.5, 1.0);
    EXPECT_NEAR(TextHeight(sample), nativeHeight * 2, 1.0);
    // A second user size replaces the first; it does not multiply it.
    SetUserCharSize(1, 1, 1, 1);
    EXPECT_NEAR(TextWidth(sample), nativeWidth, 1.0);
    SetUserCharSize(1, 0, 1, 1);  // no size at all: ignored
    EXPECT_NEAR(TextWidth(sample), nativeWidth, 1.0);
    // Selecting a style drops the user size, even when the font and size are the ones chosen
    // before.
    SetTextStyle(SmallFont, HorizDir, 6);
    EXPECT_EQ(TextWidth(sample), size6Width);
}

TEST_F(FontsTest, TheGameLayoutsFit) {
    // The width limits below are meant for a line of this length, so a change to the text fails
    // here first.
    ASSERT_EQ(kQuestionLine.size(), 47u);
    SetTextStyle(SmallFont, HorizDir, 6);
    SetUserCharSize(3, 2, 2, 1);
    EXPECT_LE(TextWidth(kQuestionLine), 455);
    // The lower limit catches a face that fits only because it has become too narrow.
    EXPECT_GT(TextWidth(kQuestionLine), 380);
    EXPECT_LE(TextWidth(std::string(47, 'w')), 560);  // even a wide line stays near the panel

    SetTextStyle(SmallFont, HorizDir, 6);
    EXPECT_LE(TextWidth("Type in your reponse and then hit the enter"), 450 - 5);  // a pager line
    EXPECT_GE(TextHeight("Hg"), 8);
    EXPECT_LE(TextHeight("Hg"), 11);

    SetTextStyle(SmallFont, HorizDir, 5);
    EXPECT_LE(TextWidth("SetUp"), 44);
    EXPECT_LE(TextWidth("Players"), 56);
    EXPECT_LE(TextWidth("Board Game"), 110);
    EXPECT_LE(TextHeight("Quit"), 12);

    SetTextStyle(SmallFont, HorizDir, 4);
    EXPECT_LE(TextWidth("Prev"), 36);
    EXPECT_LE(TextWidth("Done"), 36);
    EXPECT_LE(TextHeight("Next"), 10);

    SetTextStyle(GothicFont, HorizDir, 3);
    for (const char *digit : {"1", "2", "3", "4"}) {
        EXPECT_LE(TextHeight(digit), 20);
        EXPECT_LE(TextWidth(digit), 16);
    }

    SetTextStyle(SmallFont, HorizDir, 5);  // keyboard usage lines at x 150 in a box to 500
    EXPECT_LE(TextWidth("a mouse.   Please make sure your \"Num Lock\""), 350);

    SetTextStyle(SansSerifFont, HorizDir, 4);
    EXPECT_LE(TextWidth("Keyboard Usage"), 360);
    // Half the height must not rise above 60. A height of 21 gives 70 - 10 = 60 and passes; 22
    // gives 59 and fails.
    EXPECT_GE(70 - TextHeight("Verbora") / 2, 60);  // centred at 70 in a band from 60
    EXPECT_GE(TextWidth("Keyboard Usage"), 200);
}

TEST_F(FontsTest, GothicDigitInkFitsAToken) {
    SetTextStyle(GothicFont, HorizDir, 3);
    SetTextJustify(CenterText, CenterText);
    for (const char *digit : {"1", "2", "3", "4"}) {
        // Without this the box would also take in the digits drawn before.
        ClearDevice();
        OutTextXY(320, 240, digit);
        Box box = inkBox();
        ASSERT_FALSE(box.empty());
        // Inside a circle of radius 15 about the centre, give or take the stroke.
        EXPECT_GE(box.left, 320 - 12) << digit;
        EXPECT_LE(box.right, 320 + 12) << digit;
        // A corner 12 across and 13 up lies about 17.7 from the centre, so these limits hold the
        // digit's extent and not every pixel to the circle.
        EXPECT_GE(box.top, 240 - 13) << digit;
        EXPECT_LE(box.bottom, 240 + 13) << digit;
    }
}

TEST_F(FontsTest, JustificationPlacesTheCapitalsAboutThePoint) {
    SetTextStyle(SansSerifFont, HorizDir, 4);
    // Straight capitals reach from the top to the bottom of the capital height, so the ink can be
    // compared with the measured text box.
    const std::string text = "HIH";
    int width = TextWidth(text), height = TextHeight(text);
    struct Case {
        int horiz, vert;
        int left, top;  // expected corner of the text box
    } cases[] = {
        {LeftText, TopText, 300, 200},
        {CenterText, TopText, 300 - width / 2, 200},
        {RightText, TopText, 300 - width, 200},
        {LeftText, BottomText, 300, 200 - height},
        {LeftText, CenterText, 300, 200 - height / 2},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::to_string(c.horiz) + "/" + std::to_string(c.vert));
        ClearDevice();
        SetTextJustify(c.horiz, c.vert);
        OutTextXY(300, 200, text);
        Box box = inkBox();
        ASSERT_FALSE(box.empty());
        EXPECT_NEAR(box.top, c.top, 1);
        EXPECT_NEAR(box.bottom, c.top + height, 1);
        // Sideways the ink may stand in from the box by the letters' own margins, but not outside
        // it. With a width of 60 the slack is 10 pixels on each side.
        EXPECT_GE(box.left, c.left);
        EXPECT_LE(box.left, c.left + width / 6);
        EXPECT_LE(box.right, c.left + width);
        EXPECT_GE(box.right, c.left + width - width / 6);
    }
}

TEST_F(FontsTest, InvalidJustificationIsAnErrorAndKeepsTheOld) {
    SetTextJustify(CenterText, TopText);
    GraphResult();
    SetTextJustify(5, TopText);
    EXPECT_EQ(GraphResult(), grError);
    // Choosing a style must leave the justification alone, or the check for centring below would
    // not hold.
    SetTextStyle(SmallFont, HorizDir, 5);
    OutTextXY(300, 100, "Wide");
    Box box = inkBox();
    // Left-justified text would have no ink left of 300, and right-justified text none to the
    // right of it.
    EXPECT_LT(box.left, 300);  // still centred
    EXPECT_GT(box.right, 300);
}

TEST_F(FontsTest, OutTextMovesOnOnlyWhenLeftJustified) {
    SetTextStyle(SmallFont, HorizDir, 5);
    SetTextJustify(LeftText, TopText);
    MoveTo(50, 60);
    OutText("Roll");
    EXPECT_EQ(GetX(), 50 + TextWidth("Roll"));
    EXPECT_EQ(GetY(), 60);
    SetTextJustify(CenterText, TopText);
    // Drawn from where the first text ended, but centred, so the position must not move a second
    // time.
    OutText("Roll");
    EXPECT_EQ(GetX(), 50 + TextWidth("Roll"));
    SetTextJustify(LeftText, TopText);
    // OutTextXY leaves the current position alone even when the text is left-justified.
    OutTextXY(10, 10, "Roll");
    EXPECT_EQ(GetX(), 50 + TextWidth("Roll"));
}

TEST_F(FontsTest, TextIsDrawnInTheCurrentColourWithThinLines) {
    SetTextStyle(SmallFont, HorizDir, 6);
    SetColor(LightRed);
    OutTextXY(100, 100, "Quit");
    // Takes a copy, because the pointer leads to the live framebuffer, which is cleared and drawn
    // again below.
    std::string thin(screen::pixels(), screen::pixels() + screen::Width * screen::Height);
    for (char p : thin) ASSERT_TRUE(p == 0 || p == LightRed);
    ClearDevice();
    SetLineStyle(SolidLn, 0, ThickWidth);
    OutTextXY(100, 100, "Quit");
    SetLineStyle(SolidLn, 0, NormWidth);
    // Compares every pixel, so text drawn with the thick line style must match the first drawing
    // exactly.
    EXPECT_TRUE(std::equal(thin.begin(), thin.end(), screen::pixels()));
}

TEST_F(FontsTest, BytesOutsideAsciiDrawAFallbackGlyph) {
    SetTextStyle(SmallFont, HorizDir, 6);
    // Two control characters and two bytes above 127. Where char is signed the latter are
    // negative, so they cannot serve as a table index as they stand.
    const std::string odd = "\x01\x82\xff\t";
    EXPECT_GT(TextWidth(odd), 0);
    EXPECT_EQ(TextWidth("\x82"), TextWidth("\x01"));
    SetTextJustify(LeftText, TopText);
    OutTextXY(100, 100, odd);
    EXPECT_FALSE(inkBox().empty());
}

TEST_F(FontsTest, TextOffTheScreenIsClipped) {
    SetTextStyle(TriplexFont, HorizDir, 10);
    SetTextJustify(LeftText, TopText);
    // One text starts near the lower right corner, the other above and to the left of the screen.
    OutTextXY(600, 440, "Clipped text");
    OutTextXY(-300, -60, "Clipped text");
    Box box = inkBox();
    ASSERT_FALSE(box.empty());
    EXPECT_GE(box.left, 0);
    EXPECT_LE(box.right, screen::Width - 1);
}

TEST_F(FontsTest, AHugeUserSizeStaysBoundedAndFinishes) {
    SetTextStyle(SmallFont, HorizDir, 6);
    // 255 letters at 30000 times the native size pass 32767 by far, so the measurements have to be
    // capped.
    SetUserCharSize(30000, 1, 30000, 1);
    EXPECT_LE(TextWidth(std::string(255, 'W')), 32767);
    EXPECT_LE(TextHeight("W"), 32767);
    SetTextJustify(CenterText, CenterText);
    // No pixels are checked here; the point is that the call returns.
    OutTextXY(320, 240, std::string(255, 'W'));
    SetUserCharSize(1, 1, 1, 1);
    EXPECT_LT(TextWidth("W"), 20);
}

TEST_F(FontsTest, DefaultFontIsAnEightPixelCell) {
    SetTextStyle(DefaultFont, HorizDir, 1);
    EXPECT_EQ(TextWidth("abc"), 24);
    EXPECT_EQ(TextHeight("abc"), 8);
    // The size multiplies the cell: 3 characters of 8 * 2 pixels make 48.
    SetTextStyle(DefaultFont, HorizDir, 2);
    EXPECT_EQ(TextWidth("abc"), 48);
    EXPECT_EQ(TextHeight("abc"), 16);
    SetTextJustify(LeftText, TopText);
    OutTextXY(100, 100, "Ab");
    Box box = inkBox();
    ASSERT_FALSE(box.empty());
    EXPECT_GE(box.left, 100);
    // Size 2 is still selected, so two characters take 32 pixels.
    EXPECT_LE(box.right, 100 + 32);
    EXPECT_GE(box.top, 100);
    EXPECT_LE(box.bottom, 100 + 16);
}

TEST_F(FontsTest, VerticalTextRunsUpward) {
    SetTextStyle(SansSerifFont, VertDir, 4);
    SetTextJustify(LeftText, TopText);
    OutTextXY(300, 400, "Upward");
    Box box = inkBox();
    ASSERT_FALSE(box.empty());
    EXPECT_GT(box.bottom - box.top, box.right - box.left);
    // The given y is the lower end of the text, with one pixel of slack.
    EXPECT_LE(box.bottom, 400 + 1);
}

}  // namespace
}  // namespace platform
