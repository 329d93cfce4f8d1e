// The Questions mode's setup dialog: its two click columns, keys, the random
// category, the banner and "Cat" keeping the board area as it was.
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "game/state.h"
#include "platform/dos/console.h"
#include "platform/graphics/graph.h"
#include "setup/setup.h"
#include "setup_fixture.h"

namespace setup::testing {
namespace {

using game::gameSettings;

// Runs the Questions setup dialog from scripted keys and clicks, then checks the settings, the
// framebuffer and the viewport it leaves. A test calls begin for a fresh screen and known
// settings, changes what it needs, then calls run, which returns once the script closes the
// dialog. A count of full panel paints, taken as a difference around each run, tells a repaint
// from a partial update. Script clicks and pixel checks use screen coordinates, while drawing
// calls count from the viewport's corner at (210, 140).
TEST(SolitaireSetupTakes, KeysAndClicksInTheTwoColumnsAtAnyHeight) {
    struct Case {
        int16_t event, x, y;
        bool takes;
    } cases[] = {
        {'q', 0, 0, true},     {-1, 365, 0, true},    {-1, 405, 479, true},  {-1, 364, 150, false},
        {-1, 406, 150, false}, {-1, 290, 10, true},   {-1, 350, 470, true},  {-1, 289, 370, false},
        {-1, 351, 370, false}, {-1, 360, 370, false}, {-1, 100, 100, false},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(solitaireSetupTakes(c.event, c.x, c.y), c.takes) << c.x << "," << c.y;
    }
}

class SolitaireSetupTest : public SetupScreenTest {
protected:
    // Slot 1 starts at category 4 and the others at 7, so a write to the wrong slot shows. Both
    // settings and viewport must follow start, which sets its own. Tests that change settings do
    // so between this and run, since another begin would wipe them.
    void begin(const std::string &script) {
        start(script);
        gameSettings.slotCategory = {0, 4, 7, 7, 7, 7};
        platform::SetViewPort(questionsLeft, boardTop, questionsRight, boardBottom, true);
    }
    bool run() {
        // The paint counter keeps growing across dialogs, so its value is noted just before each
        // one opens; fixedDraws then counts this run alone.
        drawsBefore = detail::solitaireSetupFixedDraws();
        return ranToEnd(runSolitaireSetup);
    }
    bool run(const std::string &script) {
        begin(script);
        return run();
    }
    int fixedDraws() const { return detail::solitaireSetupFixedDraws() - drawsBefore; }
    // The dialog also paints outside this viewport, as with its banner, so its caller relies on
    // getting the same clipped rectangle back.
    static void expectQuestionsViewport() {
        platform::ViewPortType view;
        platform::GetViewSettings(view);
        EXPECT_EQ(view.x1, questionsLeft);
        EXPECT_EQ(view.y1, boardTop);
        EXPECT_EQ(view.x2, questionsRight);
        EXPECT_EQ(view.y2, boardBottom);
        EXPECT_TRUE(view.clip);
    }
    int drawsBefore = 0;
};

TEST_F(SolitaireSetupTest, OkAtOnceChangesNothing) {
    // The clicks at x 290 and x 350 hit both edges of the OK column, far above the button at y
    // 370. Closing adds no paint, so the count stays at the opening one.
    for (const char *script :
         {"key o", "key O", "click 320 370", "click 290 150", "click 350 20"}) {
        begin(script);
        std::string before = describe(gameSettings);
        ASSERT_TRUE(run()) << script;
        EXPECT_EQ(describe(gameSettings), before) << script;
        EXPECT_EQ(fixedDraws(), 1) << script;
        expectQuestionsViewport();
    }
}

TEST_F(SolitaireSetupTest, PanelAndBanner) {
    ASSERT_TRUE(run("key o"));
    EXPECT_EQ(pixelAt(questionsLeft + 100, boardTop + 200), platform::LightCyan);
    EXPECT_EQ(pixelAt(questionsLeft + 100, boardTop + 215), platform::Blue);
    EXPECT_EQ(pixelAt(questionsRight, boardTop + 215), platform::Blue) << "line to the right edge";
    EXPECT_TRUE(colourIn(platform::Black, questionsLeft + 30, boardTop + 40, questionsLeft + 154,
                         boardTop + 64));
    // Sound is off: the marker stands on "Sound Off" only.
    EXPECT_TRUE(colourIn(platform::Red, questionsLeft + 5, boardTop + 140, questionsLeft + 29,
                         boardTop + 155));
    EXPECT_FALSE(colourIn(platform::Red, questionsLeft + 5, boardTop + 115, questionsLeft + 29,
                          boardTop + 130));
    // The banner lies above the panel's top at y 140 and begins left of its edge at x 210.
    EXPECT_TRUE(colourIn(platform::Cyan, 180, 75, 440, 110)) << "the category banner";
}

// Opening paints once and each click in the option column once more, while keys repaint only the
// marker: two clicks give 1 + 2 = 3. Pressing S twice leaves sound on, so the key sets the option
// and does not toggle it.
TEST_F(SolitaireSetupTest, SoundKeysAndClicks) {
    struct Case {
        const char *script;
        bool soundOn;
        int fixedDraws;
    } cases[] = {
        {"key s", true, 1},
        {"key S\nkey s", true, 1},
        {"key s\nkey N", false, 1},
        {"click 380 260", true, 2},
        {"click 380 260\nclick 405 290", false, 3},
        {"click 380 250", false, 2},  // between the two buttons: nothing but a repaint
    };
    for (const Case &c : cases) {
        ASSERT_TRUE(run(std::string(c.script) + "\nkey o")) << c.script;
        EXPECT_EQ(gameSettings.soundOn, c.soundOn) << c.script;
        EXPECT_EQ(fixedDraws(), c.fixedDraws) << c.script;
        bool onMarked = colourIn(platform::Red, questionsLeft + 5, boardTop + 115,
                                 questionsLeft + 29, boardTop + 131);
        bool offMarked = colourIn(platform::Red, questionsLeft + 5, boardTop + 140,
                                  questionsLeft + 29, boardTop + 156);
        EXPECT_EQ(onMarked, c.soundOn) << c.script;
        EXPECT_EQ(offMarked, !c.soundOn) << c.script;
    }
}

TEST_F(SolitaireSetupTest, ClickAboveTheOptionButtonsRepaintsAndChangesNothing) {
    begin("click 380 150\nkey o");
    std::string before = describe(gameSettings);
    ASSERT_TRUE(run());
    EXPECT_EQ(describe(gameSettings), before);
    EXPECT_EQ(fixedDraws(), 2);
}

TEST_F(SolitaireSetupTest, ClickBetweenTheColumnsIsIgnored) {
    // x 360 falls between the OK column, ending at 350, and the option column, starting at 365.
    // Such a click isn't taken at all, so unlike a miss inside the option column it causes no
    // repaint.
    ASSERT_TRUE(run("click 360 370\nkey s\nkey o"));
    EXPECT_TRUE(gameSettings.soundOn) << "the dialog was still open for the key";
    EXPECT_EQ(fixedDraws(), 1);
}

TEST_F(SolitaireSetupTest, RandomCategoryRepaintsTheNameCleanly) {
    std::set<int> seen;
    for (int round = 0; round < 12; ++round) {
        begin("key ?\nkey o");
        // Fixed seeds, 1000 to 1011, make the draws repeatable, and the starting category runs
        // through 1 to 8 so that names of different lengths get replaced.
        platform::RandSeed = 1000u + static_cast<uint32_t>(round);
        gameSettings.slotCategory[1] = static_cast<uint8_t>(1 + round % 8);
        auto others = gameSettings.slotCategory;
        ASSERT_TRUE(run());
        int drawn = gameSettings.slotCategory[1];
        EXPECT_GE(drawn, 1);
        EXPECT_LE(drawn, 8);
        seen.insert(drawn);
        for (int slot = 2; slot <= 5; ++slot)
            EXPECT_EQ(gameSettings.slotCategory[slot], others[slot]);
        EXPECT_EQ(fixedDraws(), 1);
        // The panel and the banner look as a fresh dialog with that category does.
        Picture after = currentScreen();
        // The picture had to be copied first, as begin starts a new screen. The key repaints only
        // the name, so any remnant of the old one would differ from this fresh dialog.
        begin("key o");
        gameSettings.slotCategory[1] = static_cast<uint8_t>(drawn);
        ASSERT_TRUE(run());
        EXPECT_TRUE(
            sameArea(after, currentScreen(), questionsLeft, boardTop, questionsRight, boardBottom))
            << "from " << 1 + round % 8 << " to " << drawn;
    }
    EXPECT_GT(seen.size(), 2u);
}

TEST_F(SolitaireSetupTest, EraseBarCoversEveryCategoryName) {
    // Every name written where the dialog writes it stays inside the bar
    // that wipes it, and clear of the "Random" line and the option buttons.
    start("");
    platform::SetViewPort(questionsLeft, boardTop, questionsRight, boardBottom, true);
    for (int category = 1; category <= 8; ++category) {
        platform::SetFillStyle(platform::SolidFill, platform::LightCyan);
        // Fills the whole viewport, 430 - 210 = 220 across and 396 - 140 = 256 down, so the
        // previous name can't count against this one.
        platform::Bar(0, 0, 220, 256);
        platform::SetColor(platform::Black);
        platform::SetTextStyle(platform::SmallFont, platform::HorizDir, 6);
        platform::SetUserCharSize(5, 4, 5, 4);
        platform::SetTextJustify(platform::LeftText, platform::TopText);
        platform::OutTextXY(30, 40, words::categoryNames[category]);
        // Shows that the name was drawn at all; without it the four checks for stray black around
        // the bar would pass on an empty panel.
        EXPECT_TRUE(colourIn(platform::Black, questionsLeft + 30, boardTop + 40,
                             questionsLeft + 154, boardTop + 64));
        EXPECT_FALSE(
            colourIn(platform::Black, questionsLeft, boardTop, questionsRight, boardTop + 39))
            << category;
        EXPECT_FALSE(
            colourIn(platform::Black, questionsLeft, boardTop + 65, questionsRight, boardBottom))
            << category;
        // This strip starts at x 210 + 155 = 365, the first column where an option click counts.
        EXPECT_FALSE(
            colourIn(platform::Black, questionsLeft + 155, boardTop, questionsRight, boardBottom))
            << category;
        EXPECT_FALSE(
            colourIn(platform::Black, questionsLeft, boardTop, questionsLeft + 29, boardBottom))
            << category;
    }
}

TEST_F(SolitaireSetupTest, CatLeavesTheBoardAreaAsItWas) {
    for (const char *script : {"key c\nkey b\nkey o", "click 385 190\nclick 200 365\nkey o"}) {
        begin(script);
        // Something on the board area left and right of the dialog.
        platform::SetViewPort(0, 0, 639, 479, true);
        // Crossing lines in changing colours make a shifted or partly restored area visible. The
        // colour is 1 to 15, never black: x 93 gives 93 % 15 + 1 = 4. The full-screen viewport is
        // needed because the dialog's own would clip them.
        for (int x = boardLeft; x <= boardRight; x += 7) {
            platform::SetColor(x % 15 + 1);
            platform::Line(x, boardTop, boardRight - (x - boardLeft), boardBottom);
        }
        platform::SetViewPort(questionsLeft, boardTop, questionsRight, boardBottom, true);
        Picture before = currentScreen();
        ASSERT_TRUE(run()) << script;
        Picture after = currentScreen();
        // The fifth character tells the scripts apart: 'c' in "key c", where B picks category 2,
        // and 'k' in "click", where the click at (200, 365) picks 3. That click lies left of the
        // panel, so the category list reaches over the board area.
        EXPECT_EQ(gameSettings.slotCategory[1], script[4] == 'c' ? 2 : 3) << script;
        EXPECT_TRUE(sameArea(before, after, boardLeft, boardTop, questionsLeft - 1, boardBottom))
            << script;
        EXPECT_TRUE(sameArea(before, after, questionsRight + 1, boardTop, boardRight, boardBottom))
            << script;
        EXPECT_EQ(fixedDraws(), 2) << script;
        expectQuestionsViewport();
    }
}

TEST_F(SolitaireSetupTest, CatWithoutABufferLeavesTheCategory) {
    begin("key c\nkey o");
    detail::setCatBufferUnavailable(true);
    // The result is kept and asserted only after the switch is reset, because a failing ASSERT
    // returns at once and would leave the buffer unavailable for later tests.
    bool ended = run();
    detail::setCatBufferUnavailable(false);
    ASSERT_TRUE(ended);
    EXPECT_EQ(gameSettings.slotCategory[1], 4);
    expectQuestionsViewport();
}

TEST(PickRandomCategory, TakesOneToEightForSlotOneOnly) {
    platform::testing::startScript("");
    std::set<int> seen;
    for (int round = 0; round < 400; ++round) {
        // Slot 1 goes back to 5 before every draw, so finding all eight values also proves that a
        // draw may repeat the current category.
        game::gameSettings.slotCategory = {0, 5, 6, 6, 6, 6};
        pickRandomCategory();
        int drawn = game::gameSettings.slotCategory[1];
        EXPECT_GE(drawn, 1);
        EXPECT_LE(drawn, 8);
        EXPECT_EQ(game::gameSettings.slotCategory[2], 6);
        seen.insert(drawn);
    }
    EXPECT_EQ(seen.size(), 8u) << "every category can come, the old one too";
}

}  // namespace
}  // namespace setup::testing
