// Whole-program Questions games: lexigame run in a copy of the game directory
// under a script, through the main menu, with word lists whose every word is
// "abc", checked by exit status, console text, snapshots and the sound log.
#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "program_runner.h"
#include "screen_support.h"

namespace solitaire {
namespace {

using namespace testsupport;

// Past the start-up OK box into "Questions". The pointer is left right of
// the Yes column of the quit question (x 190-250), where it would turn "n"
// into Yes.
const std::string intoQuestions = "key o\nclick 300 424\nwait 1\n";
// Out of the Questions game by "Quit" and Yes, then out of the program.
const std::string quitEverything = "key q\nkey y\nwait 1\nclick 490 457\nkey x\n";

std::string answer(const std::string &typed) {
    return "type " + typed + "\nkey Enter\nkey o\nwait 1\n";
}

constexpr Area centre = {93, 140, 548, 396};
constexpr Area banner = {180, 75, 440, 110};
constexpr Area commandBarArea = {185, 450, 470, 475};

struct BarButton {
    int x;
    bool quit;
};
constexpr BarButton barButtons[] = {{185, false}, {260, false}, {335, false}, {410, true}};

int countIn(const Snapshot &s, int colour, Area a) {
    int n = 0;
    for (int y = a.y1; y <= a.y2; ++y)
        for (int x = a.x1; x <= a.x2; ++x) n += s.at(x, y) == colour;
    return n;
}

// The button's label colour: black when raised, dark grey (red on "Quit")
// when dimmed. Probed inside the bevel.
bool buttonRaised(const Snapshot &s, const BarButton &b) {
    Area inside = {b.x + 3, 453, b.x + 57, 472};
    return countIn(s, 0, inside) > 10 && countIn(s, b.quit ? 4 : 8, inside) == 0;
}
bool buttonDimmed(const Snapshot &s, const BarButton &b) {
    Area inside = {b.x + 3, 453, b.x + 57, 472};
    return countIn(s, 0, inside) == 0 && countIn(s, b.quit ? 4 : 8, inside) > 10;
}

int toneCount(const fs::path &log, unsigned hertz) {
    std::ifstream in(log);
    unsigned long long ms;
    unsigned hz;
    int n = 0;
    while (in >> ms >> hz) n += hz == hertz;
    return n;
}

class SolitaireProgramTest : public ProgramTest {
protected:
    void SetUp() override {
        ProgramTest::SetUp();
        if (HasFatalFailure()) return;
        const char *lists[] = {"f3.001",  "f41.001", "f42.001", "f43.001",
                               "f44.001", "f45.001", "f5.001",  "f6.001"};
        for (const char *name : lists) {
            std::ofstream out(dir / name, std::ios::binary | std::ios::trunc);
            for (int entry = 1; entry <= 100; ++entry) {
                out << "abc\r\nClue number " << entry << "\r\n";
            }
        }
        startGraphics("");  // for the reference tallies
    }
    void TearDown() override {
        platform::CloseGraph();
        ProgramTest::TearDown();
    }

    // Runs SCRIPT and expects the program to leave through the menu's "Quit".
    void runToEnd(const std::string &script, std::vector<std::string> args = {"-"},
                  std::map<std::string, std::string> env = {}) {
        Outcome out = run(script, env, args);
        EXPECT_EQ(out.status, 0) << out.console;
        EXPECT_EQ(out.console.find("out of input"), std::string::npos) << out.console;
    }

