// The board game's flow in-process: the command screen's keys and click band,
// the start from the command line, the turn passing, the question-free space,
// the random slot, the winner's question and the quit confirmation.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "board/boarddraw.h"
#include "board/boardgame.h"
#include "board_test_support.h"
#include "game/state.h"
#include "pictures/pictures.h"
#include "platform/boot/testing.h"
#include "platform/dos/console.h"
#include "platform/graphics/graph.h"
#include "pointer/pointer.h"
#include "support/game_files.h"
#include "support/snapshot.h"
#include "words/question.h"
#include "words/wordlists.h"

namespace board {

using namespace game;
namespace {

namespace fs = std::filesystem;
using namespace testsupport;
using support::readSnapshot;
using support::Snapshot;

// An event of -1 is a click, judged by its column; other values are keys. The cases pin both sides
// of the band's edges: x 135 to 489 and y 331 to 384 count, while 134, 490, 330 and 385 give
// noCommand. An unknown key such as 'x' at (300, 345) gives noCommand too, so a key never falls
// back to the pointer's place, and 'q' over the Roll button still quits.
TEST(CommandFor, KeysFirstThenClicksInTheBandByTheirColumn) {
    struct Case {
        int16_t event, x, y;
        uint8_t command;
    } cases[] = {
        {-1, 130, 345, noCommand},    {-1, 134, 345, noCommand},     {-1, 135, 345, rollCommand},
        {-1, 199, 345, rollCommand},  {-1, 200, 345, setUpCommand},  {-1, 274, 331, setUpCommand},
        {-1, 275, 384, instrCommand}, {-1, 300, 380, instrCommand},  {-1, 350, 360, newCommand},
        {-1, 425, 360, quitCommand},  {-1, 489, 384, quitCommand},   {-1, 490, 345, noCommand},
        {-1, 300, 330, noCommand},    {-1, 300, 385, noCommand},     {'x', 300, 345, noCommand},
        {13, 150, 345, noCommand},    {0x4800, 150, 345, noCommand}, {'r', 0, 0, rollCommand},
        {'R', 0, 0, rollCommand},     {'s', 0, 0, setUpCommand},     {'S', 0, 0, setUpCommand},
        {'i', 0, 0, instrCommand},    {'I', 0, 0, instrCommand},     {'n', 0, 0, newCommand},
        {'N', 0, 0, newCommand},      {'q', 0, 0, quitCommand},      {'Q', 0, 0, quitCommand},
        {'q', 150, 345, quitCommand}, {'i', 450, 345, instrCommand},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(commandFor(c.event, c.x, c.y), c.command)
            << c.event << " at " << c.x << "," << c.y;
    }
}

// A copy of the game's data files as the current directory, the graphics
// screen up under a script, the pointer ready and the word lists read.
class BoardGameTest : public ::testing::Test {
protected:
    void SetUp() override {
        dir = support::enterGameFilesCopy("/tmp/board-flow-XXXXXX", {".pic", ".001"}, home);
        ASSERT_FALSE(dir.empty());
        // From here a program halt arrives as a HaltCalled exception, which exitStatusOf catches;
        // without it a halt would end the whole test run.
        platform::testing::setHaltThrows(true);
    }
    // Googletest runs this even when an ASSERT has left the test early, so the copy is left behind
    // and the halt setting put back in that case as well. Tests that loop over cases have closed
    // the graphics by then, and CloseGraph simply runs once more.
    void TearDown() override {
        platform::CloseGraph();
        platform::testing::setHaltThrows(false);
        releaseTokenBackgrounds();
        support::leaveGameFilesCopy(dir, home);
    }

    // The pointer is read once more after the last event, so a few empty
    // commands follow the script; a screen that keeps waiting runs out of input.
    void start(const std::string &script, const std::vector<std::string> &args = {}) {
        // The waits are queued now, so lines that a test adds later with appendScript come after
        // them and need trailing waits of their own.
        startScreen(script + "\nwait 1\nwait 1\nwait 1\n", args);
        // A failed ASSERT returns from this helper alone: the failure is recorded, but the calling
        // test continues after its call to start.
        ASSERT_TRUE(pictures::detectAdapter());
        ASSERT_TRUE(pointer::pointerDevice.initialise());
        pointer::pointerDevice.hideCursor();
        // The list files are opened by bare name, so the current directory must already be the
        // copy that SetUp entered.
        words::loadWordLists();
        words::loadCategoryNames();
    }

