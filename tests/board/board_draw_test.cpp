// The board's drawings: die faces and roll, pies, score panel, tokens and
// their moves over the ring with the squares under them put back.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <set>

#include "board/boarddraw.h"
#include "board_test_support.h"
#include "game/state.h"
#include "platform/dos/console.h"
#include "platform/graphics/graph.h"
#include "words/wordlists.h"

namespace board {

using namespace game;
namespace {

using namespace testsupport;
using platform::PointType;

class BoardDrawTest : public ::testing::Test {
protected:
    void SetUp() override {
        startScreen("");
        prepareBoard();
        resetPieces();
        gameSettings.playerCount = 4;
        gameSettings.soundOn = false;
        for (uint8_t p = 1; p <= 4; ++p) {
            gameSettings.playerNames[p] = "Player " + std::to_string(p);
        }
        gameSettings.slotCategory = {0, 1, 2, 3, 4, 5};
        words::loadCategoryNames();
        currentPlayer = 1;
        setPanelViewport(true);
    }
    void TearDown() override {
        releaseTokenBackgrounds();
        platform::CloseGraph();
    }
};

// The die's pip points in panel coordinates, in the order upper left, upper
// right, middle left, centre, middle right, lower left, lower right.
constexpr PointType pips[] = {{352, 162}, {368, 162}, {352, 170}, {360, 170},
                              {368, 170}, {352, 178}, {368, 178}};

TEST_F(BoardDrawTest, DieFacesShowTheirPips) {
    struct Case {
        uint8_t value;
        const char *shown;  // one flag per pip point
    } cases[] = {
        {0, "0000000"}, {1, "0001000"}, {2, "1000001"}, {3, "0101010"},
        {4, "1100011"}, {5, "1101011"}, {6, "1110111"},
    };
    for (const Case &c : cases) {
        drawDie(c.value);
        for (int i = 0; i < 7; ++i) {
            int expected = c.shown[i] == '1' ? platform::Brown : platform::White;
            EXPECT_EQ(panelAt(pips[i].x, pips[i].y), expected) << int(c.value) << " pip " << i;
        }
        // The square's corners are white whatever the face.
        EXPECT_EQ(panelAt(344, 154), platform::White);
        EXPECT_EQ(panelAt(376, 186), platform::White);
        EXPECT_EQ(panelAt(343, 170), platform::Black);
        EXPECT_EQ(panelAt(377, 170), platform::Black);
    }
}

TEST_F(BoardDrawTest, RollDieFlickersAtLeastOnceAndLeavesItsValueShown) {
    std::set<int> values, flickerCounts;
    for (int seed = 1; seed <= 400; ++seed) {
        platform::RandSeed = static_cast<uint32_t>(seed * 7919);
        uint64_t before = platform::ClockMs();
        uint8_t value = 0;
        rollDie(value);
        uint64_t elapsed = platform::ClockMs() - before;
        ASSERT_GE(value, 1);
        ASSERT_LE(value, 6);
        EXPECT_EQ(dieValue, value);
        ASSERT_EQ(elapsed % (2 * flickerDelay), 0u);
        int flickers = static_cast<int>(elapsed / (2 * flickerDelay));
        EXPECT_GE(flickers, 1);
        EXPECT_LE(flickers, 12);
        flickerCounts.insert(flickers);
        values.insert(value);
        // The face left on the panel is the value's: the centre pip shows for odd values.
        EXPECT_EQ(panelAt(360, 170) == platform::Brown, value % 2 == 1) << int(value);
        EXPECT_EQ(panelAt(352, 170) == platform::Brown, value == 6) << int(value);
    }
    EXPECT_EQ(values.size(), 6u);
    EXPECT_GE(flickerCounts.size(), 5u);
}

// The colours inside slice J of the pie at C, on a ring of radii 8 to 20.
std::set<int> sliceColours(PointType c, int j) {
    std::set<int> colours;
    for (int r = 8; r <= 20; ++r) {
        for (int d = -18; d <= 18; d += 6) {
            double angle = (72.0 * (j - 1) + 36.0 + d) * M_PI / 180.0;
            int x = static_cast<int>(std::lround(c.x + r * std::cos(angle)));
            int y = static_cast<int>(std::lround(c.y - r * std::sin(angle)));
            colours.insert(panelAt(x, y));
        }
    }
    return colours;
}

TEST_F(BoardDrawTest, FullPieShowsTheFiveSlotColoursAndEmptyPieTheDots) {
    players[3].pieces = {false, true, true, true, true, true};
    drawPie(3);  // green, centre (400, 40)
    drawPie(2);  // blue, centre (320, 110), nothing won
    for (int j = 1; j <= 5; ++j) {
        EXPECT_EQ(sliceColours({400, 40}, j), std::set<int>{slotColours[j]}) << "slice " << j;
        EXPECT_EQ(sliceColours({320, 110}, j), (std::set<int>{platform::Black, platform::Blue}))
            << "slice " << j;
    }
    // The rim keeps the player's colour.
    EXPECT_EQ(panelAt(400 + 25, 40), platform::Green);
    EXPECT_EQ(panelAt(320, 110 - 25), platform::Blue);
}

TEST_F(BoardDrawTest, PieShowsOnlyTheWonSlices) {
    players[1].pieces = {false, false, true, false, false, true};
    drawPie(1);
    for (int j = 1; j <= 5; ++j) {
        bool won = j == 2 || j == 5;
        std::set<int> expected =
            won ? std::set<int>{slotColours[j]} : std::set<int>{platform::Black, platform::Red};
        EXPECT_EQ(sliceColours({320, 40}, j), expected) << "slice " << j;
    }
}

bool anyColourIn(int colour, int x1, int y1, int x2, int y2) {
    for (int y = y1; y <= y2; ++y)
        for (int x = x1; x <= x2; ++x)
            if (panelAt(x, y) == colour) return true;
    return false;
}

bool allBlackIn(int x1, int y1, int x2, int y2) {
    for (int y = y1; y <= y2; ++y)
        for (int x = x1; x <= x2; ++x)
            if (panelAt(x, y) != platform::Black) return false;
    return true;
}

TEST_F(BoardDrawTest, ThreePlayersLeavePlayerFoursPlaceBlack) {
    gameSettings.playerCount = 3;
    currentPlayer = 2;
    paintPatternedScreen();
    drawBoardPanel();
    EXPECT_TRUE(allBlackIn(360, 67, 440, 140));  // player 4's name and pie
    EXPECT_TRUE(anyColourIn(platform::Red, 295, 15, 345, 65));
    EXPECT_TRUE(anyColourIn(platform::Blue, 295, 85, 345, 135));
    EXPECT_TRUE(anyColourIn(platform::Green, 375, 15, 425, 65));
    // Names: players 1 and 3 in white, the player to move in yellow.
    EXPECT_TRUE(anyColourIn(platform::White, 290, 0, 350, 12));
    EXPECT_FALSE(anyColourIn(platform::Yellow, 290, 0, 350, 12));
    EXPECT_TRUE(anyColourIn(platform::Yellow, 290, 70, 350, 82));
    EXPECT_FALSE(anyColourIn(platform::White, 290, 70, 350, 82));
    EXPECT_TRUE(anyColourIn(platform::White, 370, 0, 430, 12));
}

TEST_F(BoardDrawTest, PanelShowsBarsNamesAndTheDieOnBlack) {
    paintPatternedScreen();
    dieValue = 4;
    drawBoardPanel();
    for (uint8_t slot = 1; slot <= 5; ++slot) {
        int top = 20 + 35 * (slot - 1);
        EXPECT_EQ(panelAt(35, top), slotColours[slot]);
        EXPECT_EQ(panelAt(85, top + 25), slotColours[slot]);
        EXPECT_EQ(panelAt(34, top + 10), platform::Black);
        EXPECT_TRUE(anyColourIn(platform::Yellow, 100, top, 260, top + 25)) << int(slot);
    }
    EXPECT_EQ(panelAt(352, 162), platform::Brown);
    EXPECT_EQ(panelAt(360, 170), platform::White);
    // Everything else is black: the panel's rim and a spot between its parts.
    EXPECT_EQ(panelAt(0, 0), platform::Black);
    EXPECT_EQ(panelAt(455, 256), platform::Black);
    EXPECT_TRUE(allBlackIn(100, 195, 300, 255));
    // Outside the panel the screen is untouched.
    EXPECT_EQ(screenAt(panelLeft - 1, panelTop + 10),
              ((panelLeft - 1) * 7 + (panelTop + 10) * 3) % 16);
}

// The yellow ink inside the disc of the token centred at C, without its rim,
// relative to the centre.
struct Ink {
    int left = 100, top = 100, right = -100, bottom = -100;
};
Ink numeralInk(PointType c) {
    Ink ink;
    for (int dy = -12; dy <= 12; ++dy)
        for (int dx = -12; dx <= 12; ++dx) {
            if (dx * dx + dy * dy > 12 * 12) continue;
            if (screenAt(c.x + dx, c.y + dy) != platform::Yellow) continue;
            ink.left = std::min(ink.left, dx);
            ink.right = std::max(ink.right, dx);
            ink.top = std::min(ink.top, dy);
            ink.bottom = std::max(ink.bottom, dy);
        }
    return ink;
}

// The numeral DIGIT written as drawToken writes it, at C plus (dx, dy).
Ink referenceInk(PointType c, char digit, int dx, int dy) {
    platform::SetFillStyle(platform::SolidFill, platform::Black);
    platform::Bar(c.x - 15, c.y - 15, c.x + 15, c.y + 15);
    platform::SetColor(platform::Yellow);
    platform::SetTextStyle(platform::GothicFont, platform::HorizDir, 3);
    platform::SetTextJustify(platform::CenterText, platform::CenterText);
    const char text[2] = {digit, 0};
    platform::OutTextXY(c.x + dx, c.y + dy, text);
    return numeralInk(c);
}

TEST_F(BoardDrawTest, TokensAreYellowRimmedDiscsWithTheirNumerals) {
    setScreenViewport();
    const int colours[] = {0, platform::Red, platform::Blue, platform::Green, platform::Magenta};
    for (uint8_t player = 1; player <= 4; ++player) {
        PointType c = tokenAt(1, player);
        drawToken(player);
        EXPECT_EQ(screenAt(c.x - 15, c.y), platform::Yellow) << int(player);
        EXPECT_EQ(screenAt(c.x + 15, c.y), platform::Yellow) << int(player);
        EXPECT_EQ(screenAt(c.x - 12, c.y + 2), colours[player]) << int(player);
        EXPECT_EQ(screenAt(c.x, c.y + 12), colours[player]) << int(player);
        Ink drawn = numeralInk(c);
        EXPECT_LT(drawn.left, drawn.right) << "no numeral on token " << int(player);
    }
}

// Every numeral stands inside its disc with a clear ring of the disc's colour
// between it and the yellow rim, so the digit reads on its own.
TEST_F(BoardDrawTest, TokenNumeralsStandClearOfTheRim) {
    setScreenViewport();
    for (uint8_t player = 1; player <= 4; ++player) {
        PointType c = tokenAt(1, player);
        drawToken(player);
        Ink drawn = numeralInk(c);
        EXPECT_LT(drawn.left, drawn.right) << "no numeral on token " << int(player);
        // The rim is the ring at radius 15; the ring from 13 to 14 is clear.
        for (int dy = -15; dy <= 15; ++dy)
            for (int dx = -15; dx <= 15; ++dx) {
                int d = dx * dx + dy * dy;
                if (d < 13 * 13 || d >= 14 * 14) continue;
                EXPECT_NE(screenAt(c.x + dx, c.y + dy), platform::Yellow)
                    << "token " << int(player) << " at " << dx << "," << dy;
            }
    }
}

TEST_F(BoardDrawTest, PlayerTwosNumeralSitsOnePixelFurtherLeft) {
    setScreenViewport();
    struct Case {
        uint8_t player;
        int dx;
    } cases[] = {{1, 2}, {2, 1}, {3, 2}, {4, 2}};
    for (const Case &c : cases) {
        PointType at = tokenAt(1, c.player);
        drawToken(c.player);
        Ink drawn = numeralInk(at);
        char digit = static_cast<char>('0' + c.player);
        Ink expected = referenceInk(at, digit, c.dx, -5);
        Ink other = referenceInk(at, digit, c.dx == 1 ? 2 : 1, -5);
        EXPECT_EQ(drawn.left, expected.left) << int(c.player);
        EXPECT_EQ(drawn.right, expected.right) << int(c.player);
        EXPECT_EQ(drawn.top, expected.top) << int(c.player);
        EXPECT_NE(drawn.left, other.left) << int(c.player);
    }
}

TEST_F(BoardDrawTest, FiveStepsFromSpaceTwentyEndOnThreeRestoringEverySquare) {
    setScreenViewport();
    paintPatternedScreen();
    std::vector<uint8_t> original = screenCopy();
    players[2].position = 20;
    saveTokenBackgrounds();
    drawToken(2);
    uint64_t before = platform::ClockMs();
    moveToken(2, 5);
    EXPECT_EQ(platform::ClockMs() - before, 5 * stepDelay);  // no tunes with sound off
    EXPECT_EQ(players[2].position, 3);
    std::vector<uint8_t> after = screenCopy();
    for (uint8_t space : {20, 21, 22, 1, 2}) {
        EXPECT_EQ(tokenSquare(after, space, 2), tokenSquare(original, space, 2))
            << "space " << int(space);
    }
    PointType end = tokenAt(3, 2);
    EXPECT_EQ(screenAt(end.x - 15, end.y), platform::Yellow);
    EXPECT_EQ(screenAt(end.x - 12, end.y + 2), platform::Blue);
    // Only the square of the token's new place has changed.
    int changed = 0;
    for (std::size_t i = 0; i < after.size(); ++i) changed += after[i] != original[i];
    std::vector<uint8_t> endNow = tokenSquare(after, 3, 2), endBefore = tokenSquare(original, 3, 2);
    int changedInEnd = 0;
    for (std::size_t i = 0; i < endNow.size(); ++i) changedInEnd += endNow[i] != endBefore[i];
    EXPECT_EQ(changed, changedInEnd);
    // The viewport is the board panel again.
    platform::ViewPortType view;
    platform::GetViewSettings(view);
    EXPECT_EQ(view.x1, panelLeft);
    EXPECT_EQ(view.y2, panelBottom);
}

TEST_F(BoardDrawTest, TheStepTuneFollowsEveryStep) {
    setScreenViewport();
    gameSettings.soundOn = true;
    players[1].position = 20;
    saveTokenBackgrounds();
    drawToken(1);
    std::size_t before = platform::testing::soundEvents().size();
    moveToken(1, 5);
    EXPECT_EQ(players[1].position, 3);
    const auto &events = platform::testing::soundEvents();
    std::vector<unsigned> tones;
    for (std::size_t i = before; i < events.size(); ++i) tones.push_back(events[i].hertz);
    std::vector<unsigned> expected;
    for (int step = 0; step < 5; ++step) expected.insert(expected.end(), {587, 698, 880, 0});
    EXPECT_EQ(tones, expected);
}

TEST_F(BoardDrawTest, RollingThreeFromTwentyLandsOnSpaceOne) {
    setScreenViewport();
    players[4].position = 20;
    saveTokenBackgrounds();
    drawToken(4);
    moveToken(4, 3);
    EXPECT_EQ(players[4].position, 1);
    PointType c = tokenAt(1, 4);
    EXPECT_EQ(c.x, 70);
    EXPECT_EQ(c.y, 60);
    EXPECT_EQ(screenAt(c.x, c.y + 12), platform::Magenta);
    EXPECT_EQ(boardSpaces[1].slot, anySlot);
}

}  // namespace
}  // namespace board
