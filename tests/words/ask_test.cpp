// Asking a question: the verdicts of typed words and of the four boxes, the
// click zones, the line split, the restored side strips, the solitaire
// effects, and a look at both layouts over the game's pictures.
#include "words/ask.h"

#include <cstdlib>
#include <filesystem>
#include <string>

#include "pictures/pictures.h"
#include "platform/dos/console.h"
#include "tests/widgets/dialogs_fixture.h"
#include "tests/words/question_fixture.h"
#include "words/question.h"
#include "words/wordlists.h"

namespace {

using namespace dialogs_test;
using namespace platform;

// The verdict box on the screen: (143, 330) in the board layout (the box at
// (50, 190) of the board viewport), (140, 330) in the solitaire layout.
constexpr int verdictY = 330;

class AskTest : public words_test::QuestionTest {
protected:
    // The width of the verdict's second line in the snapshot.
    static int secondLineWidth(const Snapshot &shown, int boxX) {
        Ink ink = inkIn(shown, Black, boxX + 5, verdictY + 58, boxX + 355, verdictY + 88);
        return ink.empty() ? 0 : ink.right - ink.left + 1;
    }
    static int verdictTextWidth(std::string_view text) {
        SetTextStyle(SmallFont, HorizDir, 6);
        return TextWidth(text);
    }
};

TEST_F(AskTest, TypedAnswerMustMatchExactly) {
    struct Case {
        const char *what;
        std::string typing;
        uint8_t outcome;
    } cases[] = {
        {"the word with its trailing blank", "type Ab cd\nkey Space", 1},
        {"another letter case", "type ab cd\nkey Space", 0},
        {"no trailing blank", "type Ab cd", 0},
    };
    for (const Case &c : cases) {
        std::string snap = snapFile("typed");
        startQuestion(c.typing + "\nkey Enter\nsnap " + snap + "\nkey o", "Ab cd ");
        game::gameSettings.trueOrFalse = true;
        EXPECT_EQ(ask(words::boardLayout), c.outcome) << c.what;
        Snapshot shown = readSnapshot(snap);
        EXPECT_EQ(shown.at(148, verdictY + 5), c.outcome == 1 ? Green : Red) << c.what;
        int second = secondLineWidth(shown, 143);
        if (c.outcome == 1) {
            EXPECT_EQ(second, 0) << "one line only";
        } else {
            EXPECT_NEAR(second, verdictTextWidth("Ab cd"), 3) << "names the right word";
        }
    }
}

TEST_F(AskTest, FourBoxesByKeyAndByClick) {
    startQuestion("");
    int right = comingQuestion().answerPos;
    int wrong = right % 4 + 1;
    // Screen columns inside each box's zone (measured from x = 100).
    const int columns[] = {0, 189, 230, 300, 400};
    struct Case {
        const char *what;
        std::string script;
        uint8_t outcome;
        bool namesNumber;
    } cases[] = {
        {"the right box's key", "key " + std::to_string(right), 1, false},
        {"a wrong box's key", "key " + std::to_string(wrong), 0, true},
        {"Q", "key Q", 2, false},
        {"q", "key q", 2, false},
        {"a click on the right box", "click " + std::to_string(columns[right]) + " 350", 1, false},
        {"a click on the left edge of box 1 is ignored",
         "click 130 350\nkey " + std::to_string(wrong), 0, true},
        {"a click right of Quit is ignored", "click 495 350\nkey " + std::to_string(right), 1,
         false},
        {"an arrow key is ignored", "key Left\nkey Right\nkey " + std::to_string(right), 1, false},
        {"a click above the band is ignored", "click 230 335\nkey Q", 2, false},
    };
    int index = 0;
    for (const Case &c : cases) {
        std::string snap = snapFile("choice" + std::to_string(++index));
        // The pointer is read a few times after the key, before the verdict waits.
        startQuestion(c.script + "\nwait 1\nwait 1\nwait 1\nwait 1\nwait 1\nsnap " + snap +
                      "\nkey O");
        game::gameSettings.trueOrFalse = false;
        ASSERT_EQ(comingQuestion().answerPos, right);
        std::string rightWord = comingQuestion().choices[right].str();
        EXPECT_EQ(ask(words::boardLayout), c.outcome) << c.what;
        Snapshot shown = readSnapshot(snap);
        int second = secondLineWidth(shown, 143);
        if (c.outcome == 1) {
            EXPECT_EQ(second, 0) << c.what;
        } else if (c.namesNumber) {
            EXPECT_NEAR(second, verdictTextWidth(std::to_string(right)), 3) << c.what;
        } else {
            EXPECT_NEAR(second, verdictTextWidth(rightWord), 3) << c.what;
        }
    }
}

TEST(ChoiceZones, MeasuredFromColumn100) {
    struct Case {
        int x, choice;
    } cases[] = {{134, 0}, {135, 1}, {189, 1}, {195, 1}, {196, 2}, {270, 2}, {271, 3},
                 {350, 3}, {351, 4}, {420, 4}, {421, 5}, {490, 5}, {491, 0}, {499, 0}};
    for (const Case &c : cases) EXPECT_EQ(words::choiceAtColumn(c.x), c.choice) << c.x;
}

TEST(QuestionLines, SplitAtTheLastBlankUpToCharacter47) {
    const std::string forty(40, 'a');
    struct Case {
        std::string sentence, first, second;
    } cases[] = {
        {std::string(46, 'a'), std::string(46, 'a') + " ", ""},
        {forty + " bbbbbb", forty + " ", "bbbbbb "},    // 47 characters
        {forty + " bbbbb c", forty + " bbbbb ", "c "},  // blank at 47
        {forty + " bbbbbbbbbb cc", forty + " ", "bbbbbbbbbb cc "},
        {"", " ", ""},
    };
    for (const Case &c : cases) {
        words::QuestionLines lines = words::splitQuestionLines(c.sentence);
        EXPECT_EQ(lines.first, c.first) << c.sentence;
        EXPECT_EQ(lines.second, c.second) << c.sentence;
    }
    // No blank in reach: cut hard rather than run off the panel.
    words::QuestionLines lines = words::splitQuestionLines(std::string(60, 'x'));
    EXPECT_EQ(lines.first.size(), 47u);
    EXPECT_EQ(lines.first + lines.second, std::string(60, 'x') + " ");
}

TEST_F(AskTest, SolitaireQuestionSetsTrueOrFalseAndLeavesTheBanner) {
    startQuestion("type zz\nkey Enter\nkey o", "Ab cd ");
    SetTextStyle(SmallFont, HorizDir, 5);  // left by the command bar's buttons
    game::gameSettings.trueOrFalse = false;
    EXPECT_EQ(ask(words::solitaireLayout), 0);
    EXPECT_TRUE(game::gameSettings.trueOrFalse);
    ViewPortType view{};
    GetViewSettings(view);
    EXPECT_EQ(view.x1, 93);
    EXPECT_EQ(view.y1, 140);
    EXPECT_EQ(view.x2, 548);
    EXPECT_EQ(view.y2, 396);
    SetViewPort(0, 0, 639, 479, true);
    EXPECT_EQ(GetPixel(181, 76), Cyan) << "the banner stays";
    EXPECT_EQ(GetPixel(250, 410), Cyan) << "the answer field painted over";
}

TEST_F(AskTest, SideStripsAreTheSameAfterTheQuestion) {
    // A long player name, right-aligned without clipping, runs over the left
    // strip while the question is shown.
    std::string during = snapFile("strips");
    startQuestion("snap " + during + "\nkey 1\nkey o");
    game::gameSettings.playerNames[1] = std::string(80, 'M');
    paintStripes();
    std::vector<uint8_t> before = screenCopy();
    ask(words::boardLayout);
    std::vector<uint8_t> after = screenCopy();

    Snapshot shown = readSnapshot(during);
    bool stripDrawnOver = false;
    for (int y = 140; y <= 396; ++y)
        for (int x = 0; x <= 92; ++x) stripDrawnOver |= shown.at(x, y) != before[y * 640 + x];
    EXPECT_TRUE(stripDrawnOver) << "the name reaches into the left strip";
    for (int y = 0; y < 480; ++y) {
        for (int x = 0; x < 640; ++x) {
            bool inStrip = y >= 140 && y <= 396 && (x <= 92 || x >= 549);
            if (!inStrip) continue;
            ASSERT_EQ(after[y * 640 + x], before[y * 640 + x]) << x << "," << y;
        }
    }
    EXPECT_EQ(GetPixel(2, 2), LightRed) << "the panel of the red slot stays";
}

TEST_F(AskTest, NoHeapForTheStripsEndsWithRunTimeError203) {
    startQuestion("key 1");
    widgets::detail::setImageHeapExhausted(true);
    EXPECT_EQ(haltStatus([] { ask(words::boardLayout); }), 203);
}

// Snapshots to look at: a question over the board picture and over the
// solitaire picture, with the hint and then the verdict box.
TEST_F(AskTest, BothLayoutsOverTheGamePictures) {
    const char *picture = "voc1.pic", *cross = "cross.pcx";
    if (!std::getenv("VERBORA_KEEP_SNAPS")) GTEST_SKIP() << "set VERBORA_KEEP_SNAPS to look";
    // The pictures by name from the game directory, as the game reads them.
    struct InGameDirectory {
        std::filesystem::path home = std::filesystem::current_path();
        InGameDirectory() { std::filesystem::current_path(VERBORA_GAME_DIR); }
        ~InGameDirectory() { std::filesystem::current_path(home); }
    } inGameDirectory;
    std::string hint = snapFile("look_board_hint"), verdict = snapFile("look_board_verdict");
    startQuestion("type ca\nsnap " + hint + "\nkey Enter\nsnap " + verdict + "\nkey o", "cat");
    pictures::detectAdapter();
    ASSERT_TRUE(pictures::showPicture(picture));
    game::gameSettings.trueOrFalse = true;
    game::questionSlot = 4;
    ask(words::boardLayout);

    hint = snapFile("look_choice");
    startQuestion("snap " + hint + "\nkey 2\nkey o");
    pictures::detectAdapter();
    ASSERT_TRUE(pictures::showPicture(picture));
    game::questionSlot = 2;
    ask(words::boardLayout);

    hint = snapFile("look_solitaire_hint"), verdict = snapFile("look_solitaire_verdict");
    startQuestion("type cat\nsnap " + hint + "\nkey Enter\nsnap " + verdict + "\nkey o", "cat");
    pictures::detectAdapter();
    ASSERT_TRUE(pictures::showPicture(cross));
    SetTextStyle(SmallFont, HorizDir, 5);
    ask(words::solitaireLayout);
}

}  // namespace
