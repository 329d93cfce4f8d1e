// Font sheets: every stroked font at sizes 3 to 7 and at the user sizes the
// game uses, written as PNG files to look at.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "platform/graphics/graph.h"
#include "platform/graphics/graph_internal.h"
#include "platform/graphics/screen.h"

namespace platform {
namespace {

// Ties a font number to its name in the file names and to the function that supplies its data.
// Registering that data must answer the same number.
struct FontFace {
    int number;
    const char *name;
    const void *(*record)();
};

const FontFace kFaces[] = {
    {TriplexFont, "triplex", TriplexFontProc},       {SmallFont, "small", SmallFontProc},
    {SansSerifFont, "sansserif", SansSerifFontProc}, {GothicFont, "gothic", GothicFontProc},
    {SimplexFont, "simplex", SimplexFontProc},       {TriplexScrFont, "script", TriplexScrFontProc},
};

// Width and height factors as fractions: 4, 5, 1, 1 draws letters at four fifths of their width
// and full height.
struct UserSize {
    int mx, dx, my, dy;
};
const UserSize kUserSizes[] = {
    {4, 5, 1, 1}, {3, 2, 2, 1}, {1, 1, 1, 1}, {7, 5, 2, 1}, {5, 4, 5, 4}};

// Tells whether any pixel differs from 0, the value a cleared screen is taken to have.
bool anyInk() {
    const uint8_t *p = screen::pixels();
    for (int i = 0; i < screen::Width * screen::Height; ++i) {
        if (p[i] != 0) return true;
    }
    return false;
}

// The sheet pages of one font: each line has its size on the left in the
// default font and guide lines on the top of the capitals and the baseline.
class Sheet {
public:
    // Clears the one shared screen, so graphics must be running and only one sheet can be drawn at
    // a time.
    explicit Sheet(std::string name) : name_(std::move(name)) { ClearDevice(); }

    // STYLE selects the font and size of the line (again after a new page).
    void line(const std::string &label, const std::function<void()> &style,
              const std::string &text) {
        // TextHeight measures the font currently set, so the style has to be applied before the
        // line is placed.
        style();
        SetTextJustify(LeftText, TopText);
        int height = TextHeight(text);
        // A line needs one and a half times its height, leaving room for descenders: at height 40
        // it needs 60 pixels, so one starting at 430 goes to a new page.
        if (y_ + height * 3 / 2 > screen::Height) {
            newPage();
            // newPage leaves the default font selected to write its labels, so style and alignment
            // are set again.
            style();
            SetTextJustify(LeftText, TopText);
        }
        // Labels wait until the page is complete, which saves switching fonts in the middle of
        // each line.
        labels_.push_back({y_, label});
        SetColor(DarkGray);
        Line(0, y_, 639, y_);
        SetColor(Blue);
        Line(0, y_ + height, 639, y_ + height);
        SetColor(White);
        OutTextXY(64, y_, text);
        // Moves on by the space reserved plus 6 pixels, so 66 for a height of 40.
        y_ += height * 3 / 2 + 6;
    }
    // Writes the page still on the screen, which line() saves only when the next line does not
    // fit.
    bool finish() { return newPage(); }

private:
    bool newPage() {
        SetTextStyle(DefaultFont, HorizDir, 1);
        SetTextJustify(LeftText, TopText);
        SetColor(Yellow);
        for (const auto &[y, text] : labels_) OutTextXY(2, y + 2, text);
        labels_.clear();
        bool written =
            anyInk() && screen::writePng("fonts_sheet_" + name_ + std::to_string(++page_) + ".png");
        ClearDevice();
        // Back to the top margin for the next page, after the finished one has been saved and
        // cleared.
        y_ = 4;
        return written;
    }

