// The Questions game in-process: the command bar's decisions, the category
// draw, the command-line letters, the tally panel, and whole games under a
// script with word lists whose every word is known.
#include "solitaire/solitaire.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "game/state.h"
#include "pictures/pictures.h"
#include "platform/boot/testing.h"
#include "platform/dos/console.h"
#include "platform/graphics/graph.h"
#include "platform/graphics/screen.h"
#include "pointer/pointer.h"
#include "screen_support.h"
#include "support/game_files.h"
#include "widgets/imagebuffer.h"
#include "words/wordlists.h"

namespace solitaire {
namespace {

namespace fs = std::filesystem;
using namespace testsupport;

TEST(SolitaireCommandFor, KeysInEitherCaseAndClicksInTheBandByTheirColumn) {
    // The x borders come in pairs, 185/186, 249/250, 324/325, 399/400 and 470/471, and y in the
    // pair 450/451, so a bound moved by one pixel fails here. Event -1 stands for a click. A key
    // ignores the pointer: 'q' at 200,460 quits although that column belongs to askCommand, and
    // 'x' there gives noCommand instead of falling back to the column.
    struct Case {
        int16_t event, x, y;
        uint8_t command;
    } cases[] = {
        {-1, 185, 460, noCommand},    {-1, 186, 460, askCommand},    {-1, 249, 451, askCommand},
        {-1, 250, 460, setUpCommand}, {-1, 250, 440, noCommand},     {-1, 250, 450, noCommand},
        {-1, 324, 479, setUpCommand}, {-1, 325, 460, instrCommand},  {-1, 399, 460, instrCommand},
        {-1, 400, 460, quitCommand},  {-1, 470, 460, quitCommand},   {-1, 471, 460, noCommand},
        {-1, 300, 200, noCommand},    {'a', 0, 0, askCommand},       {'A', 0, 0, askCommand},
        {'s', 0, 0, setUpCommand},    {'S', 0, 0, setUpCommand},     {'i', 0, 0, instrCommand},
        {'I', 0, 0, instrCommand},    {'q', 0, 0, quitCommand},      {'Q', 0, 0, quitCommand},
        {'q', 200, 460, quitCommand}, {'x', 200, 460, noCommand},    {'n', 0, 0, noCommand},
        {13, 200, 460, noCommand},    {0x1E00, 200, 460, noCommand}, {0x4800, 200, 460, noCommand},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(commandFor(c.event, c.x, c.y), c.command)
            << c.event << " at " << c.x << "," << c.y;
    }
}

TEST(SolitaireCategory, DrawsAgainWhileTheDrawIsZero) {
    // Both zeros are thrown away and the 6 is taken, so the 3 stays unused. The recorded ranges
    // then hold three requests of 9: draws from 0 to 8, of which refusing 0 leaves 1 to 8.
    std::vector<int> draws = {0, 0, 6, 3};
    std::vector<int> ranges;
    std::size_t next = 0;
    uint8_t category = drawSolitaireCategory([&](int range) {
        ranges.push_back(range);
        return draws[next++];
    });
    EXPECT_EQ(category, 6);
    EXPECT_EQ(ranges, (std::vector<int>{9, 9, 9}));
}

TEST(SolitaireCategory, RandomGivesEveryCategoryOneToEightAlike) {
    platform::testing::startScript("");
    std::map<int, int> seen;
    // An even draw gives about 1000 for each of the eight categories, with a standard deviation
    // near 30. The margin of 200 is therefore wide enough for chance but still catches a category
    // that is favoured, for example by turning every 0 into a 1.
    constexpr int draws = 8000;
    for (int i = 0; i < draws; ++i) ++seen[drawSolitaireCategory(platform::Random)];
    // Eight different whole numbers with 1 as the smallest and 8 as the largest leave no gap, so
    // the three checks together prove that each category came up.
    ASSERT_EQ(seen.size(), 8u);
    EXPECT_EQ(seen.begin()->first, 1);
    EXPECT_EQ(seen.rbegin()->first, 8);
    for (const auto &[category, count] : seen) {
        EXPECT_GT(count, draws / 8 - 200) << category;
        EXPECT_LT(count, draws / 8 + 200) << category;
    }
}

// Only the first letter of an argument counts, in either case, so "Sound" switches on while "xs"
// and an empty argument change nothing. The row "s", "o" starts and ends with the sound off, which
// a rule where the first letter wins would turn on. Rows with ignored arguments run from both
// starting values, to show that the setting is left alone and not reset.
TEST(SolitaireCommandLine, OnlySAndOCountAndTheLastOneWins) {
    struct Case {
        std::vector<std::string> args;
        bool before, after;
    } cases[] = {
        {{"s"}, false, true},
        {{"Sound"}, false, true},
        {{"o"}, true, false},
        {{"OFF"}, true, false},
        {{"s", "o"}, false, false},
        {{"o", "S"}, true, true},
        {{"t", "m", "3", "+"}, true, true},
        {{"t", "m", "3", "-"}, false, false},
        {{"", "xs"}, true, true},
        {{}, false, false},
    };
    for (const Case &c : cases) {
        platform::testing::startScript("", c.args);
        game::gameSettings.soundOn = c.before;
        applySolitaireCommandLine();
        EXPECT_EQ(game::gameSettings.soundOn, c.after) << ::testing::PrintToString(c.args);
    }
}

// The graphics screen up under a script, in a directory holding a copy of
// the game's picture and word lists; every word of every list is "abc".
class SolitaireScreenTest : public ::testing::Test {
protected:
    // A halt arrives as a HaltCalled exception from here on, so a test can catch it and read the
    // exit status while the test process lives on.
    void SetUp() override {
        dir = support::enterGameFilesCopy("/tmp/solitaire-flow-XXXXXX", {".pcx", ".001"}, home);
        ASSERT_FALSE(dir.empty());
        platform::testing::setHaltThrows(true);
    }
    // Runs after a fatal failure as well, so neither the throwing halt nor the changed directory
    // carries over into the next test.
    void TearDown() override {
        platform::CloseGraph();
        platform::testing::setHaltThrows(false);
        support::leaveGameFilesCopy(dir, home);
    }

