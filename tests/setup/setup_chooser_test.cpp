// The category chooser: its letters, keys, click bands and paging.
#include <gtest/gtest.h>

#include <string>

#include "game/state.h"
#include "platform/dos/console.h"
#include "platform/graphics/graph.h"
#include "setup/setup.h"
#include "setup_fixture.h"
#include "widgets/buttons.h"

namespace setup::testing {
namespace {

using game::gameSettings;

TEST(ChooserLetterAt, BandsOfTheBoxRow) {
    struct Case {
        int c, letter;
    } cases[] = {
        {14, 0},  {15, 1},  {45, 1},  {46, 2},   {95, 2},   {96, 3},  {135, 3}, {136, 4},
        {175, 4}, {176, 5}, {215, 5}, {216, 6},  {255, 6},  {256, 7}, {295, 7}, {296, 8},
        {335, 8}, {336, 9}, {375, 9}, {376, 10}, {415, 10}, {416, 0}, {421, 0}, {-5, 0},
    };
    for (const Case &c : cases) EXPECT_EQ(chooserLetterAt(c.c), c.letter) << c.c;
}

class ChooserTest : public SetupScreenTest {
protected:
    // Runs the chooser for SLOT (preset to category 6) on SCRIPT.
    bool choose(int slot, const std::string &script) {
        start(script);
        gameSettings.slotCategory[slot] = 6;
        before = gameSettings.slotCategory;
        return ranToEnd([slot] { chooseCategory(slot); });
    }
    // The slot's category, with every other slot checked unchanged.
    int chosen(int slot) const {
        for (int other = 1; other <= game::slotCount; ++other) {
            if (other == slot) continue;
            EXPECT_EQ(gameSettings.slotCategory[other], before[other]) << other;
        }
        return gameSettings.slotCategory[slot];
    }
    std::array<uint8_t, game::slotCount + 1> before{};
};

TEST_F(ChooserTest, LettersAToHChooseInEitherCase) {
    for (int k = 1; k <= 8; ++k) {
        for (char first : {'a', 'A'}) {
            std::string key(1, static_cast<char>(first + k - 1));
            ASSERT_TRUE(choose(2, "key " + key)) << key;
            EXPECT_EQ(chosen(2), k) << key;
        }
    }
}

TEST_F(ChooserTest, LettersBeyondThePageAndPagingKeysDoNotChoose) {
    ASSERT_TRUE(
        choose(3, "key i\nkey j\nkey I\nkey J\nkey p\nkey N\nkey z\nkey 1\nkey Enter\nkey c"));
    EXPECT_EQ(chosen(3), 3);
}

TEST_F(ChooserTest, PagingWithOnePageRedrawsTheSamePage) {
    start("key b");
    ASSERT_TRUE(ranToEnd([] { chooseCategory(1); }));
    Picture plain = currentScreen();
    ASSERT_TRUE(choose(1, "key p\nkey n\nclick 120 150\nclick 500 150\nkey b"));
    EXPECT_EQ(chosen(1), 2);
    EXPECT_TRUE(sameArea(plain, currentScreen(), boardLeft, boardTop, boardRight, boardBottom));
    // With one page neither Prev nor Next is drawn.
    EXPECT_FALSE(
        colourIn(platform::LightGray, boardLeft + 10, boardTop + 5, boardLeft + 50, boardTop + 23));
    EXPECT_FALSE(colourIn(platform::LightGray, boardLeft + 380, boardTop + 5, boardLeft + 420,
                          boardTop + 23));
}

TEST_F(ChooserTest, ClickAcceptanceAndBands) {
    struct Case {
        const char *script;
        int category;  // 6: unchanged
    } cases[] = {
        {"click 110 365\nkey d", 4},  // over box A's left edge, but x must exceed 114
        {"click 120 365", 1},         // box A
        {"click 200 350\nclick 200 380\nkey e", 5},  // y 350 and 380 refused
        {"click 200 351", 3},                        // c = 107, band C
        {"click 200 379", 3},
        {"click 139 365", 2},  // c = 46: band B begins
        {"click 388 365", 7},  // c = 295, band G
        {"click 389 365", 8},  // c = 296, band H
        {"click 430 365", 6},  // c = 337, band I: no box, ends without a change
        {"click 434 365", 6},
        {"click 435 365\nkey a", 1},  // x must be below boxesRight + 100
        {"click 300 300\nkey g", 7},  // a click above the box row
    };
    for (const Case &c : cases) {
        ASSERT_TRUE(choose(4, c.script)) << c.script;
        EXPECT_EQ(chosen(4), c.category) << c.script;
    }
}

TEST_F(ChooserTest, PageShowsTitleListAndBoxes) {
    ASSERT_TRUE(choose(4, "key c"));
    EXPECT_EQ(pixelAt(boardLeft + 1, boardTop + 100), platform::White);  // the frame
    EXPECT_EQ(pixelAt(boardLeft + 454, boardTop + 100), platform::White);
    EXPECT_EQ(pixelAt(boardLeft + 100, boardTop + 100), platform::Black);  // cleared inside
    EXPECT_TRUE(
        colourIn(platform::Yellow, boardLeft + 60, boardTop + 10, boardLeft + 450, boardTop + 28));
    EXPECT_TRUE(colourIn(platform::LightGreen, boardLeft + 75, boardTop + 30, boardLeft + 450,
                         boardTop + 45));
    // Eight boxes at x = 15, 55, ... 295; none where a ninth would stand.
    for (int k = 1; k <= 8; ++k) {
        EXPECT_EQ(pixelAt(boardLeft + 15 + 40 * (k - 1) + 3, boardTop + 213 + 20),
                  platform::LightGray)
            << k;
    }
    EXPECT_FALSE(colourIn(platform::LightGray, boardLeft + 335, boardTop + 213, boardLeft + 365,
                          boardTop + 238));
    // Names in two columns: five on the left, three on the right.
    for (int row = 0; row < 5; ++row) {
        int y = boardTop + 50 + 30 * row;
        EXPECT_TRUE(colourIn(platform::White, boardLeft + 45, y, boardLeft + 200, y + 20)) << row;
        bool right = row < 3;
        EXPECT_EQ(colourIn(platform::White, boardLeft + 255, y, boardLeft + 450, y + 20), right)
            << row;
    }
}

TEST_F(ChooserTest, TitleNamesTheSlot) {
    const char *numbers[] = {"", "One", "Two", "Three", "Four", "Five"};
    for (int slot = 1; slot <= 5; ++slot) {
        ASSERT_TRUE(choose(slot, "key a"));
        Picture chooser = currentScreen();
        // The same title written on its own, where the chooser writes it.
        platform::SetFillStyle(platform::SolidFill, platform::Black);
        platform::Bar(2, 2, 453, 29);
        platform::SetColor(platform::Yellow);
        platform::SetTextStyle(platform::SmallFont, platform::HorizDir, 4);
        platform::SetUserCharSize(3, 2, 2, 1);
        platform::SetTextJustify(platform::LeftText, platform::TopText);
        platform::OutTextXY(60, 10, std::string("Please Choose Category Number ") + numbers[slot]);
        EXPECT_TRUE(sameArea(chooser, currentScreen(), boardLeft + 2, boardTop + 2, boardRight - 2,
                             boardTop + 29))
            << slot;
    }
}

TEST_F(ChooserTest, ChoiceShowsTheBoxPressedBeforeReturning) {
    // The key comes at once; the time to the return is the press.
    for (const char *script : {"key c", "key j\nkey c"}) {
        start(script);
        uint64_t begin = platform::ClockMs();
        ASSERT_TRUE(ranToEnd([] { chooseCategory(1); }));
        EXPECT_GE(platform::ClockMs() - begin, widgets::pressDelay) << script;
        EXPECT_EQ(gameSettings.slotCategory[1], 3);
        EXPECT_EQ(pixelAt(boardLeft + 95 + 1, boardTop + 213 + 1), platform::White)
            << "box C is raised again";
    }
    // Without a choice there is no press.
    start("click 430 365");
    uint64_t begin = platform::ClockMs();
    ASSERT_TRUE(ranToEnd([] { chooseCategory(1); }));
    EXPECT_LT(platform::ClockMs() - begin, widgets::pressDelay);
}

TEST_F(ChooserTest, SlotOutsideOneToFiveIsRefused) {
    start("");
    auto settings = gameSettings.slotCategory;
    EXPECT_TRUE(ranToEnd([] { chooseCategory(0); }));
    EXPECT_TRUE(ranToEnd([] { chooseCategory(6); }));
    EXPECT_EQ(gameSettings.slotCategory, settings);
}

}  // namespace
}  // namespace setup::testing