    // A game in progress with COUNT players and the default names.
    void startInGame(const std::string &script, uint8_t count, bool trueOrFalse) {
        start(script);
        gameSettings.playerCount = count;
        gameSettings.trueOrFalse = trueOrFalse;
        gameSettings.soundOn = false;
        for (uint8_t p = 1; p <= 4; ++p)
            gameSettings.playerNames[p] = "Player " + std::to_string(p);
        // Slot n asks category n, and element 0 is unused. A test that needs another assignment
        // changes it after this call.
        gameSettings.slotCategory = {0, 1, 2, 3, 4, 5};
        resetPieces();
        prepareBoard();
        currentPlayer = 1;
        // Keeps the opening fanfare out of the command screens; the fanfare's own test sets the
        // flag again.
        firstTurn = false;
        setScreenViewport();
        // The squares under the tokens are saved while the board is still bare. Saved after
        // drawToken, they would hold the tokens' own pixels, and a move would put a token back on
        // the space it left. Token places are screen coordinates, hence the full-screen viewport
        // until the tokens are drawn.
        saveTokenBackgrounds();
        for (uint8_t p = 1; p <= count; ++p) drawToken(p);
        setPanelViewport(true);
    }

    // Runs ACTION; answers the exit status it ended the program with, or -1.
    static int exitStatusOf(const std::function<void()> &action) {
        try {
            // A halt abandons the rest of ACTION, but what it had set by then can still be
            // checked. Exceptions other than HaltCalled pass through and fail the test.
            action();
        } catch (const platform::testing::HaltCalled &halt) {
            return halt.exitCode;
        }
        return -1;
    }

    // The right box (1-4) of the next question of CATEGORY: the question is
    // composed with the random generator as it stands, which is then put back.
    static int nextAnswerPos(uint8_t category) {
        // The forecast holds if CATEGORY is the one the game will ask and nothing else draws a
        // random number before that question is composed. The word lists must be loaded first, and
        // currentQuestion is left overwritten.
        uint32_t seed = platform::RandSeed;
        words::composeQuestion(category);
        platform::RandSeed = seed;
        return words::currentQuestion.answerPos;
    }

    // Counts over the whole event log as it stands, not just the latest action, so a test for
    // silence compares totals before and after.
    static int countTone(unsigned hertz) {
        int n = 0;
        for (const auto &event : platform::testing::soundEvents()) n += event.hertz == hertz;
        return n;
    }

