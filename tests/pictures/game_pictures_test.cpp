// The four pictures of the game directory, opened by name from there as the
// game opens them: netpbm reads them as we show them, and the board's token
// squares sit on spaces of their slot colours.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstring>
#include <set>

#include "pcx_helpers.h"
#include "pictures/pictures.h"
#include "platform/boot/testing.h"
#include "platform/graphics/graph.h"
#include "platform/graphics/screen.h"

namespace pictures {
namespace {

using platform::screen::pixels;

// Shows picture files on a 640x480 VGA screen and reads the screen's pixels back to judge them.
// The fixture starts a scripted platform, opens graphics and enters the game directory before a
// test, then closes graphics and goes back afterwards, so tests name the files without a path. One
// parameterized test compares the shown pixels with what pcxtoppm decodes from the same file. The
// board test walks a table of spaces and compares the colours around the token centres with the
// colour each space should have, and the last test probes fixed areas of one picture.
class GamePictures : public ::testing::Test {
protected:
    void SetUp() override {
        platform::testing::startScript("");
        platform::RegisterBGIdriver(platform::EgaVgaDriverProc());
        int driver = platform::VGA, mode = platform::VGAHi;
        platform::InitGraph(driver, mode, "");
        ASSERT_TRUE(detectAdapter());
        // The working directory belongs to the whole process, so the old one is saved before the
        // change; without the return in TearDown the next test would start in the game directory.
        ASSERT_NE(getcwd(startDir, sizeof startDir), nullptr);
        ASSERT_EQ(chdir(VERBORA_GAME_DIR), 0);
    }
    void TearDown() override {
        platform::CloseGraph();
        EXPECT_EQ(chdir(startDir), 0);
    }
    char startDir[4096] = {};
    // Pixels lie row by row, one byte each: at(3, 2) reads index 2 * 640 + 3 = 1283. Nothing
    // checks the range, so callers keep x below 640 and y below 480.
    static uint8_t at(int x, int y) { return pixels()[y * 640 + x]; }
};

class EachPicture : public GamePictures, public ::testing::WithParamInterface<const char *> {};

TEST_P(EachPicture, NetpbmReadsWhatWeShowInTheDefaultColours) {
    if (!testhelp::haveProgram("pcxtoppm")) GTEST_SKIP() << "pcxtoppm not installed";
    std::string pcx = GetParam();
    std::vector<uint8_t> bytes = testhelp::readBytes(pcx);
    ASSERT_FALSE(bytes.empty()) << pcx;
    EXPECT_LE(bytes.size(), 65535u);
    std::string ppm = testhelp::tempPath(std::string(GetParam()) + ".ppm");
    ASSERT_EQ(testhelp::run("pcxtoppm " + pcx + " > " + ppm), 0);
    testhelp::Ppm image;
    ASSERT_TRUE(testhelp::readPpm(ppm, image));
    std::remove(ppm.c_str());
    ASSERT_EQ(image.width, 640);
    ASSERT_EQ(image.height, 480);
    ASSERT_TRUE(showPicture(pcx));
    const auto &colours = platform::screen::defaultColours();
    std::set<int> used;
    for (int y = 0; y < 480; ++y) {
        // Columns 632 to 639 are not compared, but the row stride stays 640. The PPM has three
        // bytes per pixel, so (1, 1) starts at byte 3 * 641 = 1923.
        for (int x = 0; x < 632; ++x) {
            const uint8_t *rgb = &image.rgb[3 * (y * 640 + x)];
            const auto &shown = colours[at(x, y)];
            ASSERT_TRUE(rgb[0] == shown.r && rgb[1] == shown.g && rgb[2] == shown.b)
                << x << "," << y;
            used.insert(at(x, y));
        }
    }
    // A picture that both readers decode to one flat colour would pass the comparison above, so
    // the number of colours is checked as well.
    EXPECT_GE(used.size(), 4u) << "a picture of a few flat colours, not a blank";
}

INSTANTIATE_TEST_SUITE_P(Files, EachPicture,
                         ::testing::Values("neon2.pic", "voc0.pic", "voc1.pic", "cross.pcx"),
                         [](const auto &info) {
                             // GoogleTest allows only letters, digits and underscores here, so
                             // "neon2.pic" becomes "neon2". Two files that differ only in their
                             // extension would get the same name.
                             std::string name = info.param;
                             return name.substr(0, name.find('.'));
                         });

struct Point {
    int x, y;
};

// Token centres of the board spaces, player 1 to 4.
std::array<Point, 4> tokenCentres(int space) {
    // Spaces 1 to 7 run left to right along the top: space 3 has x = 30 + 90 * 2 = 210.
    if (space <= 7) {
        int x = 30 + 90 * (space - 1);
        return {{{x, 20}, {x, 60}, {x + 40, 20}, {x + 40, 60}}};
    }
    if (space <= 11) {
        int y = 100 + 80 * (space - 8);
        return {{{570, y}, {570, y + 40}, {610, y}, {610, y + 40}}};
    }
    // Spaces 12 to 18 run right to left along the bottom, so x falls from 570 to 30.
    if (space <= 18) {
        int x = 30 + 90 * (18 - space);
        return {{{x, 420}, {x, 455}, {x + 40, 420}, {x + 40, 455}}};
    }
    // Spaces 19 to 22 climb the left edge, y going from 340 to 100. Larger numbers are not
    // refused, so callers stay within 1 to 22.
    int y = 100 + 80 * (22 - space);
    return {{{30, y}, {30, y + 40}, {60, y}, {60, y + 40}}};
}

// Indexed by space number; entry 0 only fills the place before space 1. Values 1 to 5 are indexes
// into SlotColour, 6 marks the space that shows all five colours and 0 the one that shows none of
// them.
constexpr int SlotOf[23] = {0, 6, 3, 2, 1, 5, 4, 2, 3, 1, 5, 4, 0, 2, 1, 5, 3, 4, 1, 5, 3, 2, 4};
constexpr int SlotColour[6] = {-1,
                               platform::LightRed,
                               platform::LightBlue,
                               platform::Yellow,
                               platform::LightGreen,
                               platform::LightMagenta};

std::set<int> coloursInSquare(Point c) {
    std::set<int> seen;
    // Both ends count, so a square is 31 by 31 pixels. The outermost centres, 20 and 610 across or
    // 455 down, keep it on the screen.
    for (int y = c.y - 15; y <= c.y + 15; ++y)
        for (int x = c.x - 15; x <= c.x + 15; ++x) seen.insert(pixels()[y * 640 + x]);
    return seen;
}

TEST_F(GamePictures, EveryTokenSquareLiesOnItsSpaceColour) {
    ASSERT_TRUE(showPicture("voc1.pic"));
    // These are the numbers of the five colours in SlotColour, in the same order; a change to one
    // needs the same change here.
    const std::set<int> allSlots = {12, 9, 14, 10, 13};
    for (int space = 1; space <= 22; ++space) {
        // Gathers the colours of all four squares, because space 1 has to show the five colours
        // across them together, not in each one.
        std::set<int> seenOnSpace;
        for (Point c : tokenCentres(space)) {
            std::set<int> seen = coloursInSquare(c);
            seenOnSpace.insert(seen.begin(), seen.end());
            int slot = SlotOf[space];
            if (slot >= 1 && slot <= 5) {
                // Comparing whole sets means that a single pixel of another colour, such as a
                // border line inside the square, fails the test.
                EXPECT_EQ(seen, std::set<int>{SlotColour[slot]}) << "space " << space;
            } else if (slot == 0) {
                EXPECT_EQ(seen.size(), 1u) << "space 12 is plain";
                EXPECT_EQ(allSlots.count(*seen.begin()), 0u) << "space 12 has no slot colour";
            }
        }
        if (SlotOf[space] == 6) {
            EXPECT_EQ(seenOnSpace, allSlots) << "space 1 shows all five";
        }
    }
}

TEST_F(GamePictures, QuestionsScreenIsLightBehindTheQuestionText) {
    ASSERT_TRUE(showPicture("cross.pcx"));
    for (int y = 190; y <= 300; ++y)
        for (int x = 120; x <= 530; ++x) ASSERT_EQ(at(x, y), platform::White) << x << "," << y;
    // The white prompt under the answer field needs a dark ground.
    EXPECT_EQ(at(320, 440), platform::Blue);
}

}  // namespace
}  // namespace pictures
