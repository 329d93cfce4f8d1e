// The setup dialog and the instruction pages inside the whole program: the
// board game opens them in its panel and takes up its own screen afterwards.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/program_runner.h"

namespace {

using support::Outcome;
using support::Snapshot;

// The runner carries out the next command at the program's next poll, and
// reading the position after an event is one; a "wait 1" after an event lets
// the program finish handling it before the next command comes.
class SetupProgramTest : public support::GameCopyTest {};

// To the board game's command screen with two players.
const char *const toBoardGame = "wait 10\nkey o\nwait 10\nclick 100 420\nwait 10\nkey 2\nwait 10\n";

TEST_F(SetupProgramTest, BoardGameOpensTheSetupDialogInItsPanel) {
    std::string script = std::string(toBoardGame) +
                         "snap board.png\nkey s\nwait 10\nsnap setup.png\nkey t\nwait 10\n"
                         "snap marked.png\nkey o\nwait 10\nsnap after.png\n";
    Outcome outcome = run(script);
    EXPECT_EQ(outcome.status, 64) << outcome.console;  // the script ran out on the command screen
    Snapshot board = snap("board.png"), setup = snap("setup.png"), marked = snap("marked.png"),
             after = snap("after.png");
    ASSERT_TRUE(board.read && setup.read && marked.read && after.read) << outcome.console;
    EXPECT_EQ(setup.at(93 + 30, 140 + 2), 11) << "LightCyan panel";
    EXPECT_EQ(setup.at(93 + 35, 140 + 50), 12) << "the Red swatch";
    EXPECT_EQ(setup.at(93 + 100, 140 + 215), 1) << "the dividing line";
    // "T/F" marks "True or False" in red.
    bool red = false;
    for (int y = 140 + 40; y <= 140 + 55; ++y) {
        for (int x = 93 + 251; x <= 93 + 269; ++x) red |= marked.at(x, y) == 4;
    }
    EXPECT_TRUE(red);
    // Outside the panel nothing changed, and after OK the command screen is back.
    for (int y = 0; y < 140; y += 7) {
        for (int x = 0; x < 640; x += 7) ASSERT_EQ(setup.at(x, y), board.at(x, y)) << x << "," << y;
    }
    EXPECT_EQ(after.at(93 + 30, 140 + 2), board.at(93 + 30, 140 + 2));
}

TEST_F(SetupProgramTest, BoardGameShowsTheInstructionPages) {
    std::string script = std::string(toBoardGame) +
                         "key i\nwait 10\nsnap page1.png\nkey p\nwait 10\nsnap page4.png\n"
                         "key d\nwait 10\nsnap after.png\n";
    Outcome outcome = run(script);
    EXPECT_EQ(outcome.status, 64) << outcome.console;
    Snapshot page1 = snap("page1.png"), page4 = snap("page4.png");
    ASSERT_TRUE(page1.read && page4.read) << outcome.console;
    EXPECT_EQ(page1.at(93 + 5, 140 + 240), 15) << "white page";
    EXPECT_EQ(page1.at(93, 140 + 100), 0) << "its black frame";
    bool titleRed = false;
    for (int x = 93 + 5; x < 93 + 200; ++x) titleRed |= page1.at(x, 140 + 32) == 4;
    EXPECT_TRUE(titleRed) << "page 1 has its red title";
    bool differs = false;
    for (int y = 140 + 25; y < 140 + 228; ++y) {
        for (int x = 93; x <= 548; ++x) differs |= page1.at(x, y) != page4.at(x, y);
    }
    EXPECT_TRUE(differs) << "Prev turned to the contact page";
}

}  // namespace
