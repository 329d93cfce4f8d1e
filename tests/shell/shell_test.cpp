// The shell's pieces in-process: the menu's hit zones, the graphics start-up
// failures, the keyboard-usage page and the closing prompt.
#include "shell/shell.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/boot/testing.h"
#include "platform/dos/console.h"
#include "platform/graphics/graph.h"
#include "platform/graphics/graph_internal.h"
#include "pointer/pointer.h"

namespace {

using shell::MenuChoice;

// Cases sit on both sides of the zone edges. The board game and Questions zones touch: x 184 still
// starts the board game and 185 already means Questions, while x 311 and rows 411 and 438 belong
// to neither. The last case, (75, 375), is where the start-up parks the pointer, so a button press
// before any movement must choose nothing.
TEST(MenuChoiceAt, OnlyThePositionInTheHitRectanglesCounts) {
    struct Case {
        int16_t x, y;
        MenuChoice choice;
    } cases[] = {
        {60, 412, MenuChoice::boardGame},  {180, 437, MenuChoice::boardGame},
        {184, 420, MenuChoice::boardGame}, {185, 420, MenuChoice::questions},
        {189, 412, MenuChoice::questions}, {310, 412, MenuChoice::questions},
        {310, 437, MenuChoice::questions}, {430, 445, MenuChoice::quit},
        {550, 470, MenuChoice::quit},      {490, 457, MenuChoice::quit},
        {320, 420, MenuChoice::none},      {100, 411, MenuChoice::none},
        {311, 420, MenuChoice::none},      {59, 420, MenuChoice::none},
        {100, 438, MenuChoice::none},      {429, 450, MenuChoice::none},
        {551, 450, MenuChoice::none},      {490, 471, MenuChoice::none},
        {490, 444, MenuChoice::none},      {75, 375, MenuChoice::none},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(shell::menuChoiceAt(c.x, c.y), c.choice) << c.x << "," << c.y;
    }
}

class ShellTest : public ::testing::Test {
protected:
    // Makes a halt throw HaltCalled, so a program exit ends up in the test instead of ending the
    // test process. The two waits added at the end give the code under test further polls after
    // the last command before the script runs out.
    void start(const std::string &script, const std::vector<std::string> &args = {}) {
        platform::testing::setHaltThrows(true);
        platform::testing::startScript(script + "\nwait 1\nwait 1\n", args);
    }
    // Brings up the 640 x 480 screen without going through shell::startGraphics, for tests that
    // need only a display. The driver is registered before InitGraph because the path handed over
    // is empty.
    void startScreen(const std::string &script) {
        start(script);
        platform::RegisterBGIdriver(platform::EgaVgaDriverProc());
        int driver = platform::VGA, mode = platform::VGAHi;
        platform::InitGraph(driver, mode, "");
        ASSERT_EQ(platform::GraphResult(), platform::grOk);
    }
    // The setting belongs to the process, not to the fixture, so it would otherwise carry over
    // into later tests.
    void TearDown() override { platform::testing::setHaltThrows(false); }

