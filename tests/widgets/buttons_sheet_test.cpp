// A sheet of every button kind in every state, written as a PNG to look at.
#include <gtest/gtest.h>

#include "platform/boot/testing.h"
#include "platform/graphics/graph.h"
#include "platform/graphics/graph_internal.h"
#include "platform/graphics/screen.h"
#include "widgets/buttons.h"

namespace widgets {
namespace {

using namespace platform;

// Lays widgets out on one VGA screen and saves the picture for a person to judge; the test itself
// checks just that graphics start and that the PNG is written. This helper draws one block: five
// buttons raised, the same five pressed 35 pixels lower, then dim 70 pixels lower. A block at y =
// 10 ends at 10 + 70 + 25 = 105, clear of the next one at 120. The array reference makes the
// compiler refuse a list without exactly five labels.
void drawRow(int y, const char *const (&labels)[5]) {
    for (int i = 0; i < 5; ++i) drawButton(35 + 75 * i, y, labels[i]);
    for (int i = 0; i < 5; ++i) drawPressedButton(35 + 75 * i, y + 35, labels[i]);
    for (int i = 0; i < 5; ++i) drawDimButton(35 + 75 * i, y + 70, labels[i]);
}

TEST(ButtonSheet, EveryKindInEveryState) {
    platform::testing::startScript("");
    detail::resetFontRegistrations();
    RegisterBGIdriver(EgaVgaDriverProc());
    RegisterBGIfont(SmallFontProc());
    int driver = VGA, mode = VGAHi;
    InitGraph(driver, mode, "");
    ASSERT_EQ(GraphResult(), grOk);
    SetFillStyle(SolidFill, Blue);
    Bar(0, 0, 639, 479);

    const char *const commands[5] = {"Roll", "SetUp", "Instr", "New", "Quit"};
    const char *const answers[5] = {"1", "OK", "Yes", "Players", "Ask"};
    drawRow(10, commands);
    drawRow(120, answers);
    for (int i = 0; i < 5; ++i) {
        // Raised boxes show A to E, and the pressed ones below them F to J.
        drawLetterBox(35 + 40 * i, 230, std::string(1, static_cast<char>('A' + i)));
        drawPressedLetterBox(35 + 40 * i, 265, std::string(1, static_cast<char>('F' + i)));
    }
    const char *const small[5] = {"Prev", "Next", "Done", "Yes", "Quit"};
    for (int i = 0; i < 5; ++i) {
        drawSmallButton(260 + 50 * i, 230, small[i]);
        drawPressedSmallButton(260 + 50 * i, 265, small[i]);
    }
    drawPanelButton(60, 412, 120, 25, "Board Game");
    drawPanelButton(190, 412, 120, 25, "Questions");
    drawPanelButton(430, 445, 120, 25, "Quit");
    drawPressedPanelButton(60, 445, 120, 25, "Board Game");
    drawPressedPanelButton(190, 445, 120, 25, "Quit");
    // The buttons take over the line style in force, so these two come out with thick outlines.
    SetLineStyle(SolidLn, 0, ThickWidth);
    drawButton(35, 320, "OK");
    drawButton(110, 320, "No");
    SetLineStyle(SolidLn, 0, NormWidth);
    EXPECT_TRUE(screen::writePng("buttons_sheet.png"));
    CloseGraph();
    detail::resetFontRegistrations();
}

}  // namespace
}  // namespace widgets
