// The board-game setup dialog: hit areas, keys, what each change writes and
// what is drawn again.
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "board/boardgame.h"
#include "game/state.h"
#include "platform/dos/console.h"
#include "platform/graphics/graph.h"
#include "setup/setup.h"
#include "setup_fixture.h"

namespace setup::testing {
namespace {

using game::gameSettings;

TEST(BoardSetupTakes, KeysAndOnlyClicksInsideTheFourAreas) {
    // An event of -1 is a click, judged by its position. The two key rows are taken at 0,0, left
    // of and above each click accepted here. Many rows come in pairs that pin an edge: x 280 is
    // refused and 281 taken, y 175 is refused and 176 taken.
    struct Case {
        int16_t event, x, y;
        bool takes;
    } cases[] = {
        {'x', 0, 0, true},     {0x4800, 0, 0, true},  {-1, 300, 370, true},  {-1, 280, 370, false},
        {-1, 345, 370, false}, {-1, 281, 176, true},  {-1, 300, 175, false}, {-1, 300, 390, false},
        {-1, 361, 330, true},  {-1, 360, 330, false}, {-1, 529, 349, true},  {-1, 450, 350, false},
        {-1, 450, 325, false}, {-1, 486, 299, true},  {-1, 485, 250, false}, {-1, 500, 300, false},
        {-1, 116, 361, true},  {-1, 110, 370, false}, {-1, 172, 370, true},  {-1, 175, 370, false},
        {-1, 150, 385, false}, {-1, 200, 200, false},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(boardSetupTakes(c.event, c.x, c.y), c.takes)
            << c.event << " " << c.x << "," << c.y;
    }
}

// Tests that need no state of their own call run(). The others call start(), then prepareBoard(),
// then set their state, and finish with runWithState(), which does not prepare the board again and
// so leaves that state in place.
class BoardSetupTest : public SetupScreenTest {
protected:
    bool run(const std::string &script) {
        start(script);
        game::prepareBoard();
        return runWithState();
    }
    bool runWithState() {
        // The counter goes on from one run to the next, so its value is noted just before the
        // dialog opens. That lets tests with several scripts expect the same number for each of
        // them.
        drawsBefore = detail::boardSetupFixedDraws();
        return ranToEnd([] { runBoardSetup(board::startNewGame); });
    }
    int fixedDraws() const { return detail::boardSetupFixedDraws() - drawsBefore; }
    // A game in progress: pieces won, tokens moved, player 2 to play.
    static void playSomeTurns() {
        // Each of these values fails a check in gameRestarted(), so that function gives false
        // until a new game is really started.
        game::players[1].pieces[2] = true;
        game::players[2].pieces[5] = true;
        game::players[1].position = 7;
        game::players[2].position = 12;
        game::currentPlayer = 2;
    }
    // Looks at all maxPlayers players, whatever the number in play: each must stand on position 1
    // without a piece, and player 1 must be next.
    static bool gameRestarted() {
        for (int p = 1; p <= game::maxPlayers; ++p) {
            if (game::players[p].position != 1) return false;
            for (bool piece : game::players[p].pieces) {
                if (piece) return false;
            }
        }
        return game::currentPlayer == 1;
    }
    int drawsBefore = 0;
};

TEST_F(BoardSetupTest, OkAtOnceChangesNothing) {
    for (const char *script : {"key o", "key O", "click 300 370"}) {
        start(script);
        game::prepareBoard();
        playSomeTurns();
        std::string before = describe(gameSettings);
        ASSERT_TRUE(runWithState()) << script;
        EXPECT_EQ(describe(gameSettings), before) << script;
        // playSomeTurns() has made this false beforehand, so true would mean that closing the
        // dialog threw away the game in progress.
        EXPECT_FALSE(gameRestarted()) << script;
        EXPECT_EQ(fixedDraws(), 1) << script;
    }
}

TEST_F(BoardSetupTest, PanelShowsSwatchesButtonsAndCurrentChoices) {
    ASSERT_TRUE(run("key o"));
    EXPECT_EQ(pixelAt(boardLeft + 30, boardTop + 2), platform::LightCyan);
    EXPECT_EQ(pixelAt(boardLeft, boardTop), platform::Black);  // the frame left by ClearViewPort
    int swatch[] = {platform::LightRed, platform::LightBlue, platform::Yellow, platform::LightGreen,
                    platform::LightMagenta};
    for (int slot = 1; slot <= 5; ++slot) {
        // The swatches are 25 apart, so slot 3 is looked for at 50 + 25 * 2 = 100 below the top of
        // the board.
        EXPECT_EQ(pixelAt(boardLeft + 35, boardTop + 50 + 25 * (slot - 1)), swatch[slot - 1]);
    }
    EXPECT_EQ(pixelAt(boardLeft + 100, boardTop + 215), platform::Blue);  // the dividing line
    EXPECT_EQ(pixelAt(boardLeft + 250, boardTop + 100), platform::Blue);
    // Multiple Choice and sound off are marked in red; the other two lines are not.
    EXPECT_TRUE(
        colourIn(platform::Red, boardLeft + 255, boardTop + 65, boardLeft + 268, boardTop + 80));
    EXPECT_TRUE(
        colourIn(platform::Red, boardLeft + 255, boardTop + 140, boardLeft + 268, boardTop + 155));
    EXPECT_FALSE(
        colourIn(platform::Red, boardLeft + 252, boardTop + 39, boardLeft + 268, boardTop + 60));
    EXPECT_FALSE(
        colourIn(platform::Red, boardLeft + 252, boardTop + 110, boardLeft + 268, boardTop + 135));
    // The category names are written between the swatches and the buttons.
    EXPECT_TRUE(
        colourIn(platform::Black, boardLeft + 70, boardTop + 40, boardLeft + 194, boardTop + 60));
}

TEST_F(BoardSetupTest, TrueOrFalseMovesTheMarkerWithoutTheFixedPart) {
    for (const char *script : {"key t\nkey o", "click 500 190\nkey o"}) {
        ASSERT_TRUE(run(script)) << script;
        EXPECT_TRUE(gameSettings.trueOrFalse) << script;
        // The one drawing is that on entry: changing an option repaints the markers without the
        // fixed part.
        EXPECT_EQ(fixedDraws(), 1) << script;
        EXPECT_TRUE(colourIn(platform::Red, boardLeft + 255, boardTop + 40, boardLeft + 268,
                             boardTop + 55));
        EXPECT_FALSE(
            colourIn(platform::Red, boardLeft + 252, boardTop + 61, boardLeft + 268, boardTop + 85))
            << "the old marker is wiped";
    }
}

TEST_F(BoardSetupTest, OptionKeysAndClicksSetTheirValue) {
    // Both values start out false, so "m", "N" and their clicks would prove nothing alone. They
    // follow a key or click that turned the value on, as in the second row, where "T" is undone by
    // "m" while the sound stays on.
    struct Case {
        const char *script;
        bool trueOrFalse, soundOn;
    } cases[] = {
        {"key t\nkey s", true, true},
        {"key T\nkey S\nkey m", false, true},
        {"key s\nkey N", false, false},
        {"click 500 190\nclick 500 210", false, false},
        {"click 500 260\nclick 500 190", true, true},
        {"click 500 240", false, false},
        {"click 500 260\nclick 500 285", false, false},
    };
    for (const Case &c : cases) {
        ASSERT_TRUE(run(std::string(c.script) + "\nkey o")) << c.script;
        EXPECT_EQ(gameSettings.trueOrFalse, c.trueOrFalse) << c.script;
        EXPECT_EQ(gameSettings.soundOn, c.soundOn) << c.script;
        EXPECT_EQ(fixedDraws(), 1) << c.script;
    }
}

TEST_F(BoardSetupTest, ChoosingTheSameNumberOfPlayersStillStartsANewGame) {
    for (const char *script : {"key 2\nkey o", "click 420 340\nkey o"}) {
        start(script);
        game::prepareBoard();
        // The count is already the one the script chooses, so the settings read the same
        // afterwards and the restarted game is the only sign that the choice was taken.
        gameSettings.playerCount = 2;
        playSomeTurns();
        std::string before = describe(gameSettings);
        ASSERT_TRUE(runWithState()) << script;
        EXPECT_TRUE(gameRestarted()) << script;
        EXPECT_EQ(describe(gameSettings), before) << script;
        EXPECT_EQ(fixedDraws(), 1) << script;
    }
}

TEST_F(BoardSetupTest, NumberRowBandsSetTheCount) {
    // The clicks sit at the edges of the bands: x 402 still gives 1 player and 403 gives 2, 488
    // still gives 3 and 489 gives 4.
    struct Case {
        const char *script;
        int count;
    } cases[] = {
        {"click 362 340", 1}, {"click 402 340", 1}, {"click 403 340", 2},
        {"click 446 340", 3}, {"click 488 340", 3}, {"click 489 340", 4},
        {"click 529 330", 4}, {"key 4", 4},         {"key 1", 1},
    };
    for (const Case &c : cases) {
        ASSERT_TRUE(run(std::string(c.script) + "\nkey o")) << c.script;
        EXPECT_EQ(gameSettings.playerCount, c.count) << c.script;
    }
}

TEST_F(BoardSetupTest, RandomGivesFiveDifferentCategoriesAndRepaintsOnlyTheNames) {
    for (const char *script : {"key ?", "click 300 340"}) {
        for (int round = 0; round < 20; ++round) {
            start(std::string(script) + "\nkey o");
            game::prepareBoard();
            // Five equal categories to begin with, so a slot left undrawn or a repeated draw would
            // tend to show as a duplicate. Element 0 is not a slot.
            gameSettings.slotCategory = {0, 8, 8, 8, 8, 8};
            // A fixed seed for each round, 77 to 96, makes a failure repeatable while the rounds
            // still draw differently.
            platform::RandSeed = 77u + static_cast<uint32_t>(round);
            ASSERT_TRUE(runWithState());
            std::set<int> seen;
            for (int slot = 1; slot <= 5; ++slot) {
                int category = gameSettings.slotCategory[slot];
                EXPECT_GE(category, 1);
                EXPECT_LE(category, 8);
                seen.insert(category);
            }
            // The set drops duplicates, so a size of 5 means that no two slots share a category.
            EXPECT_EQ(seen.size(), 5u) << script;
            EXPECT_EQ(fixedDraws(), 1) << script;
        }
    }
}

TEST_F(BoardSetupTest, RandomNamesReplaceTheOldOnesCleanly) {
    // After "?" the panel must look as a fresh dialog does with the drawn categories.
    start("key ?\nkey o");
    game::prepareBoard();
    gameSettings.slotCategory = {0, 2, 3, 4, 5, 6};
    ASSERT_TRUE(runWithState());
    Picture after = currentScreen();
    // Screen and categories are both saved before the second start, so that a fresh dialog can be
    // given the same categories and compared with the first. Any remains of an old name would show
    // as a difference.
    auto drawn = gameSettings.slotCategory;
    start("key o");
    game::prepareBoard();
    gameSettings.slotCategory = drawn;
    ASSERT_TRUE(runWithState());
    EXPECT_TRUE(sameArea(after, currentScreen(), boardLeft, boardTop, boardRight, boardBottom));
}

TEST_F(BoardSetupTest, AllRunsTheChooserForEachSlotWithItsTitle) {
    std::string script = "key a\n";
    for (int slot = 1; slot <= 5; ++slot) {
        // The snapshot comes before the key that chooses, so it shows the chooser while it is
        // still open for this slot.
        script += "snap " + snapshotPath("all" + std::to_string(slot)) + "\n";
        // Slot 1 gets "g", category 7, and slot 5 gets "c", category 3. In general slot n gets 8 -
        // n, so a choice stored in the wrong slot is noticed, except in a swap that gives the same
        // number.
        script += std::string("key ") + char('h' - slot) + "\n";  // g, f, e, d, c
    }
    ASSERT_TRUE(run(script + "key o"));
    EXPECT_EQ(static_cast<int>(gameSettings.slotCategory[1]), 7);
    EXPECT_EQ(static_cast<int>(gameSettings.slotCategory[5]), 3);
    for (int slot = 2; slot <= 4; ++slot) {
        EXPECT_EQ(gameSettings.slotCategory[slot], 8 - slot);
    }
    EXPECT_EQ(fixedDraws(), 2) << "drawn on entry and in full after the chooser";
    // Each chooser showed the page the chooser shows for that slot.
    for (int slot = 1; slot <= 5; ++slot) {
        Picture snapped = readSnapshot(snapshotPath("all" + std::to_string(slot)));
        // Here "a" goes straight to the chooser, where it picks the first category and ends it. In
        // the dialog the same key opens the chooser for all slots.
        start("key a");
        chooseCategory(slot);
        // The comparison stops 60 below the top, as the title is what differs from slot to slot.
        EXPECT_TRUE(
            sameArea(snapped, currentScreen(), boardLeft, boardTop, boardRight, boardTop + 60))
            << "title of slot " << slot;
    }
}

TEST_F(BoardSetupTest, SlotKeysAndClicksRunTheChooserForThatSlot) {
    // The clicks fit bands 25 high that begin at y 176: 200 is still slot 1 and 201 is slot 2, 250
    // is slot 3 and 251 is slot 4.
    struct Case {
        const char *open;
        int slot;
    } cases[] = {
        {"key r", 1},         {"key B", 2},         {"key y", 3},         {"key G", 4},
        {"key v", 5},         {"click 300 176", 1}, {"click 300 200", 1}, {"click 300 201", 2},
        {"click 300 250", 3}, {"click 300 251", 4}, {"click 300 276", 5}, {"click 300 300", 5},
    };
    for (const Case &c : cases) {
        ASSERT_TRUE(run(std::string(c.open) + "\nkey h\nkey o")) << c.open;
        for (int slot = 1; slot <= 5; ++slot) {
            // The slots start with categories equal to their own numbers, so any slot but the
            // chosen one must still hold its number. The chosen one gets 8 from "h", a value no
            // slot starts with.
            EXPECT_EQ(gameSettings.slotCategory[slot], slot == c.slot ? 8 : slot) << c.open;
        }
        EXPECT_EQ(fixedDraws(), 2) << c.open;
    }
}

TEST_F(BoardSetupTest, PlayersAsksEachNameInOrder) {
    // The number of players is not set here, and three names are asked for. The fourth player
    // keeps "Player4", and the final "o" reaches the dialog as OK.
    ASSERT_TRUE(run("key p\ntype ann\nkey Enter\ntype bob\nkey Enter\ntype cid\nkey Enter\nkey o"));
    EXPECT_EQ(gameSettings.playerNames[1], "ann");
    EXPECT_EQ(gameSettings.playerNames[2], "bob");
    EXPECT_EQ(gameSettings.playerNames[3], "cid");
    EXPECT_EQ(gameSettings.playerNames[4], "Player4");
    EXPECT_EQ(fixedDraws(), 2);
}

TEST_F(BoardSetupTest, PlayersHitAreaIsOffsetFromTheButton) {
    struct Case {
        const char *click;
        const char *firstName;
    } cases[] = {
        {"click 110 370", "Player1"},  // on the button's left edge: ignored
        {"click 172 370", "zed"},      // right of the button: counts
    };
    for (const Case &c : cases) {
        // Both clicks are followed by the same keys. If the click is ignored, "zed" and Enter go
        // to the dialog itself and must leave the name alone.
        start(std::string(c.click) + "\ntype zed\nkey Enter\nkey o");
        game::prepareBoard();
        // With one player a single name is asked for, so the "o" after Enter closes the dialog and
        // is not typed into a second name.
        gameSettings.playerCount = 1;
        ASSERT_TRUE(runWithState()) << c.click;
        EXPECT_EQ(gameSettings.playerNames[1], c.firstName) << c.click;
    }
}

TEST_F(BoardSetupTest, UnknownKeyRedrawsEverythingAndChangesNothing) {
    start("key x\nkey F1\nkey o");
    game::prepareBoard();
    std::string before = describe(gameSettings);
    ASSERT_TRUE(runWithState());
    EXPECT_EQ(describe(gameSettings), before);
    // One drawing on entry and at least one for each of the two unknown keys. Only a lower bound
    // is checked.
    EXPECT_GE(fixedDraws(), 3);
}

TEST_F(BoardSetupTest, ClicksOutsideTheAreasAreIgnored) {
    start("click 200 200\nclick 500 320\nclick 130 390\nkey o");
    game::prepareBoard();
    std::string before = describe(gameSettings);
    ASSERT_TRUE(runWithState());
    EXPECT_EQ(describe(gameSettings), before);
    // Unlike an unknown key, a click outside the areas does not even cause a redraw.
    EXPECT_EQ(fixedDraws(), 1);
}

TEST(PickRandomCategories, NeverRepeatsOrTakesZero) {
    platform::testing::startScript("");
    for (int round = 0; round < 200; ++round) {
        // Starts from five equal categories, so distinct ones at the end must come from the draw
        // itself.
        game::gameSettings.slotCategory = {0, 1, 1, 1, 1, 1};
        pickRandomCategories();
        // Copies from element 1 on: element 0 holds 0 and would otherwise spoil both the size and
        // the check for zero.
        std::set<int> seen(game::gameSettings.slotCategory.begin() + 1,
                           game::gameSettings.slotCategory.end());
        EXPECT_EQ(seen.size(), 5u);
        EXPECT_EQ(seen.count(0), 0u);
        // A std::set is ordered, so its last element is the largest category drawn.
        EXPECT_LE(*seen.rbegin(), 8);
    }
}

}  // namespace
}  // namespace setup::testing
