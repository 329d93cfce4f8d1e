// The script backend: key names, line parsing and the delivery rule.
#include <gtest/gtest.h>
#include <png.h>

#include <cstdio>
#include <filesystem>

#include "platform/boot/testing.h"
#include "platform/dos/console.h"
#include "platform/dos/dos.h"
#include "platform/graphics/screen.h"
#include "platform/script/script.h"

namespace {

using platform::detail::KeyBytes;
using platform::testing::HaltCalled;

// Checks the script backend inside the test process, from single key names and lines up to whole
// scripts feeding keyboard and mouse calls. The lower tests call the parser directly; the
// ScriptRun tests start a script, then poll as a program would, and it is this polling that moves
// the script and its virtual clock on. A script that runs out halts with 64, which the fixture
// turns into an exception so that endless program loops can be tested.
struct KeyCase {
    const char *name;
    int count;
    uint8_t first, second;
};

TEST(ScriptKeys, NamesGiveBiosBytes) {
    const KeyCase cases[] = {
        {"r", 1, 'r', 0},      {"R", 1, 'R', 0},      {"?", 1, '?', 0},
        {"Enter", 1, 13, 0},   {"Esc", 1, 27, 0},     {"Backspace", 1, 8, 0},
        {"Tab", 1, 9, 0},      {"Space", 1, ' ', 0},  {"Up", 2, 0, 0x48},
        {"Down", 2, 0, 0x50},  {"Left", 2, 0, 0x4B},  {"Right", 2, 0, 0x4D},
        {"Home", 2, 0, 0x47},  {"End", 2, 0, 0x4F},   {"PgUp", 2, 0, 0x49},
        {"PgDn", 2, 0, 0x51},  {"Ins", 2, 0, 0x52},   {"Del", 2, 0, 0x53},
        {"F1", 2, 0, 0x3B},    {"F10", 2, 0, 0x44},   {"F12", 2, 0, 0x86},
        {"KP0", 2, 0, 0x52},   {"KP5", 2, 0, 0x4C},   {"KP8", 2, 0, 0x48},
        {"KPDot", 2, 0, 0x53}, {"KPPlus", 1, '+', 0}, {"KPMinus", 1, '-', 0},
    };
    for (const KeyCase &c : cases) {
        KeyBytes key;
        ASSERT_TRUE(platform::detail::scriptKey(c.name, key)) << c.name;
        EXPECT_EQ(key.count, c.count) << c.name;
        // Each listed key has at least one byte, so the first is compared without a condition.
        // Extended keys have 0 there and their scan code second, such as 0 and 0x48 for Up.
        EXPECT_EQ(key.bytes[0], c.first) << c.name;
        if (c.count == 2) {
            EXPECT_EQ(key.bytes[1], c.second) << c.name;
        }
    }
    KeyBytes key;
    // Names must match exactly: Enter is known but Return is not, and the function keys stop at
    // F12.
    EXPECT_FALSE(platform::detail::scriptKey("Return", key));
    EXPECT_FALSE(platform::detail::scriptKey("", key));
    EXPECT_FALSE(platform::detail::scriptKey("F13", key));
}

TEST(ScriptLines, MalformedLinesAreRefused) {
    // Coordinates run from 0 to 639 and 0 to 479, so 640 and 480 are the first values refused.
    // Missing or surplus arguments, trailing letters as in "5ms" and a capital in the command word
    // are refused as well.
    const char *bad[] = {"jump 1 2",    "key",       "key Return", "move 1",      "move 640 0",
                         "click 0 480", "click a b", "move 1 2 3", "wait",        "wait -5",
                         "wait 5ms",    "snap",      "type",       "rclick -1 0", "Key r"};
    for (const char *line : bad) {
        platform::detail::ScriptCommand command;
        bool skip = true;
        EXPECT_FALSE(platform::detail::parseScriptLine(line, command, skip)) << line;
    }
}

TEST(ScriptLines, CommandsAndSkippedLines) {
    platform::detail::ScriptCommand command;
    bool skip = false;
    // Comments and blank lines are well formed: the parser answers true and sets skip, keeping
    // false for malformed lines.
    ASSERT_TRUE(platform::detail::parseScriptLine("# comment", command, skip));
    EXPECT_TRUE(skip);
    ASSERT_TRUE(platform::detail::parseScriptLine("   ", command, skip));
    EXPECT_TRUE(skip);
    ASSERT_TRUE(platform::detail::parseScriptLine("type a b ", command, skip));
    EXPECT_FALSE(skip);
    ASSERT_EQ(command.keys.size(), 4u);  // "a b " keeps its blanks
    EXPECT_EQ(command.keys[1].bytes[0], ' ');
    // The far corner of the screen, the last position accepted.
    ASSERT_TRUE(platform::detail::parseScriptLine("rclick 639 479", command, skip));
    EXPECT_EQ(command.op, platform::detail::ScriptOp::rclick);
    EXPECT_EQ(command.x, 639);
    EXPECT_EQ(command.y, 479);
    ASSERT_TRUE(platform::detail::parseScriptLine("wait 250", command, skip));
    EXPECT_EQ(command.ms, 250u);
}

class ScriptRun : public ::testing::Test {
protected:
    // Halt would otherwise end the whole test process. The switch is shared by the process, so
    // TearDown has to put it back.
    void SetUp() override { platform::testing::setHaltThrows(true); }
    void TearDown() override { platform::testing::setHaltThrows(false); }