    fs::path dir, home;
};

// Each script puts input that must be ignored before the input that counts, except where the first
// event is itself valid. In the first case the click at x 130 is left of the band, so the screen
// has to go on waiting and take the click at x 200 as Set Up.
TEST_F(BoardGameTest, ClicksLeftOfTheBandAreIgnoredAndKeysInEitherCase) {
    struct Case {
        const char *script;
        uint8_t command;
    } cases[] = {
        {"click 130 345\nclick 200 345\n", setUpCommand},
        {"click 300 380\n", instrCommand},
        {"key x\nkey I\n", instrCommand},
        {"click 300 330\nclick 490 345\nkey N\n", newCommand},
        {"click 489 384\n", quitCommand},
        {"key Enter\nkey Q\n", quitCommand},
    };
    for (const Case &c : cases) {
        startInGame(c.script, 2, false);
        uint8_t command = noCommand;
        // A status of -1 means that the screen returned by itself after finding a command.
        EXPECT_EQ(exitStatusOf([&] { runCommandScreen(command); }), -1) << c.script;
        EXPECT_EQ(command, c.command) << c.script;
        platform::CloseGraph();
    }
}

TEST_F(BoardGameTest, RollMovesTheCurrentPlayersTokenByTheDie) {
    // The picture is requested before the key, so it shows the screen as it waits for the roll.
    startInGame("snap roll.png\nkey r\n", 3, false);
    currentPlayer = 2;
    players[2].position = 20;
    uint8_t command = noCommand;
    ASSERT_EQ(exitStatusOf([&] { runCommandScreen(command); }), -1);
    EXPECT_EQ(command, rollCommand);
    // The ring has 22 spaces numbered from 1, so the sum is shifted to 0-21 for the wrap and back
    // again. From 20, a die of 2 gives 21 % 22 + 1 = 22, and a die of 3 gives 22 % 22 + 1 = 1.
    EXPECT_EQ(players[2].position, (20 + dieValue - 1) % 22 + 1);
    EXPECT_EQ(players[1].position, 1);
    EXPECT_EQ(players[3].position, 1);
    // The command screen before the roll: buttons, hint line, player 2 in yellow.
    Snapshot shot = readSnapshot("roll.png");
    ASSERT_TRUE(shot.read);
    // The "Roll" button's face, left of its label.
    EXPECT_EQ(shot.at(panelLeft + 35 + 5, panelTop + 195 + 12), 7);
    bool yellowName = false, whiteHint = false;
    // One pixel of the right colour in the name's area is enough; the exact letter shapes are not
    // checked.
    for (int x = panelLeft + 290; x < panelLeft + 350; ++x)
        for (int y = panelTop + 70; y < panelTop + 82; ++y) yellowName |= shot.at(x, y) == 14;
    for (int x = panelLeft + 100; x < panelLeft + 300; ++x)
        for (int y = panelTop + 232; y < panelTop + 245; ++y) whiteHint |= shot.at(x, y) == 15;
    EXPECT_TRUE(yellowName);
    EXPECT_TRUE(whiteHint);
}

TEST_F(BoardGameTest, FanfareOnlyOnTheFirstCommandScreen) {
    startInGame("key q\nkey q\n", 2, false);
    gameSettings.soundOn = true;
    // The flag is set by hand before each of the two screens, so the test does not depend on where
    // the game clears it.
    firstTurn = true;
    uint8_t command = noCommand;
    ASSERT_EQ(exitStatusOf([&] { runCommandScreen(command); }), -1);
    // The second count below must still be 1: the log keeps the first fanfare, and another one
    // would make it 2.
    EXPECT_EQ(countTone(784), 1);  // G5 sounds in the fanfare only
    firstTurn = false;
    ASSERT_EQ(exitStatusOf([&] { runCommandScreen(command); }), -1);
    EXPECT_EQ(countTone(784), 1);
}

TEST_F(BoardGameTest, CommandLineThreeTrueOrFalseQuietStartsWithoutAsking) {
    // The arguments ask for three players, true-or-false questions and no sound. After the
    // picture, q asks to quit and y confirms it, which lets playBoardGame return.
    start("snap start.png\nkey q\nkey y\n", {"3", "t", "o"});
    EXPECT_EQ(exitStatusOf(playBoardGame), -1);  // a "How many players?" would wait for a digit
    EXPECT_EQ(gameSettings.playerCount, 3);
    EXPECT_TRUE(gameSettings.trueOrFalse);
    EXPECT_FALSE(gameSettings.soundOn);
    EXPECT_TRUE(platform::testing::soundEvents().empty());
    Snapshot shot = readSnapshot("start.png");
    ASSERT_TRUE(shot.read);
    // Tokens 1 to 3 on space 1, none for player 4.
    EXPECT_EQ(shot.at(30, 20 + 12), platform::Red);
    // Each token is read 12 rows below its centre, inside the disc of radius 15 but clear of the
    // numeral and the yellow rim. Token 2 is centred at (30, 60) and so read at (30, 72).
    EXPECT_EQ(shot.at(30, 60 + 12), platform::Blue);
    EXPECT_EQ(shot.at(70, 20 + 12), platform::Green);
    EXPECT_NE(shot.at(70, 60 + 12), platform::Magenta);
    // Pies of players 1 to 3; player 4's place black.
    EXPECT_EQ(shot.at(panelLeft + 320 + 25, panelTop + 40), platform::Red);
    // The point 25 pixels right of a pie's centre is on its rim, which has the player's colour
    // even when no slice is won.
    EXPECT_EQ(shot.at(panelLeft + 400 + 25, panelTop + 40), platform::Green);
    // ASSERT stops at the first wrong pixel, where EXPECT could report thousands from this area of
    // 81 by 74.
    for (int y = panelTop + 67; y <= panelTop + 140; ++y)
        for (int x = panelLeft + 360; x <= panelLeft + 440; ++x)
            ASSERT_EQ(shot.at(x, y), 0) << x << "," << y;
}

TEST_F(BoardGameTest, WrongAnswerPassesTheTurnOnAndFromTheLastPlayerBackToTheFirst) {
    // Each turn uses two keys: Enter, which counts as a wrong answer here, and o for the OK box.
    startInGame("key Enter\nkey o\nkey Enter\nkey o\n", 2, true);
    players[1].position = 4;  // a red space
    players[2].position = 2;  // a yellow space
    bool quit = false;
    // playRoll is called without a command screen, so no die is thrown and the question belongs to
    // the space set above.
    ASSERT_EQ(exitStatusOf([&] { playRoll(quit); }), -1);
    EXPECT_EQ(currentPlayer, 2);
    // Set again so that the second half tests the step from the last player even if the check
    // before it failed.
    currentPlayer = 2;
    ASSERT_EQ(exitStatusOf([&] { playRoll(quit); }), -1);
    EXPECT_EQ(currentPlayer, 1);
    EXPECT_FALSE(quit);
    for (uint8_t p = 1; p <= 2; ++p)
        for (uint8_t slot = 1; slot <= 5; ++slot) EXPECT_FALSE(players[p].pieces[slot]);
}

TEST_F(BoardGameTest, RightAnswerWinsThePieceAndKeepsTheTurn) {
    startInGame("", 2, false);
    currentPlayer = 2;
    players[2].position = 13;  // a blue space
    // The answer can be forecast only after startInGame has loaded the lists, so its key is
    // appended to the script instead of being passed in at the start.
    int answer = nextAnswerPos(gameSettings.slotCategory[blueSlot]);
    platform::testing::appendScript("key " + std::to_string(answer) + "\nkey o\nwait 1\nwait 1\n");
    bool quit = false;
    ASSERT_EQ(exitStatusOf([&] { playRoll(quit); }), -1);
    EXPECT_EQ(currentPlayer, 2);
    EXPECT_TRUE(players[2].pieces[blueSlot]);
    EXPECT_FALSE(players[2].pieces[redSlot]);
    EXPECT_FALSE(quit);
}

TEST_F(BoardGameTest, SpaceTwelveAsksNothingAndKeepsTheTurn) {
    startInGame("", 3, false);  // any question would run the script out
    currentPlayer = 3;
    players[3].position = 12;
    bool quit = false;
    ASSERT_EQ(exitStatusOf([&] { playRoll(quit); }), -1);
    EXPECT_EQ(questionSlot, noQuestionSlot);
    // Player 3 is the last of three, so a turn wrongly passed on would show as 1.
    EXPECT_EQ(currentPlayer, 3);
    EXPECT_FALSE(quit);
}

TEST_F(BoardGameTest, SpaceOneAsksARandomSlot) {
    std::set<int> slots;
    for (int seed = 1; seed <= 12; ++seed) {
        startInGame("key q\nkey o\n", 2, false);  // "Quit" among the four boxes, then OK
        // Seeded after the set-up, so the slot drawn does not depend on random numbers used while
        // starting. The seeds are fixed, which makes the run repeatable.
        platform::RandSeed = static_cast<uint32_t>(seed * 104729);
        players[1].position = 1;
        bool quit = false;
        ASSERT_EQ(exitStatusOf([&] { playRoll(quit); }), -1);
        EXPECT_GE(questionSlot, 1);
        EXPECT_LE(questionSlot, 5);
        EXPECT_TRUE(quit);
        // Quitting in the middle of a question leaves the turn where it was.
        EXPECT_EQ(currentPlayer, 1);
        slots.insert(questionSlot);
        platform::CloseGraph();
    }
    // Three different slots in twelve games rule out a fixed choice without requiring that all
    // five turn up.
    EXPECT_GE(slots.size(), 3u);
}

// The black text of a Yes/No box at panel (35, 75), rows 30 to 50 of the box,
// as drawn in SHOT, and as QUESTION written by the box's own rules.
std::vector<bool> questionInk(const Snapshot &shot) {
    // Pixels are gathered row by row in the same order as in expectedQuestionInk, so the two
    // vectors can be compared element by element.
    std::vector<bool> ink;
    for (int y = 105; y <= 125; ++y)
        for (int x = 40; x <= 390; ++x) ink.push_back(shot.at(panelLeft + x, panelTop + y) == 0);
    return ink;
}
std::vector<bool> expectedQuestionInk(std::string_view question) {
    using namespace platform;
    SetViewPort(panelLeft, panelTop, panelRight, panelBottom, true);
    // The area is whitened first because text left by an earlier call would otherwise count as
    // ink; the winner's test calls this twice on one screen.
    SetFillStyle(SolidFill, White);
    Bar(36, 76, 394, 174);
    SetTextStyle(SmallFont, HorizDir, 6);
    SetTextJustify(CenterText, TopText);
    SetColor(Black);
    OutTextXY(35 + 180, 75 + 30, question);
    // The second writing, one pixel to the right, thickens the strokes, and the comparison fails
    // without it.
    OutTextXY(35 + 181, 75 + 30, question);
    std::vector<bool> ink;
    for (int y = 105; y <= 125; ++y)
        for (int x = 40; x <= 390; ++x) ink.push_back(panelAt(x, y) == 0);
    return ink;
}

TEST_F(BoardGameTest, WinnerIsOfferedANewGameWithTheirName) {
    struct Case {
        const char *key;
        bool quit;
    } cases[] = {{"y", false}, {"n", true}};
    for (const Case &c : cases) {
        startInGame(std::string("snap win.png\nkey ") + c.key + "\n", 2, false);
        players[2].pieces = {false, true, true, true, true, true};
        // quit starts as the opposite of the expected result, so the check passes only if
        // checkForWinner really sets it.
        bool won = false, quit = !c.quit;
        ASSERT_EQ(exitStatusOf([&] { checkForWinner(won, quit); }), -1);
        EXPECT_TRUE(won);
        EXPECT_EQ(quit, c.quit) << c.key;
        Snapshot shot = readSnapshot("win.png");
        ASSERT_TRUE(shot.read);
        EXPECT_EQ(questionInk(shot), expectedQuestionInk("Player 2 Won!  Play Again?"));
        // Shows that the comparison can tell one name from another and does not match just any
        // text. The graphics must still be up here, because the expected text is drawn on the live
        // screen.
        EXPECT_NE(questionInk(shot), expectedQuestionInk("Player 1 Won!  Play Again?"));
        platform::CloseGraph();
    }
}

TEST_F(BoardGameTest, NoWinnerAsksNothing) {
    startInGame("", 4, false);
    // Player 1 lacks slot 3 and player 4 lacks slot 1. Together they hold all five, so pieces
    // pooled across players would wrongly give a winner.
    players[1].pieces = {false, true, true, false, true, true};
    players[4].pieces = {false, false, true, true, true, true};
    // won starts true so that a result left unset would show.
    bool won = true, quit = false;
    ASSERT_EQ(exitStatusOf([&] { checkForWinner(won, quit); }), -1);
    EXPECT_FALSE(won);
    EXPECT_FALSE(quit);
}

TEST_F(BoardGameTest, WinningPieceThenYesStartsANewGameWithTheSamePlayers) {
    startInGame("", 3, false);
    gameSettings.playerNames[2] = "Ada";
    // An assignment unlike the default, so that a new game falling back to defaults would be
    // noticed. It must be in place before the answer is forecast: the blue slot, number 2, now
    // asks category 3.
    gameSettings.slotCategory = {0, 8, 3, 6, 1, 2};
    currentPlayer = 2;
    players[2].pieces = {false, true, false, true, true, true};
    players[2].position = 13;  // blue, the missing piece
    players[1].pieces[3] = true;
    players[1].position = 7;
    players[3].position = 20;
    int answer = nextAnswerPos(gameSettings.slotCategory[blueSlot]);
    // The keys answer the question, close its OK box and say yes to another game.
    platform::testing::appendScript("key " + std::to_string(answer) +
                                    "\nkey o\nkey y\nwait 1\nwait 1\n");
    bool quit = false;
    ASSERT_EQ(exitStatusOf([&] { playRoll(quit); }), -1);
    EXPECT_FALSE(quit);
    EXPECT_EQ(gameSettings.playerCount, 3);
    EXPECT_EQ(gameSettings.playerNames[2], "Ada");
    EXPECT_EQ(gameSettings.slotCategory, (std::array<uint8_t, 6>{0, 8, 3, 6, 1, 2}));
    EXPECT_EQ(currentPlayer, 1);
    // Player 4's record is checked too, although three are playing, since the reset covers all
    // four.
    for (uint8_t p = 1; p <= 4; ++p) {
        EXPECT_EQ(players[p].position, 1) << int(p);
        for (uint8_t slot = 1; slot <= 5; ++slot) EXPECT_FALSE(players[p].pieces[slot]);
    }
    EXPECT_EQ(screenAt(30, 20 + 12), platform::Red);
    EXPECT_EQ(screenAt(30, 60 + 12), platform::Blue);
    EXPECT_EQ(screenAt(70, 20 + 12), platform::Green);
}

TEST_F(BoardGameTest, NoToQuitContinuesTheSameGameAndTurn) {
    // Player 1 answers wrong, then player 2 asks to quit and says No.
    start("key r\nkey Enter\nkey o\nkey q\nkey n\nsnap again.png\nkey q\nkey y\n", {"2", "t", "o"});
    // From space 1 the roll reaches one of spaces 2 to 7, short of the question-free space 12, so
    // Enter and o go to a question and the turn passes to player 2.
    EXPECT_EQ(exitStatusOf(playBoardGame), -1);
    Snapshot shot = readSnapshot("again.png");
    ASSERT_TRUE(shot.read);
    bool yellowSecond = false, yellowFirst = false;
    for (int y = panelTop; y < panelTop + 12; ++y)
        for (int x = panelLeft + 290; x < panelLeft + 350; ++x) {
            yellowFirst |= shot.at(x, y) == 14;
            // Player 2's name is 70 rows below player 1's, so one loop scans both areas.
            yellowSecond |= shot.at(x, y + 70) == 14;
        }
    EXPECT_TRUE(yellowSecond);
    EXPECT_FALSE(yellowFirst);
    EXPECT_GT(players[1].position, 1);  // the game went on: player 1's token stayed put
}

TEST_F(BoardGameTest, NewAsksThePlayersAgainAndResetsTheBoard) {
    // A roll and "Quit" among the four boxes, No to quitting, then "New" for four.
    start("key r\nkey q\nkey o\nkey n\nkey n\nkey 4\nwait 1\nsnap new.png\nkey q\nkey y\n",
          {"2", "m", "o"});
    // The first n declines to quit and the second is the New command. The 4 then differs from the
    // 2 on the command line, which shows that the players were really asked again.
    EXPECT_EQ(exitStatusOf(playBoardGame), -1);
    EXPECT_EQ(gameSettings.playerCount, 4);
    for (uint8_t p = 1; p <= 4; ++p) EXPECT_EQ(players[p].position, 1);
    Snapshot shot = readSnapshot("new.png");
    ASSERT_TRUE(shot.read);
    EXPECT_EQ(shot.at(70, 60 + 12), platform::Magenta);  // player 4's token appears
    EXPECT_EQ(shot.at(panelLeft + 400 + 25, panelTop + 110), platform::Magenta);
}

TEST_F(BoardGameTest, MissingBoardPictureAbortsTheProgram) {
    start("");
    // This deletes the file in the copied directory, after start has finished, so the failure
    // comes from playBoardGame itself.
    fs::remove("voc1.pic");
    EXPECT_EQ(exitStatusOf(playBoardGame), 1);
    // Must be an ASSERT, because calling back() on an empty list is undefined.
    ASSERT_FALSE(platform::testing::consoleLines().empty());
    EXPECT_EQ(platform::testing::consoleLines().back(), "Can not load board, aborting ...");
}

}  // namespace
}  // namespace board
