// The comforts in the whole program: the switch from "xvoc.ini" and from the
// environment reaches the start-up box, the menu's mark and the Questions
// game's first question; without it the game is exact.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <string>

#include "support/program_runner.h"

namespace {

namespace fs = std::filesystem;
using support::Outcome;
using support::Snapshot;

class ComfortsProgramTest : public support::GameCopyTest {};

struct Switch {
    const char *what;
    const char *file;         // the settings file's text; nullptr: no file
    const char *environment;  // VERBORA_COMFORT; "" unset
    bool on;
};

constexpr Switch switches[] = {
    {"no file", nullptr, "", false},
    {"a file without the key", "[board]\nsound = on\n", "", false},
    {"comfort = on", "[board]\ncomfort = on\n", "", true},
    {"comfort = on in another section", "[page]\ncomfort = on\n", "", false},
    {"VERBORA_COMFORT=1", nullptr, "1", true},
    {"VERBORA_COMFORT=1 over comfort = off", "[board]\ncomfort = off\n", "1", true},
    {"VERBORA_COMFORT=0 over comfort = on", "[board]\ncomfort = on\n", "0", false},
};

bool hasColourIn(const Snapshot &s, int colour, int x1, int y1, int x2, int y2) {
    for (int y = y1; y <= y2; ++y)
        for (int x = x1; x <= x2; ++x)
            if (s.at(x, y) == colour) return true;
    return false;
}

TEST_F(ComfortsProgramTest, EnterClosesTheStartUpBoxAndTheMenuShowsTheMark) {
    for (const Switch &s : switches) {
        fs::remove(dir / "xvoc.ini");
        if (s.file) std::ofstream(dir / "xvoc.ini") << s.file;
        Outcome outcome = run("wait 1\nkey Enter\nwait 1\nsnap after.png\n",
                              {{"VERBORA_COMFORT", s.environment}});
        EXPECT_EQ(outcome.status, 64) << s.what << outcome.console;
        Snapshot after = snap("after.png");
        ASSERT_TRUE(after.read) << s.what;
        bool menu = after.at(70, 420) == 7 && after.at(440, 455) == 12;
        bool box = after.at(142, 367) == 9 && after.at(300, 440) == 7;
        EXPECT_EQ(menu, s.on) << s.what;
        EXPECT_EQ(box, !s.on) << s.what;
        EXPECT_EQ(hasColourIn(after, 7, 632, 380, 639, 479), s.on) << s.what << ": the mark";
        EXPECT_FALSE(hasColourIn(after, 7, 632, 0, 639, 379)) << s.what;
    }
}

TEST_F(ComfortsProgramTest, TheQuestionsGameFollowsTheSwitchFromItsFirstQuestion) {
    // A wrong answer, then Enter at its verdict box: with the comforts it
    // closes and the centre of the picture is back; without them it stays.
    for (const Switch &s : switches) {
        fs::remove(dir / "xvoc.ini");
        if (s.file) std::ofstream(dir / "xvoc.ini") << s.file;
        Outcome outcome =
            run("wait 1\nkey o\nwait 1\nclick 250 424\nwait 1000\nkey a\nwait 1\ntype zzzzzzz\n"
                "key Enter\nwait 1\nkey Enter\nwait 1\nsnap after.png\n",
                {{"VERBORA_COMFORT", s.environment}});
        EXPECT_EQ(outcome.status, 64) << s.what << outcome.console;
        Snapshot after = snap("after.png");
        ASSERT_TRUE(after.read) << s.what;
        // The verdict box at (140, 330): its red title bar and its OK button.
        bool verdict =
            after.at(150, 335) == 4 && after.at(480, 345) == 4 && after.at(300, 430) == 7;
        EXPECT_EQ(verdict, !s.on) << s.what;
    }
}

}  // namespace