    // The pointer is read once more after the last event, so a few empty
    // commands follow the script.
    void start(const std::string &script, const std::vector<std::string> &args = {}) {
        startGraphics(script + "\nwait 1\nwait 1\nwait 1\n", args);
        ASSERT_TRUE(pictures::detectAdapter());
        ASSERT_TRUE(pointer::pointerDevice.initialise());
        pointer::pointerDevice.hideCursor();
        words::loadWordLists();
        // Categories count from 1 and the last one is included. The words are replaced after
        // loadWordLists, since loading afterwards would bring the real words back.
        for (uint8_t category = 1; category <= words::categoryCount; ++category) {
            for (auto &entry : words::wordLists[category]) entry.word = "abc";
        }
        // The settings return to their defaults as the last step, so a test has to change soundOn
        // or slotCategory after calling start; a change made before it is lost.
        game::gameSettings = game::GameSettings();
    }

    static int countTone(unsigned hertz) {
        int n = 0;
        for (const auto &event : platform::testing::soundEvents()) n += event.hertz == hertz;
        return n;
    }

    // Each round takes four script lines: a to ask, the typed word, Enter, and one more key before
    // the next command. The script does not end the game, so callers append q and y.
    static std::string answers(int count, const std::string &typed) {
        std::string script;
        for (int i = 0; i < count; ++i) script += "key a\ntype " + typed + "\nkey Enter\nkey o\n";
        return script;
    }