    std::string name_;
    int y_ = 4, page_ = 0;
    std::vector<std::pair<int, std::string>> labels_;
};

bool drawSheet(const FontFace &face) {
    const std::string text = "Verbora Quit 1234 gjpqy AaBbWw ?!";
    Sheet sheet(face.name);
    for (int size = 3; size <= 7; ++size) {
        // The lambda refers to the loop variable. This works because line() calls it before
        // returning and does not keep it.
        auto style = [&] { SetTextStyle(face.number, HorizDir, size); };
        sheet.line("size " + std::to_string(size), style, text);
    }
    for (const UserSize &u : kUserSizes) {
        auto style = [&] {
            SetTextStyle(face.number, HorizDir, 6);
            // The factors come after SetTextStyle because a call to it with a size of its own
            // would take their place.
            SetUserCharSize(u.mx, u.dx, u.my, u.dy);
        };
        std::string label = std::to_string(u.mx) + "/" + std::to_string(u.dx) + " " +
                            std::to_string(u.my) + "/" + std::to_string(u.dy);
        sheet.line(label, style, text);
    }
    return sheet.finish();
}

TEST(FontSheet, EveryFontAtEverySizeTheGameUses) {
    // Starts from no registered fonts and registers all of them before graphics start; the reset
    // at the end keeps them from reaching other tests.
    detail::resetFontRegistrations();
    for (const FontFace &face : kFaces) ASSERT_EQ(RegisterBGIfont(face.record()), face.number);
    RegisterBGIdriver(EgaVgaDriverProc());
    int driver = VGA, mode = VGAHi;
    InitGraph(driver, mode, "");
    ASSERT_EQ(GraphResult(), grOk);
    for (const FontFace &face : kFaces) {
        EXPECT_TRUE(drawSheet(face)) << face.name;
    }
    CloseGraph();
    detail::resetFontRegistrations();
}

// The texts of the game's screens at their sizes: the board panel with a
// question, a pager page, the keyboard usage title and a token digit.
void drawLayouts() {
    ClearDevice();
    SetColor(LightGray);
    Rectangle(93, 140, 548, 396);
    // From here positions count from the panel's corner, so the text at (0, 10) appears at (93,
    // 150), and anything outside the panel is clipped.
    SetViewPort(93, 140, 548, 396, true);
    SetColor(White);
    SetTextJustify(LeftText, TopText);
    SetTextStyle(SmallFont, HorizDir, 6);
    SetUserCharSize(3, 2, 2, 1);
    OutTextXY(0, 10, "Black and white seabird with a brightly colours");
    OutTextXY(0, 35, "beak (6)");
    SetTextStyle(SmallFont, HorizDir, 7);
    OutTextXY(5, 70, "Playing the Board Game");
    SetTextStyle(SmallFont, HorizDir, 6);
    for (int i = 0; i < 6; ++i) {
        OutTextXY(5, 100 + 15 * i, "Type in your reponse and then hit the enter");
    }
    SetTextStyle(TriplexScrFont, HorizDir, 5);
    SetUserCharSize(4, 5, 1, 1);
    SetTextJustify(CenterText, TopText);
    OutTextXY(310, 200, "Animals and Plants");
    // Returns to whole-screen positions, without which the title and the token below would be
    // shifted by the panel's corner and clipped.
    SetViewPort(0, 0, 639, 479, true);
    SetTextStyle(SansSerifFont, HorizDir, 4);
    SetTextJustify(CenterText, CenterText);
    OutTextXY(325, 40, "Keyboard Usage");
    SetColor(Yellow);
    Circle(60, 440, 15);
    SetTextStyle(GothicFont, HorizDir, 3);
    // Centred both ways since the title, so the digit sits on the circle's own centre.
    OutTextXY(60, 440, "3");
}

TEST(FontSheet, TheGameScreensTexts) {
    detail::resetFontRegistrations();
    for (const FontFace &face : kFaces) ASSERT_EQ(RegisterBGIfont(face.record()), face.number);
    RegisterBGIdriver(EgaVgaDriverProc());
    int driver = VGA, mode = VGAHi;
    InitGraph(driver, mode, "");
    ASSERT_EQ(GraphResult(), grOk);
    drawLayouts();
    // Checks only that the file was written; how the texts look is judged by eye.
    EXPECT_TRUE(screen::writePng("fonts_sheet_layouts.png"));
    CloseGraph();
    detail::resetFontRegistrations();
}

// The small face, every printable character, at sizes 4, 5 and 6: black on
// white as the game's dialogs write it, for docs/small-face.png.
TEST(FontSheet, TheSmallFaceAtItsSizes) {
    detail::resetFontRegistrations();
    // This one face is enough, as the size captions use the default font, which the test does not
    // register.
    ASSERT_EQ(RegisterBGIfont(SmallFontProc()), SmallFont);
    RegisterBGIdriver(EgaVgaDriverProc());
    int driver = VGA, mode = VGAHi;
    InitGraph(driver, mode, "");
    ASSERT_EQ(GraphResult(), grOk);
    SetFillStyle(SolidFill, White);
    // Fills the screen with white first, because the text is drawn in black.
    Bar(0, 0, 639, 479);
    std::string rows[3];
    // Splits the 95 characters into rows of 32, 32 and 31, starting at the blank, at @ and at the
    // backquote.
    for (int c = 32; c <= 126; ++c) rows[(c - 32) / 32] += static_cast<char>(c);
    int y = 8;
    for (int size = 4; size <= 6; ++size) {
        SetTextStyle(DefaultFont, HorizDir, 1);
        SetTextJustify(LeftText, TopText);
        SetColor(Blue);
        OutTextXY(8, y, "size " + std::to_string(size));
        y += 14;
        SetTextStyle(SmallFont, HorizDir, size);
        SetColor(Black);
        for (const std::string &row : rows) {
            OutTextXY(8, y, row);
            // Leaves two text heights and 4 pixels for each row, so 24 pixels for a height of 10.
            y += TextHeight(row) * 2 + 4;
        }
        OutTextXY(8, y, "Click a box with the left mouse button");
        y += TextHeight("C") * 2 + 4;
        OutTextXY(8, y, "Christina Wilhelmina Multi Violet -> Bell-shaped");
        y += TextHeight("C") * 2 + 12;
    }
    // y has passed the last line by now, so this fails if the three sizes no longer fit on one
    // screen.
    EXPECT_LT(y, 480);
    EXPECT_TRUE(screen::writePng("small_face_sheet.png"));
    CloseGraph();
    detail::resetFontRegistrations();
}

}  // namespace
}  // namespace platform
