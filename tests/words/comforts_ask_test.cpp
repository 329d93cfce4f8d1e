// Questions with the comforts off and on: the same script, two results, for
// the typed answer, the four boxes and keys typed before the question. Each
// case runs with the switch off, then on from the settings file's choice,
// then on from the environment.
#include <cstdlib>
#include <string>

#include "game/comforts.h"
#include "platform/backend/backend.h"
#include "platform/dos/console.h"
#include "tests/widgets/dialogs_fixture.h"
#include "tests/words/question_fixture.h"
#include "words/ask.h"
#include "words/question.h"
#include "words/wordlists.h"

namespace {

using namespace dialogs_test;

enum class Source { off, file, environment };
constexpr Source sources[] = {Source::off, Source::file, Source::environment};

const char *nameOf(Source source) {
    return source == Source::off    ? "comforts off"
           : source == Source::file ? "comforts on in the settings file"
                                    : "comforts on in the environment";
}

// Both inputs are set on every call, so a choice left by the previous run, or a variable inherited
// from the shell, cannot decide the case. For the environment the file's choice is false, which
// shows that the variable alone is enough.
void useSwitch(Source source) {
    game::setComfortsChosenInFile(source == Source::file);
    if (source == Source::environment) {
        setenv("VERBORA_COMFORT", "1", 1);
    } else {
        unsetenv("VERBORA_COMFORT");
    }
}

// Puts each character into the backend's queue as a one-byte key. Call it after startQuestion and
// before ask, so that the keys are already waiting when the question begins.
void typeAhead(const std::string &keys) {
    for (char c : keys) {
        platform::detail::pushKey(platform::detail::KeyBytes{1, {uint8_t(c), 0}});
    }
}

class ComfortAsk : public words_test::QuestionTest {
protected:
    // The file's choice and the environment variable belong to the whole process, so they would
    // leak into later tests if they were not switched off here.
    void TearDown() override {
        useSwitch(Source::off);
        ScreenTest::TearDown();
    }
    // Needs the lists and the seed that startQuestion sets. comingQuestion restores the seed, so
    // looking ahead does not change which question ask gets.
    static int rightBox() { return comingQuestion().answerPos; }
};

TEST_F(ComfortAsk, TypedAnswersIgnoreCaseAndSurroundingBlanks) {
    struct Case {
        const char *what;
        const char *word;
        std::string typing;
        uint8_t layout;
        // Outcomes as ask returns them: 1 for the right word, 0 for another.
        int off, on;
    } cases[] = {
        {"capitals", "glass", "type GLASS", words::boardLayout, 0, 1},
        {"a capital first letter", "glass", "type Glass", words::solitaireLayout, 0, 1},
        {"a list word with a capital", "Paris", "type paris", words::boardLayout, 0, 1},
        {"the word's own trailing blank left out", "ab cd ", "type AB CD", words::boardLayout, 0,
         1},
        {"a leading blank", "ab cd ", "key Space\ntype ab cd", words::solitaireLayout, 0, 1},
        {"exactly the word", "glass", "type glass", words::solitaireLayout, 1, 1},
        {"another word", "glass", "type grass", words::boardLayout, 0, 0},
        {"a blank inside", "glass", "type gl as", words::boardLayout, 0, 0},
    };
    for (const Case &c : cases) {
        for (Source source : sources) {
            useSwitch(source);
            // The word fills all entries of the list, so the right answer is known whichever entry
            // the seed draws.
            startQuestion(c.typing + "\nkey Enter\nkey o", c.word);
            game::gameSettings.trueOrFalse = true;
            EXPECT_EQ(ask(c.layout), source == Source::off ? c.off : c.on)
                << c.what << ", " << nameOf(source);
        }
    }
}

TEST_F(ComfortAsk, FourBoxesCountWhereTheyAreDrawnAndTypeAheadIsDropped) {
    // The boxes are drawn at screen x 128-188, 203-263, 278-338, 353-413 and
    // 428-488, y 340-365; without the comforts the zones run from x 136 to 490
    // and y 336 to 369, measured from x 100.
    startQuestion("", nullptr);
    const int right = rightBox();
    // The next box, with 4 wrapping round to 1: always within 1 to 4 and never the right one.
    const int wrong = right % 4 + 1;
    const std::string rightKey = std::to_string(right), wrongKey = std::to_string(wrong);
    // The boxes start 75 pixels apart, so box 3 starts at 128 + 150 = 278.
    const int rightLeft = 128 + 75 * (right - 1);
    struct Case {
        const char *what;
        // The step after a click shows whether the click counted. In the gap, at 63 pixels from
        // the box's left edge, it counts without the comforts and gives 1; with them it is ignored
        // and Q gives 2.
        std::string typedAhead, script;
        // The left edge depends on the box: for box 1 the click is at x 129, short of the zones'
        // start at 136, so without the comforts the wrong key answers and gives 0.
        int off, on;
    } cases[] = {
        {"the left edge of the right box", "",
         "click " + std::to_string(rightLeft + 1) + " 350\nkey " + wrongKey, right == 1 ? 0 : 1, 1},
        {"the gap right of the right box", "",
         "click " + std::to_string(rightLeft + 63) + " 350\nkey Q", 1, 2},
        {"the top rows of the band", "", "click " + std::to_string(rightLeft + 30) + " 337\nkey Q",
         1, 2},
        {"the middle of the right box", "", "click " + std::to_string(rightLeft + 30) + " 352", 1,
         1},
        {"the right box's key typed early", rightKey, "key Q", 1, 2},
        {"Quit typed early", "q", "key " + rightKey, 2, 1},
    };
    for (const Case &c : cases) {
        for (Source source : sources) {
            useSwitch(source);
            startQuestion(c.script + "\nwait 1\nwait 1\nkey o", nullptr);
            // The click positions and keys above were worked out for this box; the same seed must
            // bring it again.
            ASSERT_EQ(rightBox(), right);
            typeAhead(c.typedAhead);
            game::gameSettings.trueOrFalse = false;
            EXPECT_EQ(ask(words::boardLayout), source == Source::off ? c.off : c.on)
                << c.what << " (box " << right << "), " << nameOf(source);
        }
    }
}

TEST_F(ComfortAsk, AnAnswerStartedBeforeTheQuestionIsDropped) {
    for (Source source : sources) {
        useSwitch(source);
        startQuestion("type glass\nkey Enter\nkey o", "glass");
        typeAhead("x");
        game::gameSettings.trueOrFalse = true;
        // Without the comforts the early x stays in front of the typed word, and "xglass" is
        // judged wrong.
        EXPECT_EQ(ask(words::solitaireLayout), source == Source::off ? 0 : 1) << nameOf(source);
    }
}

}  // namespace