    // Runs BODY until the script runs out; answers the exit status.
    template <typename Body>
    int runUntilHalt(Body body) {
        try {
            body();
        } catch (const HaltCalled &halt) {
            return halt.exitCode;
        }
        // Reached when the body returns by itself; -1 can't be mistaken for the 64 of a finished
        // script.
        return -1;
    }
};

// The function number goes in AX and the button in BX, 0 for left and 1 for right. Intr writes the
// answer into the same registers: for function 5, the number of presses in BX and the position in
// CX and DX.
platform::Registers mouseCall(uint16_t function, uint16_t bx = 0) {
    platform::Registers regs;
    regs.ax = function;
    regs.bx = bx;
    platform::Intr(0x33, regs);
    return regs;
}

// A tiny program: mark a yellow pixel wherever the left button is pressed.
[[noreturn]] void markLeftPresses() {
    for (;;) {
        platform::Registers press = mouseCall(5, 0);
        // There is no other way out of this loop than the exception thrown when the script runs
        // out.
        if (press.bx == 0) continue;
        // Pixels lie row by row, one palette index each; 14 is yellow, which the snapshots show as
        // 0xFFFF55.
        platform::screen::pixels()[press.dx * platform::screen::Width + press.cx] = 14;
        platform::screen::markChanged();
    }
}

// Gives the colour as 0xRRGGBB, or -1 if the file can't be read. Asking for RGB makes libpng
// deliver three bytes a pixel whatever the file holds, hence the factor 3.
int pngPixel(const std::string &path, int x, int y) {
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&image, path.c_str())) return -1;
    image.format = PNG_FORMAT_RGB;
    std::vector<uint8_t> rgb(PNG_IMAGE_SIZE(image));
    if (!png_image_finish_read(&image, nullptr, rgb.data(), 0, nullptr)) return -1;
    const uint8_t *p = &rgb[(y * image.width + x) * 3];
    return (p[0] << 16) | (p[1] << 8) | p[2];
}

TEST_F(ScriptRun, SnapAfterClickShowsWhatTheClickDid) {
    auto dir = std::filesystem::temp_directory_path() / "verbora-script-snap";
    std::filesystem::create_directories(dir);
    std::string first = (dir / "first.png").string(), second = (dir / "second.png").string();
    platform::testing::startScript("click 10 20\nsnap " + first + "\nclick 30 40\nsnap " + second +
                                   "\n");
    EXPECT_EQ(runUntilHalt(markLeftPresses), 64);
    EXPECT_EQ(pngPixel(first, 10, 20), 0xFFFF55);
    // The second click must not be delivered before the first snapshot is taken, so its pixel is
    // still black here.
    EXPECT_EQ(pngPixel(first, 30, 40), 0x000000);
    EXPECT_EQ(pngPixel(second, 30, 40), 0xFFFF55);
}

TEST_F(ScriptRun, KeysArriveInOrderWithExtendedBytes) {
    platform::testing::startScript("key a\nkey Down\ntype Hi\n");
    std::string read;
    int status = runUntilHalt([&] {
        for (;;) read += platform::ReadKey();
    });
    EXPECT_EQ(status, 64);
    // The explicit length is needed because the text holds a zero byte. Down takes two ReadKey
    // calls, 0 and then 0x50, so three script lines give five characters.
    EXPECT_EQ(read, std::string("a\0\x50Hi", 5));
}

TEST_F(ScriptRun, RightPressLeftLyingCountsAsTakenAfterAHundredPolls) {
    platform::testing::startScript("rclick 5 5\nclick 7 8\n");
    platform::Registers press;
    do {
        // The loop asks about the left button alone, so the right press stays untaken and holds up
        // the click until the limit is reached. The clock bounds below put those polls at about a
        // millisecond each.
        press = mouseCall(5, 0);
    } while (press.bx == 0);
    EXPECT_EQ(press.cx, 7);
    EXPECT_EQ(press.dx, 8);
    EXPECT_GE(platform::ClockMs(), 100u);
    EXPECT_LT(platform::ClockMs(), 110u);
    EXPECT_EQ(mouseCall(5, 1).bx, 1);  // the right press is still counted
}

TEST_F(ScriptRun, WaitAndDelayAdvanceTheVirtualClock) {
    platform::testing::startScript("wait 500\nkey x\n");
    EXPECT_EQ(platform::ReadKey(), 'x');
    uint64_t afterKey = platform::ClockMs();
    EXPECT_GE(afterKey, 500u);
    // Leaves 3 ms for polling on top of the wait; the Delay below must be exact.
    EXPECT_LE(afterKey, 503u);
    platform::Delay(1000);
    EXPECT_EQ(platform::ClockMs(), afterKey + 1000);
}

TEST_F(ScriptRun, OutOfInputRunsTheExitProceduresAndEnds64) {
    platform::testing::startScript("");
    bool ran = false;
    platform::AddExitProc([&] { ran = true; });
    // A single poll is enough to find the empty script at its end.
    EXPECT_EQ(runUntilHalt([] { platform::KeyPressed(); }), 64);
    EXPECT_TRUE(ran);
}

TEST_F(ScriptRun, MalformedLineEnds64) {
    // The halt comes from startScript itself: the bad second line is found before the program has
    // read the first key.
    EXPECT_EQ(runUntilHalt([] { platform::testing::startScript("key a\nclick 1\n"); }), 64);
}

TEST_F(ScriptRun, AppendedLinesRunAfterTheFirst) {
    platform::testing::startScript("key a\n");
    platform::testing::appendScript("key b\n");
    EXPECT_EQ(platform::ReadKey(), 'a');
    EXPECT_EQ(platform::ReadKey(), 'b');
}

}  // namespace
