// The pointer device: the rectangle test, the driver path's events and the
// keyboard emulation, run against the script backend.
#include "pointer/pointer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "platform/boot/testing.h"
#include "platform/dos/console.h"
#include "platform/graphics/graph.h"
#include "platform/graphics/screen.h"

namespace {

using pointer::PointerDevice;

// A machine without a mouse driver: the reset finds nobody.
class NoDriverDevice : public PointerDevice {
public:
    bool resetDriver() override { return false; }
};

class PointerTest : public ::testing::Test {
protected:
    void start(const std::string &script) {
        platform::testing::setHaltThrows(true);
        platform::testing::startScript(script + "\nwait 1\nwait 1\n");
        platform::RegisterBGIdriver(platform::EgaVgaDriverProc());
        int driver = platform::VGA, mode = platform::VGAHi;
        platform::InitGraph(driver, mode, "");
        ASSERT_EQ(platform::GraphResult(), platform::grOk);
    }
    void TearDown() override {
        pointer::detail::setImageMemoryExhausted(false);
        platform::testing::setHaltThrows(false);
    }

    static std::vector<uint8_t> screenCopy() {
        const uint8_t *p = platform::screen::pixels();
        return std::vector<uint8_t>(p, p + platform::screen::Width * platform::screen::Height);
    }
    // Something other than a flat colour, so a wrong restore shows.
    static void paintStripes() {
        for (int y = 0; y < 480; ++y)
            for (int x = 0; x < 640; ++x) platform::PutPixel(x, y, (x / 3 + y) % 16);
    }
};

std::string repeated(const std::string &line, int times) {
    std::string s;
    for (int i = 0; i < times; ++i) s += line + "\n";
    return s;
}

TEST(PointInRect, AllFourEdgesAreInside) {
    struct Case {
        int16_t x, y;
        bool inside;
    } cases[] = {
        {60, 412, true},   {310, 437, true}, {60, 437, true},   {310, 412, true},  {185, 420, true},
        {311, 420, false}, {59, 420, false}, {100, 411, false}, {100, 438, false}, {-1, -1, false},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(pointer::Mouse::pointInRect(60, 412, 310, 437, c.x, c.y), c.inside)
            << c.x << "," << c.y;
    }
}

TEST_F(PointerTest, DriverFoundAndPositionIsTheDrivers) {
    start("move 123 321\nkey x");
    PointerDevice device;
    EXPECT_FALSE(device.mousePresent);
    EXPECT_TRUE(device.initialise());
    EXPECT_TRUE(device.mousePresent);
    EXPECT_EQ(device.waitEvent(pointer::leftButton), 'x');
    int16_t x = 0, y = 0;
    device.getPosition(x, y);
    EXPECT_EQ(x, 123);
    EXPECT_EQ(y, 321);
}

TEST_F(PointerTest, KeyComesBeforeAPendingClick) {
    start("click 10 20\nkey a");
    PointerDevice device;
    ASSERT_TRUE(device.initialise());
    while (!platform::KeyPressed()) {
    }
    EXPECT_EQ(device.pollEvent(pointer::leftButton), 'a');
    EXPECT_EQ(device.pollEvent(pointer::leftButton), -1);
}

TEST_F(PointerTest, RightPressDoesNotEndAWaitForTheLeftButton) {
    start("rclick 5 5\nclick 40 50");
    PointerDevice device;
    ASSERT_TRUE(device.initialise());
    EXPECT_EQ(device.waitEvent(pointer::leftButton), -1);
    int16_t x = 0, y = 0;
    device.getPosition(x, y);
    EXPECT_EQ(x, 40);
    EXPECT_EQ(y, 50);
    EXPECT_TRUE(device.buttonPressed(pointer::rightButton));
    EXPECT_FALSE(device.buttonPressed(pointer::rightButton));
}

TEST_F(PointerTest, AnyButtonReportsLeftThenRight) {
    start("click 1 1\nrclick 2 2\nkey z");
    PointerDevice device;
    ASSERT_TRUE(device.initialise());
    while (!platform::KeyPressed()) {
    }
    EXPECT_TRUE(device.buttonPressed(pointer::anyButton));
    EXPECT_TRUE(device.buttonPressed(pointer::anyButton));
    EXPECT_FALSE(device.buttonPressed(pointer::anyButton));
    EXPECT_TRUE(device.buttonReleased(pointer::leftButton));
}

TEST_F(PointerTest, ExtendedKeysNeverEqualLetters) {
    struct Case {
        const char *name;
        int16_t value;
    } cases[] = {
        {"Down", 0x5000}, {"PgDn", 0x5100}, {"Up", 0x4800}, {"F1", 0x3B00},
        {"Ins", 0x5200},  {"Del", 0x5300},  {"P", 80},      {"Q", 81},
        {"p", 112},       {"Enter", 13},    {"Esc", 27},    {"1", 49},
    };
    std::string script;
    for (const Case &c : cases) script += std::string("key ") + c.name + "\n";
    start(script);
    PointerDevice device;
    ASSERT_TRUE(device.initialise());
    for (const Case &c : cases) EXPECT_EQ(device.waitEvent(pointer::leftButton), c.value) << c.name;
}

TEST_F(PointerTest, EmulationStartsCentredWithOneArrowAndHidingRestores) {
    start("");
    paintStripes();
    std::vector<uint8_t> before = screenCopy();
    NoDriverDevice device;
    EXPECT_FALSE(device.initialise());
    int16_t x = 0, y = 0;
    device.getPosition(x, y);
    EXPECT_EQ(x, 319);
    EXPECT_EQ(y, 239);
    EXPECT_EQ(device.step, 25);
    EXPECT_TRUE(device.arrowDrawn);
    // Tip outline black, body white, outside the arrow untouched.
    EXPECT_EQ(platform::GetPixel(320, 240), platform::Black);
    EXPECT_EQ(platform::GetPixel(321, 241), platform::White);
    EXPECT_EQ(platform::GetPixel(330, 330), before[330 * 640 + 330]);
    EXPECT_EQ(platform::GetPixel(325, 243), platform::Black);
    EXPECT_EQ(platform::GetPixel(330, 250), platform::White);
    EXPECT_EQ(platform::GetPixel(329, 241), before[241 * 640 + 329]);
    device.hideCursor();
    EXPECT_EQ(screenCopy(), before);
}

TEST_F(PointerTest, ArrowDrawingRestoresViewportAndPositionAndLeavesBlack) {
    start("");
    platform::SetViewPort(100, 100, 300, 200, false);
    platform::MoveTo(7, 9);
    platform::SetColor(platform::Yellow);
    NoDriverDevice device;
    device.initialise();
    platform::ViewPortType port;
    platform::GetViewSettings(port);
    EXPECT_EQ(port.x1, 100);
    EXPECT_EQ(port.y1, 100);
    EXPECT_EQ(port.x2, 300);
    EXPECT_EQ(port.y2, 200);
    EXPECT_FALSE(port.clip);
    EXPECT_EQ(platform::GetX(), 7);
    EXPECT_EQ(platform::GetY(), 9);
    EXPECT_EQ(platform::GetColor(), platform::Black);
    // Drawn in screen coordinates whatever the port.
    EXPECT_EQ(platform::GetPixel(321 - 100, 241 - 100), platform::White);
}

TEST_F(PointerTest, MovementStopsAtTheBounds) {
    start(repeated("key Right", 30) + "key Enter\nkey Left\nkey Enter\n" + repeated("key Up", 12) +
          "key Enter\nkey PgDn\nkey Enter\nkey End\nkey Enter");
    NoDriverDevice device;
    device.initialise();
    EXPECT_EQ(device.waitEvent(pointer::leftButton), 13);
    EXPECT_EQ(device.cursorX, 638);
    EXPECT_EQ(device.waitEvent(pointer::leftButton), 13);
    EXPECT_EQ(device.cursorX, 613);
    EXPECT_EQ(device.waitEvent(pointer::leftButton), 13);
    EXPECT_EQ(device.cursorY, 0);
    EXPECT_EQ(device.waitEvent(pointer::leftButton), 13);
    EXPECT_EQ(device.cursorX, 638);
    EXPECT_EQ(device.cursorY, 25);
    EXPECT_EQ(device.waitEvent(pointer::leftButton), 13);
    EXPECT_EQ(device.cursorX, 613);
    EXPECT_EQ(device.cursorY, 50);
}

TEST_F(PointerTest, StepSizesFollowTheTable) {
    struct Case {
        const char *keys;
        int plusOrMinusCount;
        int16_t expected;
    } cases[] = {
        {"key +", 1, 31}, {"key +", 7, 64}, {"key +", 9, 64}, {"key -", 1, 19},
        {"key -", 3, 7},  {"key -", 4, 1},  {"key -", 6, 1},
    };
    for (const Case &c : cases) {
        start(repeated(c.keys, c.plusOrMinusCount) + "key Enter");
        NoDriverDevice device;
        device.initialise();
        EXPECT_EQ(device.waitEvent(pointer::leftButton), 13);
        EXPECT_EQ(device.step, c.expected) << c.keys << " x" << c.plusOrMinusCount;
    }
}

TEST_F(PointerTest, SmallStepsBelowSevenDropToOne) {
    start("key -\nkey Enter\nkey -\nkey Enter");
    NoDriverDevice device;
    device.initialise();
    device.step = 8;
    device.waitEvent(pointer::leftButton);
    EXPECT_EQ(device.step, 2);
    device.step = 7;
    device.waitEvent(pointer::leftButton);
    EXPECT_EQ(device.step, 1);
}

TEST_F(PointerTest, InsClicksAndDelIsCountedForLater) {
    start("key Ins\nkey Ins\nkey Del\nkey Del\nkey Enter");
    NoDriverDevice device;
    device.initialise();
    EXPECT_EQ(device.waitEvent(pointer::leftButton), -1);
    EXPECT_EQ(device.waitEvent(pointer::leftButton), -1);
    EXPECT_EQ(device.waitEvent(pointer::leftButton), 13);
    EXPECT_EQ(device.rightPresses, 1);
    EXPECT_EQ(device.rightReleases, 1);
    EXPECT_EQ(device.leftPresses, 0);
    EXPECT_TRUE(device.buttonPressed(pointer::anyButton));
    EXPECT_EQ(device.rightPresses, 0);
    EXPECT_TRUE(device.buttonReleased(pointer::rightButton));
}

TEST_F(PointerTest, OtherKeysAreHandedOnAndLeaveTheArrow) {
    start("key F1\nkey 8\nkey KP5\nkey Enter");
    NoDriverDevice device;
    device.initialise();
    EXPECT_EQ(device.waitEvent(pointer::leftButton), 0x3B00);
    EXPECT_EQ(device.waitEvent(pointer::leftButton), '8');
    EXPECT_EQ(device.waitEvent(pointer::leftButton), 0x4C00);
    EXPECT_EQ(device.waitEvent(pointer::leftButton), 13);
    EXPECT_EQ(device.cursorX, 319);
    EXPECT_EQ(device.cursorY, 239);
    EXPECT_TRUE(device.arrowDrawn);
}

TEST_F(PointerTest, ButtonPressedDropsOtherKeys) {
    start("key a\nkey Del");
    NoDriverDevice device;
    device.initialise();
    while (!platform::KeyPressed()) {
    }
    EXPECT_FALSE(device.buttonPressed(pointer::anyButton));
    while (!device.buttonPressed(pointer::anyButton)) {
    }
    EXPECT_FALSE(platform::KeyPressed());
}

TEST_F(PointerTest, ArrowAtTheScreenEdgesRestoresTheScreen) {
    struct Case {
        int16_t x, y;
    } cases[] = {{634, 474}, {638, 478}, {639, 479}, {-5, -7}, {700, 100}, {0, 0}};
    for (const Case &c : cases) {
        start("");
        paintStripes();
        NoDriverDevice device;
        device.initialise();
        device.hideCursor();
        std::vector<uint8_t> before = screenCopy();
        device.setPosition(c.x, c.y);  // no bounds check
        device.showCursor();
        device.hideCursor();
        EXPECT_EQ(screenCopy(), before) << c.x << "," << c.y;
    }
}

TEST_F(PointerTest, SecondSetUpLeavesNoStrayArrow) {
    start("key Right\nkey Enter");
    paintStripes();
    std::vector<uint8_t> before = screenCopy();
    NoDriverDevice device;
    device.initialise();
    device.waitEvent(pointer::leftButton);
    EXPECT_EQ(device.cursorX, 344);
    device.initialise();
    EXPECT_EQ(device.cursorX, 319);
    device.hideCursor();
    EXPECT_EQ(screenCopy(), before);
}

TEST_F(PointerTest, NoMemoryForTheArrowEndsTheProgram) {
    start("");
    pointer::detail::setImageMemoryExhausted(true);
    NoDriverDevice device;
    try {
        device.initialise();
        FAIL() << "set-up went on without its image buffer";
    } catch (const platform::testing::HaltCalled &halt) {
        EXPECT_EQ(halt.exitCode, 1);
    }
    const auto &lines = platform::testing::consoleLines();
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(lines.back(), "Not enough memory for program.");
}

TEST_F(PointerTest, ForcedKeyboardDrawsItsOwnArrowWithADriver) {
    start("key Left\nkey Enter");
    PointerDevice device;
    ASSERT_TRUE(device.initialise());
    device.forceKeyboard();
    device.showCursor();
    EXPECT_TRUE(device.arrowDrawn);
    EXPECT_EQ(device.waitEvent(pointer::leftButton), 13);
    int16_t x = 0, y = 0;
    device.getPosition(x, y);
    EXPECT_EQ(x, 294);
    EXPECT_EQ(y, 239);
    EXPECT_EQ(platform::GetPixel(296, 241), platform::White);
}

}  // namespace