    // Runs startGraphics and answers the exit status it ended with (-1: none).
    static int startGraphicsStatus() {
        // A normal return gives -1, which can't be mistaken for the exit status 0 or 1 of a halt.
        try {
            shell::startGraphics();
        } catch (const platform::testing::HaltCalled &halt) {
            return halt.exitCode;
        }
        return -1;
    }
    // BACK counts from the end: with two lines on the console, 0 gives the second, 1 the first and
    // 2 an empty string. The size check comes first because the unsigned subtraction would wrap
    // around.
    static std::string lastLine(int back = 0) {
        const auto &lines = platform::testing::consoleLines();
        if (lines.size() <= static_cast<std::size_t>(back)) return "";
        return lines[lines.size() - 1 - back];
    }
};

TEST_F(ShellTest, GraphicsStartSucceeds) {
    start("");
    EXPECT_EQ(startGraphicsStatus(), -1);
    EXPECT_EQ(platform::GetMaxX(), 639);
    EXPECT_EQ(platform::GetMaxY(), 479);
    for (int font : {platform::GothicFont, platform::SansSerifFont, platform::SmallFont,
                     platform::TriplexFont, platform::SimplexFont, platform::TriplexScrFont}) {
        EXPECT_TRUE(platform::detail::fontRegistered(font)) << font;
    }
}

TEST_F(ShellTest, FailedRegistrationNamesWhatFailed) {
    struct Case {
        int font;  // 0: the display driver
        const char *name;
    } cases[] = {
        {0, "EGA/VGA"},
        {platform::GothicFont, "Gothic"},
        {platform::SansSerifFont, "SansSerif"},
        {platform::SmallFont, "Small"},
        {platform::TriplexFont, "Triplex"},
        {platform::SimplexFont, "Simplex"},
        {platform::TriplexScrFont, "Triple Script"},
    };
    for (const Case &c : cases) {
        start("");
        int result = c.font == 0 ? platform::grInvalidDriver : platform::grInvalidFont;
        // The same code is injected here and used for the expected message, so the check follows
        // GraphErrorMsg rather than a fixed text.
        if (c.font == 0) {
            platform::detail::failDriverRegistration(result);
        } else {
            platform::detail::failFontRegistration(c.font, result);
        }
        EXPECT_EQ(startGraphicsStatus(), 1) << c.name;
        EXPECT_EQ(lastLine(), std::string(c.name) + ": " + platform::GraphErrorMsg(result));
        // An injected failure is withdrawn before the next case; left in place, it could stop the
        // next start-up early and name the wrong part.
        platform::detail::failDriverRegistration(0);
        if (c.font != 0) platform::detail::failFontRegistration(c.font, 0);
    }
}

TEST_F(ShellTest, FailedInitGraphAbortsTheProgram) {
    start("");
    platform::detail::failInitGraph(platform::grNotDetected);
    EXPECT_EQ(startGraphicsStatus(), 1);
    platform::detail::failInitGraph(0);
    // The error comes first and the abort notice last, so the error is one line back.
    EXPECT_EQ(lastLine(1), "Graphics error: " + platform::GraphErrorMsg(platform::grNotDetected));
    EXPECT_EQ(lastLine(), "Program aborted ...");
}

TEST_F(ShellTest, StartUpParksThePointerHidden) {
    // The start-up reads the title picture and the word lists from the
    // current directory.
    std::filesystem::path here = std::filesystem::current_path();
    std::filesystem::current_path(VERBORA_GAME_DIR);
    for (bool mouse : {true, false}) {
        // The variable is set only while start runs, so the choice of pointer has to be made
        // there. Without a mouse the script begins with an extra Ins, the button press that the
        // usage page waits for.
        if (!mouse) setenv("VERBORA_MOUSE", "none", 1);
        // "-" refuses FM music, so no Sound Blaster question comes first.
        start(mouse ? "key o" : "key Ins\nkey o", {"-"});
        unsetenv("VERBORA_MOUSE");
        pointer::pointerDevice.mousePresent = false;  // as a fresh program constructs it
        try {
            shell::startUp();
        } catch (const platform::testing::HaltCalled &halt) {
            ADD_FAILURE() << "start-up ended with " << halt.exitCode << ": " << lastLine();
            // Leaves the loop rather than the test, so that the current directory is still put
            // back below.
            break;
        }
        pointer::PointerDevice &device = pointer::pointerDevice;
        EXPECT_EQ(device.mousePresent, mouse);
        int16_t x = 0, y = 0;
        device.getPosition(x, y);
        EXPECT_EQ(x, 75) << mouse;
        EXPECT_EQ(y, 375) << mouse;
        // These two apply to the pointer moved by keys. With a step of 25, the first Right from x
        // 75 would lead to x 100.
        if (!mouse) {
            EXPECT_FALSE(device.arrowDrawn);
            EXPECT_EQ(device.step, 25);
        }
    }
    std::filesystem::current_path(here);
}

TEST_F(ShellTest, KeyboardUsagePageWaitsForAButton) {
    // The click has to be in the script beforehand, since showKeyboardUsage returns only after a
    // button press.
    startScreen("click 5 5");
    pointer::pointerDevice.initialise();
    pointer::pointerDevice.hideCursor();
    shell::showKeyboardUsage();
    EXPECT_EQ(platform::GetPixel(130, 60), platform::LightMagenta);
    EXPECT_EQ(platform::GetPixel(510, 94), platform::LightMagenta);
    EXPECT_EQ(platform::GetPixel(510, 460), platform::LightMagenta);
    EXPECT_EQ(platform::GetPixel(140, 95), platform::White);
    EXPECT_EQ(platform::GetPixel(500, 450), platform::White);
    // One pixel outside the outer frame on the left and right, which pins its edges to x 130 and
    // 510.
    EXPECT_EQ(platform::GetPixel(129, 60), platform::Black);
    EXPECT_EQ(platform::GetPixel(511, 460), platform::Black);
}

TEST_F(ShellTest, ClosingPromptEndsOnAKeyAndLeavesItUnread) {
    startScreen("key k");
    pointer::pointerDevice.initialise();
    pointer::pointerDevice.hideCursor();
    platform::SetTextJustify(platform::CenterText, platform::CenterText);
    shell::waitForClickOrKey();
    ASSERT_TRUE(platform::KeyPressed());
    EXPECT_EQ(platform::ReadKey(), 'k');
    // A single red pixel in the band x 200 to 439, y 450 to 469 is enough, so the prompt's wording
    // can change without breaking the test.
    bool redNearPrompt = false;
    for (int x = 200; x < 440 && !redNearPrompt; ++x)
        for (int y = 450; y < 470 && !redNearPrompt; ++y)
            redNearPrompt = platform::GetPixel(x, y) == platform::Red;
    EXPECT_TRUE(redNearPrompt);
}

// With the keyboard pointer the prompt polls the keyboard twice a pass: its
// own KeyPressed and the pointer's. A key that arrives during either poll's
// idle wait must end the prompt and stay unread, whichever poll waited.
TEST_F(ShellTest, ClosingPromptTakesTheFirstKeyWithTheKeyboardPointer) {
    // The leading waits delay the key by zero, one or two polls, so that it arrives at different
    // points of the prompt's pass.
    struct Case {
        const char *script;
        char key;
    } cases[] = {
        {"key Space", ' '},
        {"wait 1\nkey Space", ' '},
        {"wait 1\nwait 1\nkey Space", ' '},
        {"wait 1\nkey Enter", 13},
        {"wait 1\nkey k", 'k'},
    };
    for (const Case &c : cases) {
        setenv("VERBORA_MOUSE", "none", 1);
        startScreen(c.script);
        unsetenv("VERBORA_MOUSE");
        pointer::pointerDevice.mousePresent = false;
        pointer::pointerDevice.initialise();
        pointer::pointerDevice.hideCursor();
        try {
            shell::waitForClickOrKey();
        } catch (const platform::testing::HaltCalled &halt) {
            ADD_FAILURE() << c.script << ": the prompt missed the key and ended with "
                          << halt.exitCode;
            continue;
        }
        // Checked before ReadKey, which would wait for input if the prompt had swallowed the key.
        ASSERT_TRUE(platform::KeyPressed()) << c.script;
        EXPECT_EQ(platform::ReadKey(), c.key) << c.script;
    }
}

TEST_F(ShellTest, ClosingPromptEndsOnAClick) {
    startScreen("click 9 9");
    pointer::pointerDevice.initialise();
    pointer::pointerDevice.hideCursor();
    shell::waitForClickOrKey();
    // The button must no longer count as pressed once the prompt has returned.
    EXPECT_FALSE(pointer::pointerDevice.buttonPressed(pointer::anyButton));
}

}  // namespace