    Snapshot mustSnap(const std::string &name) {
        Snapshot s = snap(name);
        EXPECT_TRUE(s.read) << name;
        if (!s.read) s.pixels.assign(640 * 480, 0);
        return s;
    }
};

TEST_F(SolitaireProgramTest, ClickInTheGapChoosesSetUpAndOneAboveTheBarIsIgnored) {
    runToEnd(intoQuestions + "snap bar.png\nclick 250 440\nwait 1\nsnap ignored.png\n" +
             "click 250 460\nwait 1\nsnap setup.png\nkey o\nwait 1\nsnap back.png\n" +
             quitEverything);
    Snapshot bar = mustSnap("bar.png"), ignored = mustSnap("ignored.png");
    Snapshot setup = mustSnap("setup.png"), back = mustSnap("back.png");
    EXPECT_EQ(ignored.pixels, bar.pixels);
    // The setup dialog's light cyan panel in its own viewport (210, 140)-(430, 396).
    EXPECT_EQ(setup.at(212, 390), 11);
    EXPECT_EQ(setup.at(428, 142), 11);
    EXPECT_NE(bar.at(212, 390), 11);
    // Put back after the dialog; the banner it drew stays above the centre.
    EXPECT_TRUE(sameArea(back.pixels, bar.pixels, centre));
    EXPECT_GT(countIn(back, 3, banner), 1000);
}

TEST_F(SolitaireProgramTest, AskedByKeyTheBarStaysRaisedAskedByClickAllFourAreDimmed) {
    runToEnd(intoQuestions + "snap bar.png\nkey a\nwait 1\nsnap bykey.png\n" + answer("abc") +
             "click 200 460\nwait 1\nsnap byclick.png\n" + answer("abc") + "snap again.png\n" +
             quitEverything);
    Snapshot bar = mustSnap("bar.png"), byKey = mustSnap("bykey.png");
    Snapshot byClick = mustSnap("byclick.png"), again = mustSnap("again.png");
    for (const BarButton &b : barButtons) {
        EXPECT_TRUE(buttonRaised(bar, b)) << b.x;
        EXPECT_TRUE(buttonRaised(byKey, b)) << b.x;
        EXPECT_TRUE(buttonDimmed(byClick, b)) << b.x;
        EXPECT_TRUE(buttonRaised(again, b)) << b.x;
    }
    EXPECT_TRUE(sameArea(byKey.pixels, bar.pixels, commandBarArea));
    EXPECT_TRUE(sameArea(again.pixels, bar.pixels, commandBarArea));
    // A question is on the screen in both: the hint box above the field.
    EXPECT_GT(countIn(byKey, 12, {260, 270, 370, 290}), 100);
    EXPECT_GT(countIn(byClick, 12, {260, 270, 370, 290}), 100);
}

TEST_F(SolitaireProgramTest, RightAndWrongTypedAnswersMoveTheirOwnTally) {
    runToEnd(intoQuestions + "snap start.png\nkey a\n" + answer("abc") + "snap right.png\n" +
             "key A\n" + answer("xyz") + "snap wrong.png\nkey a\n" + answer("ABC") +
             "snap case.png\n" + quitEverything);
    EXPECT_TRUE(showsTally(mustSnap("start.png").pixels, 0, 0));
    EXPECT_TRUE(showsTally(mustSnap("right.png").pixels, 0, 1));
    EXPECT_TRUE(showsTally(mustSnap("wrong.png").pixels, 1, 1));
    EXPECT_TRUE(showsTally(mustSnap("case.png").pixels, 2, 1));
}

TEST_F(SolitaireProgramTest, NoToQuitKeepsTheTalliesAndTheCategory) {
    runToEnd(intoQuestions + "key a\nwait 1\nsnap first.png\n" + answer("abc") +
             "key q\nwait 1\nsnap asking.png\nkey n\nwait 1\nsnap no.png\n" +
             "key a\nwait 1\nsnap second.png\n" + answer("abc") + "snap end.png\n" +
             quitEverything);
    Snapshot asking = mustSnap("asking.png"), no = mustSnap("no.png");
    Snapshot first = mustSnap("first.png"), second = mustSnap("second.png");
    // The question box was up, and after No the Questions screen is back.
    EXPECT_FALSE(sameArea(asking.pixels, no.pixels, centre));
    for (const BarButton &b : barButtons) EXPECT_TRUE(buttonRaised(no, b)) << b.x;
    EXPECT_TRUE(showsTally(no.pixels, 0, 1));
    EXPECT_TRUE(sameArea(second.pixels, first.pixels, banner));
    EXPECT_TRUE(showsTally(mustSnap("end.png").pixels, 0, 2));
}

TEST_F(SolitaireProgramTest, TheBannerStaysAfterAQuestionWhileTheCentreIsPutBack) {
    runToEnd(intoQuestions + "snap before.png\nkey a\n" + answer("abc") + "snap after.png\n" +
             "key i\nwait 1\nsnap instr.png\nkey d\nwait 1\nsnap done.png\n" + quitEverything);
    Snapshot before = mustSnap("before.png"), after = mustSnap("after.png");
    Snapshot instr = mustSnap("instr.png"), done = mustSnap("done.png");
    EXPECT_EQ(countIn(before, 3, banner), 0);
    EXPECT_GT(countIn(after, 3, banner), 1000);  // cyan
    EXPECT_GT(countIn(after, 14, banner), 50);   // the yellow name
    EXPECT_TRUE(sameArea(after.pixels, before.pixels, centre));
    EXPECT_TRUE(sameArea(after.pixels, before.pixels, {0, 140, 92, 396}));
    EXPECT_TRUE(sameArea(after.pixels, before.pixels, {549, 140, 639, 396}));
    EXPECT_FALSE(sameArea(instr.pixels, after.pixels, centre));
    EXPECT_TRUE(sameArea(done.pixels, after.pixels, centre));
    EXPECT_TRUE(sameArea(done.pixels, after.pixels, banner));
}

TEST_F(SolitaireProgramTest, WordOKeepsTheSpeakerOffAfterABoardGameTurnedItOn) {
    // A board game for one player whose setup switches the sound on, then a
    // Questions game with a right answer.
    std::string script =
        "key o\nclick 100 420\nwait 1\nkey s\nwait 1\nkey s\nwait 1\n"
        "snap boardsetup.png\nkey o\nwait 1\nkey q\nkey y\nwait 1\n"
        "click 300 424\nwait 1\nkey a\n" +
        answer("abc") + quitEverything;
    fs::path quietLog = dir / "quiet.log", loudLog = dir / "loud.log";
    runToEnd(script, {"-", "1", "o"}, {{"VERBORA_SOUND_LOG", quietLog.string()}});
    // The board setup shows the red marker at "Sound On" (board row 115).
    EXPECT_GT(countIn(mustSnap("boardsetup.png"), 4, {93 + 250, 140 + 113, 93 + 275, 140 + 130}),
              0);
    EXPECT_EQ(toneCount(quietLog, 784), 0);   // no fanfare
    EXPECT_EQ(toneCount(quietLog, 1046), 0);  // no right-answer beeps
    // Without "o": the fanfare of the board game and of the Questions game.
    runToEnd(script, {"-", "1"}, {{"VERBORA_SOUND_LOG", loudLog.string()}});
    EXPECT_EQ(toneCount(loudLog, 784), 2);
}

TEST_F(SolitaireProgramTest, MissingCrossPictureEndsTheProgramWithStatusOne) {
    fs::remove(dir / "cross.pcx");
    Outcome out = run(intoQuestions + quitEverything);
    EXPECT_EQ(out.status, 1) << out.console;
    EXPECT_NE(out.console.find("Can not load board, aborting ...\n"), std::string::npos)
        << out.console;
    EXPECT_EQ(out.console.find("out of input"), std::string::npos) << out.console;
}

}  // namespace
}  // namespace solitaire