    fs::path dir, home;
};

TEST_F(SolitaireScreenTest, TallyPanelFieldsLabelsAndCountsReplaceTheOldOnes) {
    start("");
    platform::ClearDevice();
    drawTally(0, 0);
    // The screen is one byte per pixel in rows of 640, so row y begins at y * 640.
    auto at = [](int x, int y) { return platform::screen::pixels()[y * 640 + x]; };
    EXPECT_EQ(at(12, 465), platform::Magenta);
    EXPECT_EQ(at(628, 465), platform::Magenta);
    EXPECT_EQ(at(95, 465), platform::Black);  // between the fields
    // Counts the pixels of one colour in a rectangle whose corners both belong to it. Text is
    // judged by such counts because the checks do not depend on exact letter shapes.
    auto countIn = [&](int colour, int x1, int y1, int x2, int y2) {
        int n = 0;
        for (int y = y1; y <= y2; ++y)
            for (int x = x1; x <= x2; ++x) n += at(x, y) == colour;
        return n;
    };
    // Labels above the fields in light green and light red, with a black
    // shadow down and right over the magenta; counts inside the fields.
    EXPECT_GT(countIn(platform::LightGreen, 20, 350, 130, 369), 20);
    EXPECT_GT(countIn(platform::LightRed, 510, 350, 630, 369), 20);
    EXPECT_GT(countIn(platform::Black, 20, 370, 130, 390), 0);
    EXPECT_GT(countIn(platform::LightGreen, 60, 405, 100, 450), 5);
    EXPECT_GT(countIn(platform::LightRed, 550, 405, 590, 450), 5);
    // The wrong count is light red and belongs in the right-hand field, so none of that colour may
    // show up in the left one.
    EXPECT_EQ(countIn(platform::LightRed, 10, 400, 90, 470), 0);

    // The wide counts are drawn first and must not pass for 3 and 1. This shows that showsTally
    // can tell counts apart, which gives the positive check after the redraw its meaning.
    drawTally(188, 255);
    EXPECT_FALSE(showsTally(screenCopy(), 3, 1));
    drawTally(3, 1);
    EXPECT_TRUE(showsTally(screenCopy(), 3, 1));
}

// A count of two or three digits reaches past the right edge of the correct
// field; a smaller count afterwards must not leave the old digits there.
TEST_F(SolitaireScreenTest, ANewCorrectCountWipesTheOldOneBeyondItsField) {
    start("");
    platform::SetFillStyle(platform::SolidFill, platform::Blue);
    platform::Bar(0, 0, 639, 479);
    keepPictureUnderTally();
    std::vector<uint8_t> fresh = tallyReference(0, 17);
    // The second argument is the correct count. 18 is as wide as 17, while 188 and 255 have one
    // digit more, and comparing the whole screen reveals any pixel that a wider number leaves
    // behind.
    for (uint8_t old : {18, 188, 255}) {
        drawTally(0, old);
        drawTally(0, 17);
        EXPECT_EQ(screenCopy(), fresh) << int(old);
    }
    drawTally(0, 0);
    // Column 95 lies to the right of the correct field, where only a wide count reaches, so a
    // single 0 must leave no light green there.
    EXPECT_FALSE(platform::screen::pixels()[430 * 640 + 95] == platform::LightGreen);
    releasePictureUnderTally();
}

TEST_F(SolitaireScreenTest, TwoHundredFiftySixCorrectAnswersShowACorrectTallyOfZero) {
    // The correct count wraps at eight bits: 256 right answers come back to 0. A count that
    // stopped at 255 would fail, and so would one that went on to 256.
    start(answers(256, "abc") + "key q\nkey y\n");
    playSolitaire();
    std::vector<uint8_t> end = screenCopy();
    EXPECT_TRUE(showsTally(end, 0, 0));
    EXPECT_FALSE(showsTally(end, 0, 1));
    EXPECT_TRUE(game::gameSettings.trueOrFalse);
    // The game has to hand back the full 640 by 480 view, since a smaller one left active would
    // shift and clip whatever is drawn next.
    platform::ViewPortType view{};
    platform::GetViewSettings(view);
    EXPECT_EQ(view.x1, 0);
    EXPECT_EQ(view.y1, 0);
    EXPECT_EQ(view.x2, 639);
    EXPECT_EQ(view.y2, 479);
}

TEST_F(SolitaireScreenTest, RightAndWrongAnswersMoveTheirOwnTally) {
    // The tally takes wrong before correct. Two "abc" are correct; three "abd" and one "ABC" are
    // wrong, because the comparison respects case, which gives 4 and 2. The swapped pair is
    // checked too, so mixed-up tallies cannot pass.
    start(answers(2, "abc") + answers(3, "abd") + answers(1, "ABC") + "key q\nkey y\n");
    playSolitaire();
    std::vector<uint8_t> end = screenCopy();
    EXPECT_TRUE(showsTally(end, 4, 2));
    EXPECT_FALSE(showsTally(end, 2, 4));
}

TEST_F(SolitaireScreenTest, FanfareOnTheFirstCommandBarOnlyAndOnlyWithSound) {
    struct Case {
        std::vector<std::string> args;
        bool soundBefore;
        int fanfares;
    } cases[] = {
        {{"s"}, false, 1}, {{"o"}, true, 0}, {{}, false, 0}, {{}, true, 1}, {{"o", "s"}, false, 1}};
    for (const Case &c : cases) {
        // The command bar comes back after each question, after the instructions and after the
        // refused quit (q, n), so a fanfare tied to every appearance would be counted more than
        // once.
        start(answers(2, "abc") + "key i\nkey d\nkey q\nkey n\nkey q\nkey y\n", c.args);
        // Set after start, which resets the settings, and before the game reads its arguments. An
        // s or o therefore overrides this value, and without arguments it stands.
        game::gameSettings.soundOn = c.soundBefore;
        playSolitaire();
        // 784 Hz is heard in the fanfare only, once.
        EXPECT_EQ(countTone(784), c.fanfares) << ::testing::PrintToString(c.args);
        // The right-answer beeps follow the speaker setting as well.
        EXPECT_EQ(countTone(1046) - 2 * c.fanfares, c.fanfares ? 6 : 0);
    }
}

TEST_F(SolitaireScreenTest, CategoryReplacesTheOldOneAndStaysWithinOneToEight) {
    for (int round = 0; round < 5; ++round) {
        start("key q\nkey y\n");
        // Zero lies outside the valid range, so the test fails if the game keeps the old category
        // instead of drawing one. Five rounds are played because the draw is random.
        game::gameSettings.slotCategory[1] = 0;
        playSolitaire();
        EXPECT_GE(game::gameSettings.slotCategory[1], 1);
        EXPECT_LE(game::gameSettings.slotCategory[1], 8);
    }
}

TEST_F(SolitaireScreenTest, MissingPictureEndsTheProgramWithStatusOne) {
    start("");
    fs::remove(dir / "cross.pcx");
    // No halt leaves -1 here, so a game that simply returns fails the check instead of passing
    // unnoticed.
    int status = -1;
    try {
        playSolitaire();
    } catch (const platform::testing::HaltCalled &halt) {
        status = halt.exitCode;
    }
    EXPECT_EQ(status, 1);
    ASSERT_FALSE(platform::testing::consoleLines().empty());
    EXPECT_EQ(platform::testing::consoleLines().back(), "Can not load board, aborting ...");
}

TEST_F(SolitaireScreenTest, AFullHeapEndsTheProgramWithRunTimeError203) {
    start("key a\n");
    widgets::detail::setImageHeapExhausted(true);
    int status = -1;
    try {
        playSolitaire();
    } catch (const platform::testing::HaltCalled &halt) {
        status = halt.exitCode;
    }
    // The switch outlives the test, so it goes back before the checks; a failing ASSERT would
    // otherwise leave later tests without image memory.
    widgets::detail::setImageHeapExhausted(false);
    EXPECT_EQ(status, 203);
    ASSERT_FALSE(platform::testing::consoleLines().empty());
    // A search limited to position 0 is a prefix test, so whatever follows the error number is not
    // compared.
    EXPECT_EQ(platform::testing::consoleLines().back().rfind("Runtime error 203", 0), 0u);
}

}  // namespace
}  // namespace solitaire
