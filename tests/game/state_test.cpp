// The board-space table, the command-line letters and the slot categories.
#include "game/state.h"

#include <gtest/gtest.h>

#include <deque>
#include <set>
#include <string>
#include <vector>

#include "platform/boot/testing.h"
#include "platform/dos/console.h"
#include "platform/graphics/graph.h"

namespace {

using game::gameSettings;

// Checks the tables and start values the board game runs on: where tokens stand on the 22 spaces,
// which slot each space has, what command-line words do to the settings, and how categories are
// drawn for the slots. Spaces, players and slots count from 1, so index 0 of the tables is not a
// real entry. The state is global and outlives a test, which is why the tests first build the
// table or set the values they later compare.
struct SpaceCase {
    uint8_t space;
    uint8_t player;
    int x;
    int y;
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// SpaceCase for failures to name the space and player.
void PrintTo(const SpaceCase &c, std::ostream *os) {
    *os << "space " << int(c.space) << " player " << int(c.player);
}

class TokenCentres : public ::testing::TestWithParam<SpaceCase> {};

TEST_P(TokenCentres, FollowTheRing) {
    const SpaceCase &c = GetParam();
    game::buildBoardSpaces();
    platform::PointType p = game::tokenAt(c.space, c.player);
    EXPECT_EQ(p.x, c.x);
    EXPECT_EQ(p.y, c.y);
    // The lookup function and the table it stands for must agree.
    EXPECT_EQ(game::boardSpaces[c.space].tokenAt[c.player].x, c.x);
}

// The cases go round the ring: 1 to 7 along the top, 8 to 11 down the right, 12 to 18 back along
// the bottom and 19 to 22 up the left side.
INSTANTIATE_TEST_SUITE_P(Spaces, TokenCentres,
                         ::testing::Values(SpaceCase{1, 1, 30, 20}, SpaceCase{1, 4, 70, 60},
                                           SpaceCase{7, 2, 570, 60}, SpaceCase{7, 3, 610, 20},
                                           SpaceCase{8, 1, 570, 100}, SpaceCase{11, 4, 610, 380},
                                           SpaceCase{12, 1, 570, 420}, SpaceCase{15, 2, 300, 455},
                                           SpaceCase{18, 3, 70, 420}, SpaceCase{18, 4, 70, 455},
                                           SpaceCase{19, 1, 30, 340}, SpaceCase{20, 3, 60, 260},
                                           SpaceCase{22, 2, 30, 140}, SpaceCase{22, 4, 60, 140}));

TEST(BoardSpaces, SlotCodes) {
    game::buildBoardSpaces();
    // Listed from space 1, hence the index space - 1 below. Space 1 has slot 6 and space 12 slot
    // 0; each occurs once, which leaves 20 spaces for the five colours.
    const std::vector<int> slots = {6, 3, 2, 1, 5, 4, 2, 3, 1, 5, 4,
                                    0, 2, 1, 5, 3, 4, 1, 5, 3, 2, 4};
    for (uint8_t space = 1; space <= 22; ++space) {
        EXPECT_EQ(game::boardSpaces[space].slot, slots[space - 1]) << int(space);
    }
    // Each colour slot occurs on four spaces.
    for (int slot = 1; slot <= 5; ++slot) {
        int count = 0;
        for (uint8_t space = 1; space <= 22; ++space)
            count += game::boardSpaces[space].slot == slot;
        EXPECT_EQ(count, 4) << slot;
    }
}

TEST(BoardSpaces, RingWrapsFrom22To1) {
    EXPECT_EQ(game::nextSpace(22), 1);
    EXPECT_EQ(game::nextSpace(1), 2);
    EXPECT_EQ(game::nextSpace(21), 22);
}

TEST(BoardSpaces, OutOfRangeLookupIsHarmless) {
    game::buildBoardSpaces();
    // Tries one step outside each end of both ranges; the answer must be the point 0, 0.
    for (auto [space, player] : std::vector<std::pair<int, int>>{{0, 1}, {23, 1}, {1, 0}, {1, 5}}) {
        platform::PointType p = game::tokenAt(space, player);
        EXPECT_EQ(p.x, 0);
        EXPECT_EQ(p.y, 0);
    }
}

// The settings as "s"/"o", "1"-"4" and "t"/"m" leave them.
struct LetterCase {
    std::vector<std::string> words;
    bool soundOn;
    int playerCount;
    bool trueOrFalse;
};

// Prints the words in quotes so that an empty word can be seen in a failure.
void PrintTo(const LetterCase &c, std::ostream *os) {
    for (const std::string &w : c.words) *os << "'" << w << "' ";
}

class CommandLine : public ::testing::TestWithParam<LetterCase> {};

TEST_P(CommandLine, LettersSetTheSettings) {
    const LetterCase &c = GetParam();
    platform::testing::startScript("", c.words);
    // The starting values are what the cases with no valid word expect back, so an ignored word
    // shows as no change.
    gameSettings.soundOn = true;
    gameSettings.playerCount = 0;
    gameSettings.trueOrFalse = false;
    game::applyBoardCommandLine();
    EXPECT_EQ(gameSettings.soundOn, c.soundOn);
    EXPECT_EQ(gameSettings.playerCount, c.playerCount);
    EXPECT_EQ(gameSettings.trueOrFalse, c.trueOrFalse);
}

// The first character of a word decides, in either case, and a later word overrides an earlier
// one: "2" then "1" gives 1. "so" and "mt" show that the second letter is ignored, as otherwise
// they would turn the sound off and true-or-false on.
INSTANTIATE_TEST_SUITE_P(
    Words, CommandLine,
    ::testing::Values(LetterCase{{}, true, 0, false}, LetterCase{{"3", "t", "o"}, false, 3, true},
                      LetterCase{{"Off", "TF", "4players"}, false, 4, true},
                      LetterCase{{"o", "S"}, true, 0, false},
                      LetterCase{{"2", "1", "t", "M"}, true, 1, false},
                      LetterCase{{"x", "5", "0", "", "+", "-"}, true, 0, false},
                      LetterCase{{"so", "mt"}, true, 0, false}));

TEST(PrepareBoard, TokensOnStartDieSixBuffersAndTable) {
    platform::testing::startScript("");
    // Position, one table entry and the die are spoiled first, so the checks prove that
    // prepareBoard sets them anew.
    for (uint8_t p = 1; p <= 4; ++p) game::players[p].position = 9;
    game::boardSpaces[15].tokenAt[2] = {};
    game::dieValue = 2;
    game::prepareBoard();
    for (uint8_t p = 1; p <= 4; ++p) {
        EXPECT_EQ(game::players[p].position, 1);
        // Both corners belong to the image, so the buffer holds 31 by 31 pixels.
        EXPECT_EQ(game::players[p].tokenBackground.size(), platform::ImageSize(0, 0, 30, 30));
    }
    EXPECT_EQ(game::dieValue, 6);
    EXPECT_EQ(game::tokenAt(15, 2).x, 300);
    game::releaseTokenBackgrounds();
    EXPECT_TRUE(game::players[1].tokenBackground.empty());
}

TEST(ResetPieces, ClearsAllPiecesOfAllPlayers) {
    for (auto &player : game::players) player.pieces.fill(true);
    game::resetPieces();
    for (uint8_t p = 1; p <= 4; ++p) {
        for (uint8_t s = 1; s <= 5; ++s) EXPECT_FALSE(game::players[p].pieces[s]);
    }
}

TEST(SlotCategories, ScriptedDrawsSkipZeroAndRepeats) {
    // Traced: 0 is refused, 3 goes to slot 1, 3 and 0 are refused, 8 goes to slot 2, 3 and 8 are
    // refused, 1 goes to slot 3, 1, 8 and 3 are refused, 5 goes to slot 4 and 2 to slot 5.
    std::deque<int> answers = {0, 3, 3, 0, 8, 3, 8, 1, 1, 8, 3, 5, 2};
    std::vector<int> ranges;
    game::drawSlotCategories([&](int range) {
        ranges.push_back(range);
        int value = answers.front();
        answers.pop_front();
        return value;
    });
    // All 13 answers must be used and no more. Each draw asks for range 9, that is 0 to 8, which
    // is why 0 turns up and has to be refused.
    EXPECT_TRUE(answers.empty());
    EXPECT_EQ(ranges, std::vector<int>(13, 9));
    const std::vector<int> expected = {3, 8, 1, 5, 2};
    for (uint8_t slot = 1; slot <= 5; ++slot) {
        EXPECT_EQ(gameSettings.slotCategory[slot], expected[slot - 1]) << int(slot);
    }
}

TEST(SlotCategories, RandomizedNeverZeroNorRepeated) {
    platform::testing::startScript("");
    for (int round = 0; round < 200; ++round) {
        // Without the delay the rounds could be seeded from the same clock value and repeat one
        // draw.
        platform::Delay(7);  // a new clock for each Randomize
        game::randomizeSlotCategories();
        std::set<int> seen;
        for (uint8_t slot = 1; slot <= 5; ++slot) {
            int category = gameSettings.slotCategory[slot];
            EXPECT_GE(category, 1);
            EXPECT_LE(category, 8);
            seen.insert(category);
        }
        // A set keeps equal values once, so five entries mean that no category was repeated.
        EXPECT_EQ(seen.size(), 5u);
    }
}

}  // namespace
