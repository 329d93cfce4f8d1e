// Whole-program board games: lexigame run in a copy of the game directory
// under a script with a fixed seed, through the main menu, checked by its
// exit status, its snapshots and its sound log.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "support/program_runner.h"

namespace {

using support::Outcome;
using support::Snapshot;
namespace fs = std::filesystem;

class BoardProgramTest : public support::GameCopyTest {};

bool contains(const std::string &text, const std::string &part) {
    return text.find(part) != std::string::npos;
}

constexpr int panelLeft = 93, panelTop = 140;

// Into the board game from the start: the OK box, then "Board Game".
const std::string intoBoardGame = "key o\nclick 100 420\nwait 1\n";
// Out of the board game by "Quit" and Yes, then out of the program.
const std::string quitEverything = "key q\nkey y\nwait 1\nclick 490 457\nkey x\n";

bool hasColourIn(const Snapshot &s, int colour, int x1, int y1, int x2, int y2) {
    for (int y = y1; y <= y2; ++y)
        for (int x = x1; x <= x2; ++x)
            if (s.at(x, y) == colour) return true;
    return false;
}

// Whose name shows in yellow on the score panel: 1-4, or 0 for none.
int yellowName(const Snapshot &s) {
    const int at[][2] = {{320, 0}, {320, 70}, {400, 0}, {400, 70}};
    for (int p = 0; p < 4; ++p) {
        int x = panelLeft + at[p][0], y = panelTop + at[p][1];
        if (hasColourIn(s, 14, x - 30, y, x + 30, y + 11)) return p + 1;
    }
    return 0;
}

// The command bar is on the screen: "Roll" and "Quit" faces, the hint line.
bool showsCommandScreen(const Snapshot &s) {
    return s.at(panelLeft + 40, panelTop + 200) == 7 &&
           s.at(panelLeft + 340, panelTop + 200) == 12 &&
           hasColourIn(s, 15, panelLeft + 100, panelTop + 232, panelLeft + 300, panelTop + 245);
}

// The face the die shows, counted from its pips (0 when it shows none).
int dieFace(const Snapshot &s) {
    auto pip = [&](int x, int y) { return s.at(panelLeft + x, panelTop + y) == 6; };
    return pip(352, 162) + pip(368, 162) + pip(352, 170) + pip(360, 170) + pip(368, 170) +
           pip(352, 178) + pip(368, 178);
}

std::vector<unsigned> soundLog(const fs::path &file) {
    std::vector<unsigned> hertz;
    std::ifstream in(file);
    unsigned long long ms;
    unsigned hz;
    while (in >> ms >> hz) hertz.push_back(hz);
    return hertz;
}

int countOf(const std::vector<unsigned> &log, unsigned hertz) {
    int n = 0;
    for (unsigned h : log) n += h == hertz;
    return n;
}

TEST_F(BoardProgramTest, ThreeTrueOrFalseQuietStartsWithoutAskingThePlayers) {
    std::string script = intoBoardGame + "snap board.png\nkey r\nwait 1\nsnap question.png\n" +
                         "key Enter\nkey o\nwait 1\nsnap after.png\n" + quitEverything;
    Outcome out =
        run(script, {{"VERBORA_SEED", "11"}, {"VERBORA_SOUND_LOG", (dir / "sound.log").string()}},
            {"-", "3", "t", "o"});
    EXPECT_EQ(out.status, 0) << out.console;
    EXPECT_FALSE(contains(out.console, "out of input")) << out.console;
    Snapshot board = snap("board.png"), question = snap("question.png"), after = snap("after.png");
    ASSERT_TRUE(board.read && question.read && after.read);
    EXPECT_TRUE(showsCommandScreen(board));  // straight to the command screen
    EXPECT_EQ(yellowName(board), 1);
    // Three pies; player 4's place black.
    EXPECT_TRUE(
        hasColourIn(board, 4, panelLeft + 295, panelTop + 15, panelLeft + 345, panelTop + 65));
    EXPECT_TRUE(
        hasColourIn(board, 1, panelLeft + 295, panelTop + 85, panelLeft + 345, panelTop + 135));
    EXPECT_TRUE(
        hasColourIn(board, 2, panelLeft + 375, panelTop + 15, panelLeft + 425, panelTop + 65));
    for (int c = 1; c < 16; ++c) {
        EXPECT_FALSE(
            hasColourIn(board, c, panelLeft + 360, panelTop + 67, panelLeft + 440, panelTop + 140))
            << c;
    }
    // "True or False": the answer is typed into a grey box, no four boxes.
    EXPECT_TRUE(hasColourIn(question, 7, 300, 282, 340, 292));
    EXPECT_FALSE(hasColourIn(question, 12, panelLeft + 336, panelTop + 201, panelLeft + 394,
                             panelTop + 219));
    EXPECT_EQ(yellowName(after), 2);  // the wrong answer passed the turn
    for (unsigned hz : soundLog(dir / "sound.log")) EXPECT_EQ(hz, 0u);  // speaker off
}

TEST_F(BoardProgramTest, TwoPlayersWrongAnswersPassTheTurnAroundAndBack) {
    const std::string wrongRoll = "key r\nkey Enter\nkey o\nwait 1\n";
    std::string script = intoBoardGame + wrongRoll + "snap second.png\n" + wrongRoll +
                         "snap first.png\n" + quitEverything;
    Outcome out = run(script, {{"VERBORA_SEED", "3"}}, {"-", "2", "t", "o"});
    EXPECT_EQ(out.status, 0) << out.console;
    Snapshot second = snap("second.png"), first = snap("first.png");
    ASSERT_TRUE(second.read && first.read);
    EXPECT_EQ(yellowName(second), 2);
    EXPECT_EQ(yellowName(first), 1);
    // Both tokens have left space 1.
    EXPECT_NE(first.at(30, 32), 4);
    EXPECT_NE(first.at(30, 72), 1);
}

TEST_F(BoardProgramTest, FanfareOnceThenTheDieAndOneStepTunePerSpace) {
    std::string script = intoBoardGame + "key r\nkey Enter\nkey o\nwait 1\n" +
                         "key q\nkey n\nwait 1\nsnap again.png\n" + quitEverything;
    fs::path log = dir / "sound.log";
    Outcome out =
        run(script, {{"VERBORA_SEED", "7"}, {"VERBORA_SOUND_LOG", log.string()}}, {"-", "1", "t"});
    EXPECT_EQ(out.status, 0) << out.console;
    Snapshot again = snap("again.png");
    ASSERT_TRUE(again.read);
    EXPECT_TRUE(showsCommandScreen(again));  // No to "Do you want to Quit?" goes on
    EXPECT_EQ(yellowName(again), 1);
    std::vector<unsigned> hertz = soundLog(log);
    EXPECT_EQ(countOf(hertz, 784), 1);  // the fanfare's G5, first command screen only
    EXPECT_GE(countOf(hertz, 554), 1);  // die flickers
    // The die keeps the roll's face; the token walked that many steps, one tune each.
    EXPECT_GE(dieFace(again), 1);
    EXPECT_EQ(countOf(hertz, 587), dieFace(again));
    EXPECT_EQ(countOf(hertz, 130), 1);  // the wrong answer's tune
}

TEST_F(BoardProgramTest, NewAsksThePlayersAndAGameCanBeLeftAndEnteredAgain) {
    std::string script = intoBoardGame + "snap ask.png\nkey 2\nwait 1\nkey n\nkey 4\nwait 1\n" +
                         "snap four.png\nkey q\nkey y\nwait 1\nclick 100 420\nwait 1\n" +
                         "snap again.png\nkey 1\nwait 1\nsnap one.png\n" + quitEverything;
    Outcome out = run(script, {{"VERBORA_SEED", "5"}}, {"-", "o"});
    EXPECT_EQ(out.status, 0) << out.console;
    Snapshot ask = snap("ask.png"), four = snap("four.png"), again = snap("again.png"),
             one = snap("one.png");
    ASSERT_TRUE(ask.read && four.read && again.read && one.read);
    EXPECT_FALSE(showsCommandScreen(ask));  // "How many players?" first
    EXPECT_TRUE(hasColourIn(ask, 9, 135, 215, 495, 235));
    EXPECT_TRUE(showsCommandScreen(four));
    EXPECT_EQ(four.at(70, 72), 5);  // player 4's token
    EXPECT_TRUE(
        hasColourIn(four, 5, panelLeft + 375, panelTop + 85, panelLeft + 425, panelTop + 135));
    // Entered again, the settings start afresh: the number is asked again.
    EXPECT_FALSE(showsCommandScreen(again));
    EXPECT_TRUE(showsCommandScreen(one));
    EXPECT_NE(one.at(30, 72), 1);  // only player 1's token
    EXPECT_EQ(one.at(30, 32), 4);
}

TEST_F(BoardProgramTest, InstrAndSetUpOpenTheirScreensAndComeBack) {
    std::string script = intoBoardGame + "snap board.png\nclick 300 380\nwait 1\nsnap help.png\n" +
                         "key d\nwait 1\nsnap back.png\nclick 130 345\nwait 1\nsnap ignored.png\n" +
                         "click 200 345\nwait 1\nsnap setup.png\nkey o\nwait 1\nsnap done.png\n" +
                         "key I\nwait 1\nsnap help2.png\nkey D\nwait 1\n" + quitEverything;
    Outcome out = run(script, {{"VERBORA_SEED", "2"}}, {"-", "2", "o"});
    EXPECT_EQ(out.status, 0) << out.console;
    EXPECT_FALSE(contains(out.console, "out of input")) << out.console;
    Snapshot board = snap("board.png"), help = snap("help.png"), back = snap("back.png"),
             ignored = snap("ignored.png"), setup = snap("setup.png"), done = snap("done.png"),
             help2 = snap("help2.png");
    ASSERT_TRUE(board.read && help.read && back.read && ignored.read && setup.read && done.read &&
                help2.read);
    EXPECT_TRUE(showsCommandScreen(board));
    EXPECT_FALSE(showsCommandScreen(help));
    EXPECT_TRUE(showsCommandScreen(back));
    EXPECT_EQ(ignored.pixels, back.pixels);  // left of the band: nothing happens
    EXPECT_FALSE(showsCommandScreen(setup));
    EXPECT_NE(setup.pixels, help.pixels);
    EXPECT_TRUE(showsCommandScreen(done));
    EXPECT_EQ(help2.pixels, help.pixels);  // "I" opens the same pages as a click on "Instr"
}

}  // namespace
