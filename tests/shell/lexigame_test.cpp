// The whole program: lexigame run in a copy of the game directory, driven by
// a script, checked by its exit status, its console lines and its snapshots.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "support/program_runner.h"

namespace fs = std::filesystem;

namespace {

using support::Outcome;
using support::Snapshot;

// The runner carries out the next command at the program's next poll, and
// reading the position after an event is one; a "wait 1" after an event lets
// the program finish handling it before the next command comes.
class LexigameTest : public support::GameCopyTest {};

bool contains(const std::string &text, const std::string &part) {
    return text.find(part) != std::string::npos;
}

// The keyboard-usage page's two frames, at their corners.
bool showsUsagePage(const Snapshot &s) {
    return s.at(130, 60) == 13 && s.at(510, 460) == 13 && s.at(140, 95) == 15 &&
           s.at(500, 450) == 15 && s.at(135, 455) == 13;
}

// The emulated arrow with its box's top-left corner at (x, y).
bool showsArrowAt(const Snapshot &s, int x, int y) {
    return s.at(x + 1, y + 1) == 0 && s.at(x + 2, y + 2) == 15 && s.at(x + 11, y + 11) == 15 &&
           s.at(x + 6, y + 4) == 0;
}

bool hasColourIn(const Snapshot &s, int colour, int x1, int y1, int x2, int y2) {
    for (int y = y1; y <= y2; ++y)
        for (int x = x1; x <= x2; ++x)
            if (s.at(x, y) == colour) return true;
    return false;
}

TEST_F(LexigameTest, QuitByClickShowsTheClosingPromptAndEndsOnAKey) {
    Outcome out =
        run("snap first.png\nkey o\nwait 1\nsnap menu.png\nclick 490 457\nwait 1\nsnap "
            "closing.png\nkey x\n");
    EXPECT_EQ(out.status, 0) << out.console;
    EXPECT_FALSE(contains(out.console, "out of input")) << out.console;
    Snapshot first = snap("first.png"), menu = snap("menu.png"), closing = snap("closing.png");
    ASSERT_TRUE(first.read && menu.read && closing.read);
    EXPECT_FALSE(showsUsagePage(first));  // never with a mouse
    for (int y = 0; y < 480; y += 7)
        for (int x = 632; x < 640; ++x) ASSERT_EQ(menu.at(x, y), 0) << x << "," << y;
    EXPECT_TRUE(hasColourIn(closing, 4, 150, 452, 490, 468));
}

TEST_F(LexigameTest, AKeyWithThePointerOnQuitQuitsAndAClickEndsThePrompt) {
    Outcome out = run("key o\nwait 1\nmove 500 460\nkey q\nwait 1\nclick 3 3\n");
    EXPECT_EQ(out.status, 0) << out.console;
    EXPECT_FALSE(contains(out.console, "out of input")) << out.console;
}

TEST_F(LexigameTest, ClicksOutsideTheButtonsAreIgnored) {
    Outcome out = run(
        "key o\nwait 1\nsnap menu.png\nclick 320 420\nclick 100 411\nclick 311 437\nclick 429 460\n"
        "click 490 471\nkey Enter\nwait 1\nsnap after.png\n");
    EXPECT_EQ(out.status, 64) << out.console;  // still waiting in the menu at the end
    EXPECT_TRUE(contains(out.console, "script: out of input")) << out.console;
    Snapshot menu = snap("menu.png"), after = snap("after.png");
    ASSERT_TRUE(menu.read && after.read);
    EXPECT_EQ(menu.pixels, after.pixels);
}

TEST_F(LexigameTest, TheGapUpToX184StartsTheBoardGame) {
    run("key o\nwait 1\nsnap menu.png\nclick 184 437\nwait 1\nsnap game.png\n");
    Snapshot menu = snap("menu.png"), game = snap("game.png");
    ASSERT_TRUE(menu.read && game.read);
    EXPECT_NE(menu.pixels, game.pixels);  // the board game took over the screen
}

TEST_F(LexigameTest, WithoutAMouseTheKeyboardPointerWorksTheGame) {
    std::string script = "snap usage.png\nkey Right\nkey +\nkey Down\nsnap moved.png\nkey Ins\n";
    script += "key o\n";
    for (int i = 0; i < 11; ++i) script += "key Right\n";             // step 31: x 100 -> 441
    script += "key Down\nkey Down\nsnap menu.png\nkey Ins\nkey x\n";  // y 406 -> 468
    Outcome out = run(script, {{"VERBORA_MOUSE", "none"}});
    EXPECT_EQ(out.status, 0) << out.console;
    Snapshot usage = snap("usage.png"), moved = snap("moved.png"), menu = snap("menu.png");
    ASSERT_TRUE(usage.read && moved.read && menu.read);
    EXPECT_TRUE(showsUsagePage(usage));
    EXPECT_TRUE(hasColourIn(usage, 4, 200, 100, 450, 120));  // "Keyboard Usage"
    EXPECT_TRUE(hasColourIn(usage, 0, 150, 135, 400, 145));  // the first body line
    EXPECT_TRUE(hasColourIn(usage, 2, 200, 425, 440, 435));  // "Press a mouse buttom ..."
    EXPECT_TRUE(showsArrowAt(usage, 75, 375));               // parked by the start-up
    EXPECT_TRUE(showsArrowAt(moved, 100, 406));
    for (int y = 375; y <= 387; ++y)  // the old place is the cleared screen again
        for (int x = 75; x <= 87; ++x) ASSERT_EQ(moved.at(x, y), 0) << x << "," << y;
    EXPECT_TRUE(showsArrowAt(menu, 441, 468));
}

TEST_F(LexigameTest, MissingMenuPictureAbortsTheProgram) {
    fs::remove(dir / "voc0.pic");
    Outcome out = run("key o\nkey x\nkey x\n");
    EXPECT_EQ(out.status, 1) << out.console;
    EXPECT_TRUE(contains(out.console, "Can not load board, aborting ...\n")) << out.console;
}

TEST_F(LexigameTest, MissingTitlePictureIsIgnoredAtStartButFatalAtShutdown) {
    fs::remove(dir / "neon2.pic");
    Outcome out = run("key o\nwait 1\nclick 490 457\nwait 1\nkey x\n");
    EXPECT_EQ(out.status, 1) << out.console;
    EXPECT_TRUE(contains(out.console, "Can not load board, aborting ...\n")) << out.console;
}

TEST_F(LexigameTest, NoDisplayEndsWithTheGraphicsError) {
    for (const char *videoDriver : {"", "x11"}) {
        Outcome out = run("",
                          {{"VERBORA_SCRIPT", ""},
                           {"DISPLAY", ""},
                           {"WAYLAND_DISPLAY", ""},
                           {"SDL_VIDEODRIVER", videoDriver},
                           {"ASAN_OPTIONS", "detect_leaks=0"}},
                          {"-"}, 10);
        EXPECT_EQ(out.status, 1) << videoDriver << ": " << out.console;
        EXPECT_TRUE(contains(out.console, "Graphics error: ")) << out.console;
        EXPECT_TRUE(contains(out.console, "\nProgram aborted ...\n")) << out.console;
        auto errorAt = out.console.find("Graphics error: ");
        EXPECT_LT(errorAt, out.console.find("Program aborted ..."));
    }
}

}  // namespace
