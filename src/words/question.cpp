// Composing a question: a random clue of the category and four choices.
#include "words/question.h"

#include "platform/dos/console.h"

namespace words {

// The one question in play: composeQuestion replaces it as a whole, and the drawing and judging
// code reads it until the next call.
Question currentQuestion;

namespace {

// Indexed by category number, with index 0 as a filler. Entries above the range are never drawn:
// category 8 uses only 1-30 of its list.
constexpr std::array<int, categoryCount + 1> drawRanges = {0, 91, 94, 94, 94, 94, 94, 87, 30};

constexpr std::string_view threeLetters = "Three letter word, crossword clue: ";
constexpr std::string_view fourLetters = "Four letter word, crossword clue: ";
constexpr std::string_view fiveLetters = "Five letter word, crossword clue: ";
constexpr std::string_view sixLetters = "Six letter word, crossword clue: ";

constexpr std::array<std::string_view, categoryCount + 1> prefixes = {
    "",          threeLetters, fourLetters, fourLetters, fourLetters,
    fourLetters, fourLetters,  fiveLetters, sixLetters};

bool isCategory(uint8_t category) {
    return category >= 1 && category <= categoryCount;
}

// An entry number 1 .. range that none of TAKEN holds.
int drawEntryOtherThan(int range, const std::array<int, choiceCount + 1> &taken, int takenCount,
                       const std::function<int(int)> &random) {
    // Ends only if RANGE exceeds the number of distinct taken entries. The fourth choice excludes
    // four, so a range needs at least five entries.
    for (;;) {
        int entry = random(range) + 1;
        bool clash = false;
        for (int i = 0; i < takenCount; ++i) clash = clash || entry == taken[i];
        if (!clash) return entry;
    }
}

}  // namespace

int drawRange(uint8_t category) {
    return isCategory(category) ? drawRanges[category] : 0;
}

std::string_view questionPrefix(uint8_t category) {
    return isCategory(category) ? prefixes[category] : std::string_view();
}

void composeQuestion(uint8_t category) {
    composeQuestion(category, platform::Random);
}

// RANDOM(n) must return 0..n-1. It is called first for the right entry, then for its position,
// then for the wrong entries, so a fixed sequence gives a fixed question.
void composeQuestion(uint8_t category, const std::function<int(int)> &random) {
    // Cleared before the check, so an invalid category does not leave the previous question
    // standing.
    currentQuestion = Question();
    if (!isCategory(category)) return;  // callers never ask for another number
    const WordList &list = wordLists[category];
    int range = drawRanges[category];

    int right = random(range) + 1;
    currentQuestion.text = prefixes[category];
    currentQuestion.text += list[right].clue;
    currentQuestion.answerPos = static_cast<uint8_t>(random(choiceCount) + 1);

    // taken[0] is the right entry, taken[1..4] the wrong ones drawn so far.
    std::array<int, choiceCount + 1> taken{right};
    for (int choice = 1; choice <= choiceCount; ++choice) {
        // Passing choice as the count compares with the right entry and all earlier wrong ones.
        taken[choice] = drawEntryOtherThan(range, taken, choice, random);
        currentQuestion.choices[choice] = list[taken[choice]].word;
    }
    // Four wrong words were drawn, and the right one now replaces one of them. With answerPos 3,
    // choices 1, 2 and 4 stay wrong.
    currentQuestion.choices[currentQuestion.answerPos] = list[right].word;
}

}  // namespace words
