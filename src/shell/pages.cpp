// The keyboard-usage page and the closing prompt.
#include "platform/dos/console.h"
#include "platform/graphics/graph.h"
#include "pointer/pointer.h"
#include "shell/shell.h"

namespace shell {

namespace {

using pointer::pointerDevice;

// One printed row: y is the vertical middle of the text, because drawUsageText draws with
// CenterText as its vertical justification.
struct PageLine {
    int y;
    const char *text;
};

// Rows are 15 pixels apart, with wider steps between groups (230 to 255, 315 to 335, 350 to 370).
// Added rows must stay above the prompt at y = 430.
constexpr PageLine usageLines[] = {
    {140, "   No mouse was detected on your system"},
    {155, "so you must use the keyboard to emulate "},
    {170, "a mouse.   Please make sure your \"Num Lock\""},
    {185, "key is turned off. "},
    {200, "   To move the cursor you will use the "},
    {215, "arrow keys, normally on the numeric pad"},
    {230, "of your keyboard.  Movement is as follows:"},
    {255, "   4 (<-) moves the mouse left"},
    {270, "   6 (->) moves the mouse right"},
    {285, "   8 (up arrow) moves the mouse up"},
    {300, "   2 (down arrow) moves the mouse down"},
    {315, "   1,7,9,3 move the mouse diagonally"},
    {335, "   0 (Ins key) is the left button"},
    {350, "   . (Del key) is the right button"},
    {370, "   - decreases mouse movement"},
    {385, "   + increases mouse movement"},
};

constexpr int usageLineX = 150;

// The white panel is painted over the magenta one, so the order matters: a 10-pixel border remains
// at the sides and bottom, and a 35-pixel title strip (60 to 95) on top.
void drawUsageFrame() {
    platform::SetFillStyle(platform::SolidFill, platform::LightMagenta);
    platform::Bar(130, 60, 510, 460);
    platform::SetFillStyle(platform::SolidFill, platform::White);
    platform::Bar(140, 95, 500, 450);
}

void drawUsageTitles() {
    platform::SetTextJustify(platform::CenterText, platform::CenterText);
    platform::SetTextStyle(platform::SansSerifFont, platform::HorizDir, 4);
    platform::SetColor(platform::Red);
    platform::OutTextXY(325, 110, "Keyboard Usage");
    platform::SetColor(platform::Black);
    platform::OutTextXY(320, 70, "Verbora");
}

void drawUsageText() {
    platform::SetTextStyle(platform::SmallFont, platform::HorizDir, 5);
    platform::SetTextJustify(platform::LeftText, platform::CenterText);
    platform::SetColor(platform::Black);
    for (const PageLine &line : usageLines) platform::OutTextXY(usageLineX, line.y, line.text);
    // Back from left to centred text, since x = 320 is the middle of the frame: (130 + 510) / 2.
    platform::SetTextJustify(platform::CenterText, platform::CenterText);
    platform::SetColor(platform::Green);
    platform::OutTextXY(320, 430, "Press a mouse buttom to continue ...");
}

}  // namespace

void showKeyboardUsage() {
    drawUsageFrame();
    drawUsageTitles();
    drawUsageText();
    pointerDevice.showCursor();
    // Polls until a button counts as pressed; unlike waitForClickOrKey, it does not test
    // KeyPressed.
    while (!pointerDevice.buttonPressed(pointer::anyButton)) {
    }
    pointerDevice.hideCursor();
}

// Leaves the text justification as the caller set it, so the prompt is centred on x = 320 only if
// CenterText is in force.
void waitForClickOrKey() {
    platform::SetColor(platform::Red);
    platform::SetTextStyle(platform::SmallFont, platform::HorizDir, 5);
    platform::OutTextXY(320, 460, "Click mouse or hit any key to continue ...");
    pointerDevice.showCursor();
    // KeyPressed does not consume the key, so one already waiting ends the loop at once and stays
    // unread.
    while (!platform::KeyPressed() && !pointerDevice.buttonPressed(pointer::anyButton)) {
    }
    pointerDevice.hideCursor();
}

}  // namespace shell
