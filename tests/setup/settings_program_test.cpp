// Settings that last: set in the board game's setup dialog, found again when
// the program starts anew with "xvoc.ini" in its directory, and nothing
// written without it.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "setup/settings_format.h"
#include "support/program_runner.h"

namespace {

namespace fs = std::filesystem;
using support::Outcome;
using support::Snapshot;

constexpr int panelLeft = 93, panelTop = 140;

// Into the board game from the start: the OK box, then "Board Game".
const std::string intoBoardGame = "key o\nclick 100 420\nwait 1\n";
// Out of the board game by "Quit" and Yes, then out of the program.
const std::string quitEverything = "key q\nkey y\nwait 1\nclick 490 457\nkey x\n";
// In the setup dialog: two players, sound off, "True or False" and two names, then OK.
const std::string setEverything =
    "key s\nwait 1\nkey 2\nwait 1\nkey n\nwait 1\nkey t\nwait 1\n"
    "key p\nwait 1\ntype Ann\nkey Enter\nwait 1\ntype Bob\nkey Enter\nwait 1\nkey o\nwait 1\n";

bool hasColourIn(const Snapshot &s, int colour, int x1, int y1, int x2, int y2) {
    for (int y = y1; y <= y2; ++y)
        for (int x = x1; x <= x2; ++x)
            if (s.at(x, y) == colour) return true;
    return false;
}

// The command bar is on the screen: "Roll" and "Quit" faces, the hint line.
bool showsCommandScreen(const Snapshot &s) {
    return s.at(panelLeft + 40, panelTop + 200) == 7 &&
           s.at(panelLeft + 340, panelTop + 200) == 12 &&
           hasColourIn(s, 15, panelLeft + 100, panelTop + 232, panelLeft + 300, panelTop + 245);
}

// The score panel's name lines of players 1 and 2 look the same in A and B.
bool sameNames(const Snapshot &a, const Snapshot &b) {
    for (int line : {0, 70}) {
        for (int y = panelTop + line; y <= panelTop + line + 11; ++y) {
            for (int x = panelLeft + 285; x <= panelLeft + 355; ++x) {
                if (a.at(x, y) != b.at(x, y)) return false;
            }
        }
    }
    return true;
}

// The red "->" of the setup dialog on the option line at panel y LINE.
bool markedAt(const Snapshot &s, int line) {
    return hasColourIn(s, 4, panelLeft + 251, panelTop + line, panelLeft + 269,
                       panelTop + line + 12);
}

class SettingsProgramTest : public support::GameCopyTest {
protected:
    fs::path settingsFile() const { return dir / "xvoc.ini"; }
};

TEST_F(SettingsProgramTest, SettingsMadeInTheSetupDialogAreThereAtTheNextStart) {
    std::ofstream(settingsFile()) << "";
    // The number of players asked is written when the board game ends ...
    Outcome first = run(intoBoardGame + "key 3\nwait 1\n" + quitEverything);
    ASSERT_EQ(first.status, 0) << first.console;
    EXPECT_EQ(setup::parseSettings(support::fileText(settingsFile())).playerCount, 3);
    // ... and what the setup dialog changed when it closes, though the program
    // is then ended in the middle of the game.
    Outcome second = run(intoBoardGame + setEverything + "snap set.png\n");
    ASSERT_EQ(second.status, 64) << second.console;
    std::string saved = support::fileText(settingsFile());
    setup::StoredSettings stored = setup::parseSettings(saved);
    EXPECT_FALSE(stored.soundOn) << saved;
    EXPECT_TRUE(stored.trueOrFalse) << saved;
    EXPECT_EQ(stored.playerCount, 2) << saved;
    EXPECT_EQ(stored.playerNames[1].view(), "Ann") << saved;
    EXPECT_EQ(stored.playerNames[2].view(), "Bob") << saved;

    fs::path log = dir / "sound.log";
    Outcome third = run(intoBoardGame + "snap board.png\nkey s\nwait 1\nsnap setup.png\n",
                        {{"VERBORA_SOUND_LOG", log.string()}});
    EXPECT_EQ(third.status, 64) << third.console;  // the script ran out in the dialog
    Snapshot set = snap("set.png"), board = snap("board.png"), setupDialog = snap("setup.png");
    ASSERT_TRUE(set.read && board.read && setupDialog.read) << third.console;
    EXPECT_TRUE(showsCommandScreen(board)) << "players not asked again";
    EXPECT_TRUE(sameNames(set, board)) << "Ann and Bob on the score panel";
    EXPECT_TRUE(markedAt(setupDialog, 140)) << "Sound Off";
    EXPECT_FALSE(markedAt(setupDialog, 115)) << "Sound On";
    EXPECT_TRUE(markedAt(setupDialog, 40)) << "True or False";
    EXPECT_FALSE(markedAt(setupDialog, 65)) << "Multiple Choice";
    std::ifstream in(log);
    unsigned long long ms = 0;
    unsigned hz = 0;
    while (in >> ms >> hz) EXPECT_EQ(hz, 0u) << "no fanfare with the speaker off";
}

TEST_F(SettingsProgramTest, WithoutTheFileNothingIsWrittenAndEveryGameStartsAfresh) {
    Outcome outcome = run(intoBoardGame + "key 3\nwait 1\n" + setEverything + "snap set.png\n" +
                          "key q\nkey y\nwait 1\nclick 100 420\nwait 1\nsnap again.png\n");
    EXPECT_EQ(outcome.status, 64) << outcome.console;
    EXPECT_FALSE(fs::exists(settingsFile()));
    for (const auto &entry : fs::directory_iterator(dir)) {
        EXPECT_EQ(entry.path().filename().string().find("xvoc"), std::string::npos) << entry.path();
    }
    Snapshot set = snap("set.png"), again = snap("again.png");
    ASSERT_TRUE(set.read && again.read);
    EXPECT_TRUE(showsCommandScreen(set));
    EXPECT_FALSE(showsCommandScreen(again)) << "the second board game asks the players again";
}

// A broken settings file gives the defaults without a word in the window:
// the number of players is asked and the default names are drawn.
TEST_F(SettingsProgramTest, ABrokenFileGivesTheDefaultsAndOneConsoleLine) {
    fs::create_directory(settingsFile());
    std::ofstream(dir / "good.ini") << "";
    Outcome broken = run(intoBoardGame + "snap ask.png\nkey 2\nwait 1\nsnap board.png\n");
    EXPECT_EQ(broken.status, 64) << broken.console;
    EXPECT_NE(broken.console.find("xvoc.ini: not a regular file"), std::string::npos)
        << broken.console;
    Snapshot ask = snap("ask.png"), board = snap("board.png");
    ASSERT_TRUE(ask.read && board.read);
    EXPECT_FALSE(showsCommandScreen(ask));
    EXPECT_TRUE(showsCommandScreen(board));
    // The same names as with a good file holding no names.
    fs::remove(settingsFile());
    fs::rename(dir / "good.ini", settingsFile());
    Outcome good = run(intoBoardGame + "key 2\nwait 1\nsnap good.png\n");
    EXPECT_EQ(good.status, 64) << good.console;
    Snapshot withDefaults = snap("good.png");
    ASSERT_TRUE(withDefaults.read);
    EXPECT_TRUE(sameNames(board, withDefaults));
    EXPECT_TRUE(hasColourIn(board, 14, panelLeft + 290, panelTop, panelLeft + 350, panelTop + 11))
        << "player 1's name in yellow";
}

}  // namespace
