// The instruction pager: page order, wrapping, the hit rectangles, the keys
// and the pointer resting on a button.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/boot/testing.h"
#include "platform/dos/console.h"
#include "platform/graphics/graph.h"
#include "platform/graphics/graph_internal.h"
#include "platform/graphics/screen.h"
#include "pointer/pointer.h"
#include "widgets/buttons.h"
#include "widgets/help.h"

namespace widgets {
namespace {

// Screen coordinates with both ends inside, so the panel is 456 by 257 pixels.
constexpr int panelLeft = 93, panelTop = 140, panelRight = 548, panelBottom = 396;

// One byte per pixel, row after row. A copy is needed because a later run draws over the same
// buffer.
std::vector<uint8_t> screenCopy() {
    const uint8_t *p = platform::screen::pixels();
    return {p, p + platform::screen::Width * platform::screen::Height};
}

bool sameArea(const std::vector<uint8_t> &a, const std::vector<uint8_t> &b, int x1, int y1, int x2,
              int y2) {
    for (int y = y1; y <= y2; ++y) {
        for (int x = x1; x <= x2; ++x) {
            if (a[y * platform::screen::Width + x] != b[y * platform::screen::Width + x]) {
                return false;
            }
        }
    }
    return true;
}

enum class Pager { board, solitaire };

// A test may call run several times; each call sets up the graphics anew. The panel's pixels
// afterwards tell which page the pager ended on, and elapsedMs betrays a button press that changed
// no page.
class HelpPagerTest : public ::testing::Test {
protected:
    // Runs a pager on SCRIPT; a pause follows every input, because the pager
    // reads the pointer position after each event. False when the pager was
    // still waiting when the script ran out.
    bool run(Pager pager, const std::string &script) {
        // Has to come before the pager runs: running out of script then throws HaltCalled, which
        // is caught below, instead of ending the test program.
        platform::testing::setHaltThrows(true);
        platform::testing::startScript(paced(script) + "wait 1\nwait 1\nwait 1\n");
        platform::detail::resetFontRegistrations();
        // The BGI needs a linked-in driver registered before InitGraph.
        platform::RegisterBGIdriver(platform::EgaVgaDriverProc());
        platform::RegisterBGIfont(platform::SmallFontProc());
        int driver = platform::VGA, mode = platform::VGAHi;
        platform::InitGraph(driver, mode, "");
        EXPECT_EQ(platform::GraphResult(), platform::grOk);
        pointer::pointerDevice.initialise();
        pointer::pointerDevice.hideCursor();
        platform::SetViewPort(panelLeft, panelTop, panelRight, panelBottom, true);
        // The clock is read after the set-up, so elapsedMs covers the pager alone.
        startMs = platform::ClockMs();
        try {
            pager == Pager::board ? showBoardHelp() : showSolitaireHelp();
        } catch (const platform::testing::HaltCalled &) {
            // elapsedMs keeps its old value here, so it is meaningful only after a true result.
            return false;
        }
        elapsedMs = platform::ClockMs() - startMs;
        return true;
    }
    void TearDown() override {
        platform::CloseGraph();
        platform::testing::setHaltThrows(false);
    }
    // Puts a wait after each line, so the two lines "key p" and "key d" become four: key p, wait
    // 1, key d, wait 1. A last line without a line break counts too, and an empty script stays
    // empty.
    static std::string paced(const std::string &script) {
        std::string out;
        std::size_t begin = 0;
        while (begin < script.size()) {
            std::size_t end = script.find('\n', begin);
            if (end == std::string::npos) end = script.size();
            out += script.substr(begin, end - begin) + "\nwait 1\n";
            begin = end + 1;
        }
        return out;
    }
    // The panel a pager leaves after SCRIPT.
    std::vector<uint8_t> panelAfter(Pager pager, const std::string &script) {
        EXPECT_TRUE(run(pager, script)) << script;
        return screenCopy();
    }
    // The page indicator's button as drawSmallButton draws it with TEXT.
    static bool indicatorShows(const std::string &text) {
        // Draws the expected button over the screen and asks whether a pixel changed. This needs
        // the viewport that run has set, as (380, 228) is (473, 368) on the screen. The drawn
        // button stays behind, so a panel to be compared later must be copied first.
        std::vector<uint8_t> shown = screenCopy();
        drawSmallButton(380, 228, text);
        return sameArea(shown, screenCopy(), panelLeft + 370, panelTop + 228, panelRight,
                        panelBottom);
    }
    static bool samePanel(const std::vector<uint8_t> &a, const std::vector<uint8_t> &b) {
        return sameArea(a, b, panelLeft, panelTop, panelRight, panelBottom);
    }
    uint64_t startMs = 0, elapsedMs = 0;
};

TEST_F(HelpPagerTest, OpensOnPageOneAndPrevWrapsToTheContactPage) {
    ASSERT_TRUE(run(Pager::board, "key d"));
    EXPECT_TRUE(indicatorShows("1 of 4"));
    // GetPixel counts from the viewport's corner, so this is (98, 240) on the screen.
    EXPECT_EQ(platform::GetPixel(5, 100), platform::White);  // the page
    EXPECT_EQ(platform::GetPixel(0, 100), platform::Black);  // its one-pixel frame
    auto viaPrev = panelAfter(Pager::board, "key p\nkey d");
    EXPECT_TRUE(indicatorShows("4 of 4"));
    EXPECT_TRUE(samePanel(viaPrev, panelAfter(Pager::board, "key 4\nkey d")));
    EXPECT_TRUE(samePanel(viaPrev, panelAfter(Pager::board, "click 120 150\nkey D")));
}

TEST_F(HelpPagerTest, NextWrapsFromTheLastPageToTheFirst) {
    auto first = panelAfter(Pager::solitaire, "key d");
    EXPECT_TRUE(indicatorShows("1 of 3"));
    // With three pages the steps go from 1 to 2, to 3 and back to 1.
    EXPECT_TRUE(samePanel(first, panelAfter(Pager::solitaire, "key n\nkey N\nkey n\nkey d")));
    auto second = panelAfter(Pager::solitaire, "key n\nkey d");
    EXPECT_TRUE(indicatorShows("2 of 3"));
    EXPECT_FALSE(samePanel(first, second));
    EXPECT_TRUE(samePanel(second, panelAfter(Pager::solitaire, "click 500 145\nclick 300 160")));
}

TEST_F(HelpPagerTest, EveryPageDiffers) {
    std::vector<std::vector<uint8_t>> pages;
    for (char page : {'1', '2', '3', '4'}) {
        pages.push_back(panelAfter(Pager::board, std::string("key ") + page + "\nkey d"));
    }
    for (std::size_t a = 0; a < pages.size(); ++a) {
        for (std::size_t b = a + 1; b < pages.size(); ++b) {
            // Rows 165-367 leave out the buttons above and the indicator, which starts at row 368
            // and would differ even if two pages held the same text.
            EXPECT_FALSE(
                sameArea(pages[a], pages[b], panelLeft, panelTop + 25, panelRight, panelTop + 227))
                << a + 1 << " and " << b + 1;
        }
    }
}

TEST_F(HelpPagerTest, KeyThreeShowsTheContactPageInTheQuestionsPager) {
    auto solitaire = panelAfter(Pager::solitaire, "key 3\nkey d");
    EXPECT_TRUE(indicatorShows("3 of 3"));
    auto board = panelAfter(Pager::board, "key 4\nkey d");
    // The same page text; only the indicator differs.
    EXPECT_TRUE(sameArea(solitaire, board, panelLeft, panelTop + 24, panelRight, panelTop + 227));
}

TEST_F(HelpPagerTest, KeyFourInTheQuestionsPagerOnlyPressesTheIndicator) {
    ASSERT_TRUE(run(Pager::solitaire, "key d"));
    auto first = screenCopy();
    // Saved now, because the next run overwrites elapsedMs. The page does not change, so the extra
    // time is the trace the press leaves.
    uint64_t doneOnly = elapsedMs;
    auto afterFour = panelAfter(Pager::solitaire, "move 10 300\nkey 4\nkey d");
    EXPECT_TRUE(samePanel(first, afterFour));
    EXPECT_GE(elapsedMs, doneOnly + pressDelay) << "the indicator was pressed";
}

TEST_F(HelpPagerTest, AnyKeyWithThePointerOnNextTurnsThePage) {
    auto second = panelAfter(Pager::board, "key 2\nkey d");
    // Enter and x are no pager keys, so the pointer's column decides and page 1 turns to 2. (480,
    // 145) is the top left corner of Next's rectangle. The pointer then moves away before d.
    EXPECT_TRUE(
        samePanel(second, panelAfter(Pager::board, "move 500 150\nkey Enter\nmove 10 300\nkey d")));
    EXPECT_TRUE(
        samePanel(second, panelAfter(Pager::board, "move 480 145\nkey x\nmove 10 300\nkey d")));
}

TEST_F(HelpPagerTest, APagerKeyWinsOverThePointersColumn) {
    auto second = panelAfter(Pager::board, "key 2\nkey d");
    // Resting in Prev's column (below its button), n still turns forward.
    EXPECT_TRUE(samePanel(second, panelAfter(Pager::board, "move 120 300\nkey n\nkey d")));
    // Resting in Next's column, d ends on the page shown.
    auto first = panelAfter(Pager::board, "key d");
    EXPECT_TRUE(samePanel(first, panelAfter(Pager::board, "move 500 300\nkey d")));
    EXPECT_TRUE(samePanel(first, panelAfter(Pager::board, "move 500 150\nkey d")));
}

TEST_F(HelpPagerTest, DoneHitRectangleStartsRightOfTheButtonsLeftEnd) {
    auto second = panelAfter(Pager::board, "key 2\nkey d");
    // Tries 293, 296 and 299. A click taken as Done would end the pager on page 1, and the panel
    // would not match page 2.
    for (int x = 293; x <= 299; x += 3) {
        std::string click = "click " + std::to_string(x) + " 150";
        EXPECT_TRUE(samePanel(second, panelAfter(Pager::board, click + "\nkey n\nkey d"))) << x;
    }
    auto first = panelAfter(Pager::board, "key d");
    EXPECT_TRUE(samePanel(first, panelAfter(Pager::board, "click 300 150")));
    EXPECT_TRUE(samePanel(first, panelAfter(Pager::board, "click 340 160")));
}

TEST_F(HelpPagerTest, ClicksAndKeysOutsideThePagerAreIgnored) {
    auto first = panelAfter(Pager::board, "key d");
    uint64_t doneOnly = elapsedMs;
    // Each click misses by one pixel: rows 161 and 144 for Next, column 146 for Prev, column 479
    // for Next. The pointer stays at (479, 150), outside the buttons, so Enter finds none to
    // press.
    EXPECT_TRUE(samePanel(first, panelAfter(Pager::board,
                                            "click 500 161\nclick 500 144\nclick 146 150\n"
                                            "click 479 150\nkey x\nkey 5\nkey Enter\nkey d")));
    EXPECT_LT(elapsedMs, doneOnly + pressDelay) << "nothing but Done was pressed";
}

// A digit counts only if the pager has that page. With 3 pages, '4' is treated like an unknown
// key: at x 480 Next's column takes page 2 to 3, and at x 10, in no column, page 2 stays. '3' at x
// 500 wins over the column and gives 3, where Next would give 2. Code 13 at x 520 wraps page 4 to
// 1.
TEST_F(HelpPagerTest, PagerTurnDecidesByKeyThenColumn) {
    struct Case {
        // next is the page to show, with 0 for leaving the pager; event -1 is no key, so the
        // column alone decides.
        int16_t event, x, current, count, next;
    } cases[] = {
        {'n', 10, 1, 4, 2},  {'N', 10, 4, 4, 1},  {'p', 10, 1, 4, 4},  {'P', 10, 3, 3, 2},
        {'d', 500, 2, 4, 0}, {'D', 120, 2, 4, 0}, {-1, 500, 2, 4, 3},  {-1, 145, 2, 4, 1},
        {-1, 300, 2, 4, 0},  {-1, 299, 2, 4, 2},  {'3', 500, 1, 3, 3}, {'4', 10, 2, 3, 2},
        {'4', 480, 2, 3, 3}, {'1', 520, 3, 4, 1}, {13, 520, 4, 4, 1},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(pagerTurn(c.event, c.x, c.current, c.count), c.next)
            << c.event << " at x " << c.x;
    }
}

}  // namespace
}  // namespace widgets
