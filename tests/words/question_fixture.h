// A question asked from a test list: category 1 with every word WORD (so the
// right word is known), or with six-letter words all different, and the
// question the seed will compose next.
#pragma once

#include <cstdint>
#include <string>

#include "game/state.h"
#include "platform/dos/console.h"
#include "tests/widgets/dialogs_fixture.h"
#include "words/ask.h"
#include "words/question.h"
#include "words/wordlists.h"

namespace words_test {

class QuestionTest : public dialogs_test::ScreenTest {
protected:
    void startQuestion(const std::string &script, const char *word = nullptr) {
        start(script);
        words::loadCategoryNames();
        for (int i = 1; i <= words::entriesPerList; ++i) {
            words::wordLists[1][i].clue = "A clue of the test list, number " + std::to_string(i);
            words::wordLists[1][i].word =
                word ? std::string(word) : "w" + std::to_string(10000 + i).substr(0, 5);
        }
        game::gameSettings.slotCategory = {0, 1, 2, 3, 4, 5};
        game::gameSettings.playerNames[1] = "Ann";
        game::currentPlayer = 1;
        game::questionSlot = 1;
        platform::RandSeed = 2024;
    }
    // The question askQuestion will compose from the current seed.
    static words::Question comingQuestion() {
        uint32_t seed = platform::RandSeed;
        words::composeQuestion(1);
        words::Question question = words::currentQuestion;
        platform::RandSeed = seed;
        return question;
    }
    static int ask(uint8_t layout) {
        uint8_t outcome = 9;
        words::askQuestion(1, outcome, layout);
        return outcome;
    }
};

}  // namespace words_test
