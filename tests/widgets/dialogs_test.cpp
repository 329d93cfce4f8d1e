// The modal dialogs through the script backend: exit tests, decisions, the
// viewport corner rules, the saved screen and the heap-overflow end.
#include "widgets/dialogs.h"

#include <functional>
#include <string>

#include "dialogs_fixture.h"
#include "platform/dos/console.h"
#include "widgets/textentry.h"
#include "words/ask.h"

namespace {

using namespace dialogs_test;
using platform::Blue, platform::Green, platform::LightBlue, platform::Red, platform::White;

class DialogsTest : public ScreenTest {};

// One run of askYesNo: the input to feed it and the answer it must give, 1 for Yes and 0 for No.
struct YesNoCase {
    const char *what;
    std::string script;
    uint8_t answer;
};

// The box at (140, 180) of the whole screen: Yes column 190-250, No column
// 395-445, button rows 230-270.
TEST_F(DialogsTest, AskYesNoDecidesByTheColumnBeforeTheKey) {
    // Where the first input must be ignored, a later key closes the box, so the run still ends.
    // Two cases prove the order: with the pointer at x 200, inside the Yes column, the key n
    // answers 1, and at x 420 Enter, which names no answer, gives 0. The row plays no part for a
    // key, as y 100 lies above the box. At x 446, one past the No column, the click is dropped and
    // y decides.
    const YesNoCase cases[] = {
        {"click on Yes", "click 200 250", 1},
        {"click on No", "click 400 250", 0},
        {"n above the Yes column", "move 200 100\nkey n", 1},
        {"Enter over No", "move 420 260\nkey Enter", 0},
        {"Y anywhere", "move 10 10\nkey Y", 1},
        {"n anywhere", "move 10 10\nkey n", 0},
        {"a click off the buttons is ignored", "click 10 10\nkey y", 1},
        {"other keys are ignored", "move 10 10\nkey x\nkey Y", 1},
        {"No column is 50 wide", "click 446 250\nkey y", 1},
        {"No column right edge", "click 445 270", 0},
        {"Yes column below the rows", "click 200 271\nkey Y", 1},
    };
    for (const YesNoCase &c : cases) {
        start(c.script);
        // 7 is neither answer, so a dialog that leaves the variable alone fails the case.
        uint8_t answer = 7;
        widgets::askYesNo(140, 180, answer, "Do you want to Quit?");
        EXPECT_EQ(answer, c.answer) << c.what;
    }
}

TEST_F(DialogsTest, AskYesNoInTheBoardViewportReactsWhereItsButtonsAreDrawn) {
    // Box at (35, 135) of the viewport (93, 140): on the screen at (128, 275);
    // "Yes" drawn at 178-238, "No" at 383-443, rows 340-365. The first click
    // is where the buttons would be without the corner, and must not count.
    std::string snap = snapFile("yesno_viewport");
    // The snapshot is taken first, while the box is open. Without the corner Yes would span x
    // 85-145, so a counted click at (140, 210) would answer 1; the expected 0 has to come from the
    // second click, on the drawn No.
    start("snap " + snap + "\nclick 140 210\nclick 393 350");
    paintStripes();
    std::vector<uint8_t> before = screenCopy();
    platform::SetViewPort(93, 140, 548, 396, false);
    uint8_t answer = 7;
    widgets::askYesNo(35, 135, answer, "Do you want to Quit?");
    EXPECT_EQ(answer, 0);
    Snapshot shown = readSnapshot(snap);
    EXPECT_EQ(shown.at(128 + 5, 275 + 10), LightBlue);
    EXPECT_EQ(shown.at(128 + 20, 275 + 40), White);
    EXPECT_EQ(shown.at(178 + 10, 340 + 12), platform::LightGray);
    EXPECT_TRUE(screenCopy() == before) << "the screen under the box is put back";

    start("click 200 350");
    platform::SetViewPort(93, 140, 548, 396, false);
    widgets::askYesNo(35, 135, answer, "Do you want to Quit?");
    EXPECT_EQ(answer, 1);
}

TEST_F(DialogsTest, DialogsLeaveTheLineStyleThinAndShowThickFrames) {
    std::string snap = snapFile("thick");
    start("snap " + snap + "\nkey y");
    uint8_t answer = 0;
    widgets::askYesNo(140, 180, answer, "Sure?");
    Snapshot shown = readSnapshot(snap);
    // The three-pixel frame: one pixel outside the box edge and one inside.
    for (int x : {139, 140, 141}) EXPECT_EQ(shown.at(x, 250), LightBlue) << x;
    EXPECT_EQ(shown.at(142, 250), White);
    // Wiping the screen first makes row 11 meaningful: a line three pixels thick at y 10 would
    // also colour rows 9 and 11.
    platform::ClearDevice();
    platform::Line(10, 10, 100, 10);
    EXPECT_NE(platform::GetPixel(50, 10), 0);
    EXPECT_EQ(platform::GetPixel(50, 11), 0) << "line style back to one pixel";
}

TEST_F(DialogsTest, ContinueBoxIgnoresClicksOffOkAndClosesOnTheKey) {
    std::string snap = snapFile("continue");
    // The second click is on OK's rows but five pixels left of its edge at 290. The snapshot comes
    // after both clicks and before the key, so it shows the box only if neither click closed it.
    start("click 100 100\nclick 285 440\nsnap " + snap + "\nkey O");
    paintStripes();
    std::vector<uint8_t> before = screenCopy();
    widgets::showContinueBox(140, 365);
    Snapshot shown = readSnapshot(snap);
    EXPECT_EQ(shown.at(145, 375), LightBlue) << "still open after two clicks off the button";
    EXPECT_TRUE(screenCopy() == before);

    start("click 300 440");  // the OK button: 290-350, rows 415-455
    widgets::showContinueBox(140, 365);
    SUCCEED() << "a click on OK closes the box (the script would run out otherwise)";
}

// The verdict box: rows of black ink in its text band.
Ink verdictText(const Snapshot &shown, int x, int y) {
    return inkIn(shown, platform::Black, x + 10, y + 22, x + 350, y + 90);
}

TEST_F(DialogsTest, MessageBoxWritesOneOrTwoLines) {
    // Solitaire layout: box at (140, 330), OK at 290-350, rows 425-450.
    std::string one = snapFile("verdict_one"), two = snapFile("verdict_two");
    start("snap " + one + "\nclick 300 430");
    widgets::messageBox(true, "Correct", "", words::solitaireLayout);
    start("snap " + two + "\nkey o");
    widgets::messageBox(false, "Incorrect the answer is", "cat", words::solitaireLayout);

    Snapshot oneLine = readSnapshot(one), twoLines = readSnapshot(two);
    EXPECT_EQ(oneLine.at(145, 335), Green);
    EXPECT_EQ(twoLines.at(145, 335), Red);
    Ink a = verdictText(oneLine, 140, 330), b = verdictText(twoLines, 140, 330);
    ASSERT_FALSE(a.empty());
    ASSERT_FALSE(b.empty());
    // A single line sits lower than the first of two: its ink stays within rows 375-389, while two
    // lines start above 375 and reach row 390 or beyond.
    EXPECT_GE(a.top, 330 + 45);
    EXPECT_LT(b.top, 330 + 45);
    EXPECT_GE(b.bottom, 330 + 60);
    EXPECT_LT(a.bottom, 330 + 60);
}

TEST_F(DialogsTest, BoardVerdictOkZoneSitsSevenPixelsRightOfTheButton) {
    // Board layout in the board viewport: box on the screen at (143, 330),
    // OK drawn at 293-353 x 425-450, accepted at 300-360 x 425-450.
    std::string snap = snapFile("verdict_zone");
    // (296, 430) is on the drawn button but left of the zone's 300; (358, 420) has a good column
    // but lies five rows too high. The last click, at (358, 450), is right of the drawn edge at
    // 353 yet inside the zone, on its bottom row, so it closes the box.
    start("click 296 430\nclick 358 420\nsnap " + snap + "\nclick 358 450");
    paintStripes();
    std::vector<uint8_t> before = screenCopy();
    platform::SetViewPort(93, 140, 548, 396, false);
    widgets::messageBox(false, "Incorrect the answer is", "2", words::boardLayout);
    Snapshot shown = readSnapshot(snap);
    EXPECT_EQ(shown.at(148, 335), Red) << "still open after clicks outside the zone";
    EXPECT_EQ(shown.at(293 + 10, 425 + 12), platform::LightGray) << "OK drawn there";
    EXPECT_TRUE(screenCopy() == before);
}

TEST_F(DialogsTest, MessageBoxPlaysTheVerdictTuneOnlyWithSoundOn) {
    struct Case {
        bool soundOn, correct;
        unsigned firstHz;  // 0: nothing played
    } cases[] = {{true, true, 1046}, {true, false, 130}, {false, true, 0}, {false, false, 0}};
    // The silent cases come after two that play, so an event left over from an earlier run would
    // fail them.
    for (const Case &c : cases) {
        start("key o");
        game::gameSettings.soundOn = c.soundOn;
        widgets::messageBox(c.correct, "x", "", words::solitaireLayout);
        const auto &events = platform::testing::soundEvents();
        if (c.firstHz == 0) {
            EXPECT_TRUE(events.empty()) << c.correct;
        } else {
            ASSERT_FALSE(events.empty());
            EXPECT_EQ(events.front().hertz, c.firstHz);
            EXPECT_EQ(events.back().hertz, 0u);
        }
    }
}

// Neighbouring zones meet without a gap: 231 gives 1 and 232 gives 2. After a click that must be
// ignored, the key names another number than the nearest zone, so an accepted click would show: x
// 155 taken as 1 would beat the key 3. Unlike in askYesNo, the pointer does not decide for a key:
// at x 200, in zone 1, y and Enter do nothing and 4 answers 4.
TEST_F(DialogsTest, ChooseNumberZonesTileTheBandWithoutTheViewportCorner) {
    // Box at (135, 215): band x 159-475, rows 280-305.
    struct Case {
        std::string script;
        int number;
    } cases[] = {
        {"click 231 290", 1},         // x + 96
        {"click 232 290", 2},         // x + 97
        {"click 155 290\nkey 3", 3},  // x + 20 is ignored
        {"click 475 305", 4},         // x + 340
        {"click 476 290\nkey 1", 1},  // right of the band
        {"click 200 279\nkey 2", 2},  // above the band
        {"move 200 290\nkey y\nkey Enter\nkey 4", 4},
        {"key Left\nkey 2", 2},
        {"click 316 290", 3},  // x + 181
        {"click 400 290", 4},  // x + 265
    };
    for (const Case &c : cases) {
        start(c.script);
        EXPECT_EQ(widgets::chooseNumber(135, 215, "How many players?"), c.number) << c.script;
    }
    // Inside a viewport the zones stay where they are without the corner.
    start("click 231 290");
    // Adding the corner would move the band to x 252-568 and rows 420-445, out of reach of the
    // click at (231, 290).
    platform::SetViewPort(93, 140, 548, 396, false);
    EXPECT_EQ(widgets::chooseNumber(135, 215, "How many players?"), 1);
}

TEST_F(DialogsTest, ChooseNumberLeavesTheOneMomentBox) {
    start("key 2");
    paintStripes();
    std::vector<uint8_t> before = screenCopy();
    EXPECT_EQ(widgets::chooseNumber(135, 215, "How many players?"), 2);
    EXPECT_EQ(platform::GetPixel(140, 225), Blue) << "title bar in Blue";
    EXPECT_EQ(platform::GetPixel(135 + 20, 215 + 80), White);
    Ink text;
    for (int y = 215 + 22; y <= 215 + 95; ++y)
        for (int x = 140; x <= 490; ++x)
            if (platform::GetPixel(x, y) == platform::Black) text.top = std::min(text.top, y);
    EXPECT_GE(text.top, 215 + 40) << "the text at y + 40, no buttons";
    EXPECT_EQ(platform::GetPixel(135 + 50, 215 + 75), White) << "no button left";
    const std::vector<uint8_t> after = screenCopy();
    // The copies are indexed as y * 640 + x. One point lies left of and above the box, the other
    // in row 317 below it, so both must be unchanged.
    EXPECT_EQ(after[100 * 640 + 100], before[100 * 640 + 100]);
    EXPECT_EQ(after[(215 + 102) * 640 + 300], before[(215 + 102) * 640 + 300]);
}

TEST_F(DialogsTest, ButtonPressTakesItsDelay) {
    start("key n");
    // Read after start, so that set-up time does not count towards the 150 ms.
    uint64_t begin = platform::ClockMs();
    uint8_t answer = 1;
    widgets::askYesNo(140, 180, answer, "Sure?");
    EXPECT_GE(platform::ClockMs() - begin, 150u);
}

TEST_F(DialogsTest, NoHeapForTheSavedScreenEndsWithRunTimeError203) {
    struct Case {
        const char *what;
        std::function<void()> call;
    } cases[] = {
        {"askYesNo",
         [] {
             uint8_t a = 0;
             widgets::askYesNo(140, 180, a, "Sure?");
         }},
        {"showContinueBox", [] { widgets::showContinueBox(140, 365); }},
        {"messageBox", [] { widgets::messageBox(true, "Correct", "", words::boardLayout); }},
        {"chooseNumber", [] { widgets::chooseNumber(135, 215, "How many players?"); }},
        {"enterPlayerName", [] { widgets::enterPlayerName(1); }},
    };
    for (const Case &c : cases) {
        // The script holds a closing key for each dialog, so one that missed the failed save would
        // return on its own instead of running the script dry.
        start("key y\nkey o\nkey 1\nkey Enter");
        widgets::detail::setImageHeapExhausted(true);
        EXPECT_EQ(haltStatus(c.call), 203) << c.what;
        ASSERT_FALSE(platform::testing::consoleLines().empty());
        // rfind with position 0 can match only at the start, so this tests the prefix and leaves
        // the address after it open.
        EXPECT_EQ(platform::testing::consoleLines().back().rfind("Runtime error 203 at ", 0), 0u)
            << c.what;
    }
}

TEST_F(DialogsTest, ContinueBoxInAViewportAddsTheCorner) {
    // Box at (10, 20) of a viewport at (93, 140): OK drawn at screen 253-313 x 225-250.
    start("click 170 100\nclick 260 230");
    platform::SetViewPort(93, 140, 548, 396, false);
    widgets::showContinueBox(10, 20);
    SUCCEED() << "the click where OK is drawn closes the box";
    start("click 170 100");
    platform::SetViewPort(93, 140, 548, 396, false);
    // With that click alone the box is still waiting when the input runs out, and the program
    // halts with status 64 instead of returning.
    EXPECT_EQ(haltStatus([] { widgets::showContinueBox(10, 20); }), 64)
        << "a click at the corner-less position keeps it waiting";
}

}  // namespace
