// Text entry: the line editor's keys, limit and beep, the hint rules, the
// answer field's geometry and the player-name dialog.
#include "widgets/textentry.h"

#include <algorithm>
#include <memory>
#include <string>

#include "dialogs_fixture.h"
#include "platform/backend/backend.h"
#include "platform/boot/testing.h"
#include "platform/dos/console.h"
#include "platform/dos/machine.h"
#include "words/ask.h"

namespace {

using namespace dialogs_test;
using namespace platform;

class TextEntryTest : public ScreenTest {
protected:
    // Sets the white page, font, alignment and black ink for a direct call of editLine. Tests that
    // measure with TextWidth or draw a line for comparison rely on them too.
    void startEditor(const std::string &script) {
        start(script);
        SetFillStyle(SolidFill, White);
        Bar(0, 0, 639, 479);
        SetTextStyle(SmallFont, HorizDir, 6);
        SetTextJustify(LeftText, TopText);
        SetColor(Black);
    }
    static unsigned beeps() {
        unsigned count = 0;
        // Adds 1 for each 220 Hz event; the 0 Hz that ends a beep is not counted.
        for (const auto &event : platform::testing::soundEvents()) count += event.hertz == 220;
        return count;
    }
};

// A full line refuses a character with a beep, so abcde at limit 4 gives abcd and one beep. An
// arrow key arrives as two characters, 0 and K: at limit 1 the 0 fills the line and the K beeps.
// In the last case x is refused, Backspace then takes d, and z fits again.
TEST_F(TextEntryTest, EditLineKeysAndLimit) {
    struct Case {
        const char *what;
        std::string script;
        int limit;
        std::string text;
        unsigned beeps;
    } cases[] = {
        {"five letters at limit four", "type abcde\nkey Enter", 4, "abcd", 1},
        {"Backspace takes the last letter", "type abcd\nkey Backspace\nkey Enter", 4, "abc", 0},
        {"Backspace on an empty line", "key Backspace\nkey Enter", 4, "", 0},
        {"case is kept", "type ABc\nkey Enter", 6, "ABc", 0},
        {"an arrow key gives two characters", "key Left\nkey Enter", 4, std::string("\0K", 2), 0},
        {"the second byte of an arrow beeps when full", "key Left\nkey Enter", 1,
         std::string(1, '\0'), 1},
        {"Esc, Tab and blanks are characters", "key Esc\nkey Tab\nkey Space\nkey Enter", 4,
         "\x1b\t ", 0},
        {"Backspace after a full line", "type abcdx\nkey Backspace\ntype z\nkey Enter", 4, "abcz",
         1},
    };
    for (const Case &c : cases) {
        startEditor(c.script);
        // The old text must be gone even where the script types nothing.
        platform::String text = "old";
        widgets::editLine(text, 100, 100, White, c.limit);
        EXPECT_EQ(text.str(), c.text) << c.what;
        EXPECT_EQ(beeps(), c.beeps) << c.what;
    }
}

TEST_F(TextEntryTest, TheBeepIs220HzFor200Ms) {
    startEditor("type abcde\nkey Enter");
    platform::String text;
    widgets::editLine(text, 100, 100, White, 4);
    const auto &events = platform::testing::soundEvents();
    // One event starts the tone and one stops it; the gap between their times is the beep's
    // length.
    ASSERT_EQ(events.size(), 2u);
    EXPECT_EQ(events[0].hertz, 220u);
    EXPECT_EQ(events[1].hertz, 0u);
    EXPECT_EQ(events[1].ms - events[0].ms, 200u);
}

TEST_F(TextEntryTest, LimitZeroReadsNothing) {
    // With no input in the script, the call has to return without asking for a key.
    startEditor("");
    platform::String text = "old";
    widgets::editLine(text, 100, 100, White, 0);
    EXPECT_TRUE(text.empty());
    EXPECT_EQ(GetPixel(100, 100), White);
}

// A backend that hears when typed text is wanted, with the keys still
// waiting at that moment; its keys are the ones the test queued.
struct TypingBackend : platform::detail::Backend {
    // Belongs to the test, since the backend itself is handed over to the platform; the vector has
    // to outlive the backend's use.
    std::vector<std::pair<bool, std::size_t>> *heard;
    explicit TypingBackend(std::vector<std::pair<bool, std::size_t>> *calls) : heard(calls) {}
    int openScreen(std::string &) override { return grOk; }
    void closeScreen() override {}
    // Supplies Enter when no key is waiting, so an editor that reads too far ends instead of
    // waiting forever.
    void emptyPoll() override { platform::detail::keyBuffer().push_back(13); }
    void delay(unsigned) override {}
    uint64_t clockMs() override { return 0; }
    bool virtualTime() const override { return true; }
    void textWanted(bool wanted) override {
        heard->push_back({wanted, platform::detail::keyBuffer().size()});
    }
};

// The page opens its on-screen keyboard while the line editor reads keys:
// it hears before the first key is read and after Enter, and never when
// the limit leaves nothing to type.
TEST_F(TextEntryTest, TheBackendHearsWhileTypedTextIsWanted) {
    startEditor("");
    std::vector<std::pair<bool, std::size_t>> heard;
    platform::detail::setBackend(std::make_unique<TypingBackend>(&heard));
    for (char key : {'a', 'b', '\r'}) platform::detail::keyBuffer().push_back(key);
    platform::String text;
    widgets::editLine(text, 100, 100, White, 4);
    EXPECT_EQ(text.str(), "ab");
    // Three keys are still waiting at the first call, so it came before reading began; at the
    // second none is left, so Enter had been read.
    std::vector<std::pair<bool, std::size_t>> expected = {{true, 3}, {false, 0}};
    EXPECT_EQ(heard, expected);
    heard.clear();
    widgets::editLine(text, 100, 100, White, 0);
    EXPECT_TRUE(heard.empty());
    // The backend points to heard, so a script is started again before heard goes out of scope.
    platform::testing::startScript("");
}

TEST_F(TextEntryTest, CursorShowsUntilTheLineIsFull) {
    std::string three = snapFile("three"), four = snapFile("four");
    startEditor("type abc\nsnap " + three + "\ntype d\nsnap " + four + "\nkey Enter");
    // TextWidth measures in the font startEditor has set, so the positions match those of the
    // typed text.
    int afterThree = 100 + TextWidth("abc"), afterFour = 100 + TextWidth("abcd");
    int bottom = 100 + TextHeight("W") + 4;
    platform::String text;
    widgets::editLine(text, 100, 100, LightGray, 4);
    Snapshot a = readSnapshot(three), b = readSnapshot(four);
    EXPECT_FALSE(inkIn(a, Black, afterThree, 100, afterThree + 12, bottom).empty()) << "cursor";
    EXPECT_EQ(a.at(afterThree + 2, 100), LightGray) << "the cursor's background";
    EXPECT_TRUE(inkIn(b, Black, afterFour + 1, 100, afterFour + 20, bottom).empty()) << "none";
}

TEST_F(TextEntryTest, EditedLineLooksLikeItsTextAlone) {
    startEditor("type abxd\nkey Backspace\nkey Backspace\ntype c\nkey Enter");
    platform::String text;
    widgets::editLine(text, 100, 100, White, 4);
    EXPECT_EQ(text, "abc");
    std::vector<uint8_t> edited = screenCopy();
    // The edited screen is copied first; then the page is painted over, the same text is drawn
    // afresh and the two are compared pixel by pixel.
    Bar(0, 0, 639, 479);
    OutTextXY(100, 100, "abc");
    EXPECT_TRUE(screenCopy() == edited) << "no cursor or erased letter left behind";
}

// A stand-in for Random that answers the given draws in turn.
std::function<int(int)> draws(std::vector<int> values) {
    // The position is shared, so copies of the returned function go on from one another, and the
    // modulo starts the list again after its last value.
    auto next = std::make_shared<std::size_t>(0);
    return [values, next](int) { return values[(*next)++ % values.size()]; };
}

// A drawn blank is drawn again: 3 is the blank of "abc def", then 5 reveals the e. A drawn
// punctuation mark is accepted but shows nothing new, so o'er with 1 stays *'**. A word of blanks,
// or an empty one, must return rather than look for a position forever.
TEST(Hint, MasksLettersAndDigitsAndRevealsOneCharacter) {
    struct Case {
        const char *word;
        std::vector<int> draws;
        const char *hint;
    } cases[] = {
        {"abc def", {3, 5}, "*** *e*"},  // the blank is drawn again
        {"abc def", {0}, "a** ***"},
        {"o'er", {1}, "*'**"},  // the apostrophe drawn: no letter shown
        {"o'er", {3}, "*'*r"},
        {"Ab-9!", {3}, "**-9!"},
        {"   ", {0}, "   "},  // only blanks: the hint as it is
        {"", {0}, ""},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(widgets::makeHint(c.word, draws(c.draws)), c.hint) << c.word;
    }
}

TEST(Hint, TheRevealedPositionIsAnyNonBlankOne) {
    std::string word = "ab cd";
    std::vector<int> seen(word.size());
    for (int k = 0; k < static_cast<int>(word.size()); ++k) {
        // Position 2 is the blank, so k = 2 falls through to the second draw, 4. Position 4 is
        // thus revealed twice, for k = 2 and k = 4, which gives the counts 1, 1, 0, 1, 2.
        std::string hint = widgets::makeHint(word, draws({k, 4}));
        for (std::size_t i = 0; i < word.size(); ++i)
            seen[i] += hint[i] == word[i] && word[i] != ' ';
        EXPECT_EQ(hint[2], ' ');
    }
    EXPECT_EQ(seen, (std::vector<int>{1, 1, 0, 1, 2}));
}

TEST_F(TextEntryTest, AnswerFieldAndHintBoxInBothLayouts) {
    startEditor("key Enter");
    int w = TextWidth("WWWWWWWW"), h = TextHeight("WWWWWWWW");
    platform::String typed = "x";
    widgets::enterAnswer(300, 200, "abc def", typed, words::boardLayout);
    EXPECT_TRUE(typed.empty());
    int left = 300 - w / 2;
    // The outline spans the width of eight W plus 10; the hint box 65 below.
    EXPECT_EQ(GetPixel(left - 5, 200 + h / 2), Black);
    EXPECT_EQ(GetPixel(left + w + 5, 200 + h / 2), Black);
    EXPECT_EQ(GetPixel(left + w + 6, 200 + h / 2), White);
    EXPECT_EQ(GetPixel(left - 6, 200 + h / 2), White);
    EXPECT_EQ(GetPixel(left + w, 200 - 2), LightGray);
    EXPECT_EQ(GetPixel(left + w, 265 - 2), LightRed);
    EXPECT_EQ(GetPixel(left - 4, 265 - 2), DarkGray);
    EXPECT_EQ(GetPixel(left + w + 4, 265 + h + 2), White);

    start("key Enter");
    widgets::enterAnswer(314, 400, "abc def", typed, words::solitaireLayout);
    EXPECT_EQ(GetPixel(314, 275 - 2), LightRed) << "hint box 125 above";
    EXPECT_EQ(GetPixel(210, 400), Cyan) << "the field painted over";
    EXPECT_EQ(GetPixel(314, 400 + h / 2), Cyan);
}

TEST_F(TextEntryTest, HintShowsOneLetterAndKeepsTheBlank) {
    start("key Enter");
    // The seed fixes which letter is revealed. It is set again before enterAnswer, because this
    // first hint has used up draws and the dialog must get the same ones.
    RandSeed = 4711;
    std::string expected = widgets::makeHint("abc def", Random);
    // Six letters less the one revealed leave five stars.
    ASSERT_EQ(std::count(expected.begin(), expected.end(), '*'), 5) << expected;
    ASSERT_EQ(expected[3], ' ');
    RandSeed = 4711;
    platform::String typed;
    widgets::enterAnswer(300, 200, "abc def", typed, words::boardLayout);
    std::vector<uint8_t> drawn = screenCopy();
    SetTextStyle(SmallFont, HorizDir, 6);
    int left = 300 - TextWidth("WWWWWWWW") / 2;
    SetFillStyle(SolidFill, LightRed);
    // Drawing the expected hint over the one on the screen changes no pixel if both are the same.
    Bar(left, 265, left + TextWidth("WWWWWWWW"), 265 + TextHeight("W"));
    SetColor(Black);
    SetTextJustify(LeftText, TopText);
    OutTextXY(left, 265, expected);
    EXPECT_TRUE(screenCopy() == drawn) << expected;
}

TEST_F(TextEntryTest, PlayerNameDialog) {
    struct Case {
        std::string script;
        const char *name;
    } cases[] = {
        {"key Enter", ""},
        {"type Bob\nkey Enter", "Bob"},
        {"type Bartholomew Jr\nkey Enter", "Bartholomew "},
    };
    for (const Case &c : cases) {
        start(c.script);
        paintStripes();
        std::vector<uint8_t> before = screenCopy();
        // Enter alone also replaces the old name, with an empty one. The limit shows as 12
        // characters: the 11 letters of Bartholomew and the blank fit, J and r do not.
        game::gameSettings.playerNames[2] = "Old name";
        widgets::enterPlayerName(2);
        EXPECT_EQ(game::gameSettings.playerNames[2].str(), c.name);
        EXPECT_EQ(game::gameSettings.playerNames[1].str(), "");
        EXPECT_TRUE(screenCopy() == before);
    }
    // The script is empty, so a dialog that waited for a key would find no input.
    start("");
    widgets::enterPlayerName(5);  // no such player: nothing drawn, nothing read
    SUCCEED();
}

}  // namespace
