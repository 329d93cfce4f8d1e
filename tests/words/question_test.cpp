// Composing questions: the order and ranges of the draws, and the choices they give.
#include "words/question.h"

#include <gtest/gtest.h>

#include <deque>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "platform/dos/console.h"

namespace {

using words::currentQuestion;

// Fills every list with entries "c<category>e<k>" (the word cut to six) and clues "clue k".
void fillNumberedLists() {
    // Categories and entries both count from 1. Entry 7 of list 3 gets the word "3e7" and the clue
    // "clue 7", so a word in a choice tells which entry was drawn.
    for (uint8_t c = 1; c <= words::categoryCount; ++c) {
        for (int k = 1; k <= words::entriesPerList; ++k) {
            words::wordLists[c][k].word = std::to_string(c) + "e" + std::to_string(k);
            words::wordLists[c][k].clue = "clue " + std::to_string(k);
        }
    }
}

// A stand-in for Random that plays back given answers and records every range asked for.
class ScriptedRandom {
public:
    explicit ScriptedRandom(std::vector<int> answers) : answers_(answers.begin(), answers.end()) {}

    // The returned function holds a pointer to this object, which must therefore outlive it.
    std::function<int(int)> draw() {
        return [this](int range) {
            // Recorded before the answers are checked, so a draw beyond the script also shows up
            // in the ranges.
            ranges.push_back(range);
            EXPECT_FALSE(answers_.empty()) << "more draws than scripted";
            // Taking the front of an empty deque is undefined, so after the reported failure a
            // surplus draw gets 0.
            if (answers_.empty()) return 0;
            int answer = answers_.front();
            answers_.pop_front();
            return answer;
        };
    }
    bool used() const { return answers_.empty(); }

    std::vector<int> ranges;

private:
    std::deque<int> answers_;
};

struct DrawCase {
    uint8_t category;
    int range;
    const char *prefix;
};

// GoogleTest calls this to name the parameter in its messages. The cast matters: a uint8_t would
// be printed as a character.
void PrintTo(const DrawCase &c, std::ostream *os) {
    *os << "category " << int(c.category);
}

class DrawRanges : public ::testing::TestWithParam<DrawCase> {};

TEST_P(DrawRanges, DrawsInOrderWithTheCategoryRange) {
    const DrawCase &c = GetParam();
    fillNumberedLists();
    // Right entry 6; answer at 3; wrong draws 6 (again: rejected), 2, 2 (rejected), 9, 1, 40.
    ScriptedRandom random({5, 2, 5, 1, 1, 8, 0, 39});
    // A drawn value v stands for entry v + 1. The accepted wrong entries 2, 9, 1 and 40 fill
    // choices 1 to 4 in turn, then entry 6 overwrites choice 3.
    words::composeQuestion(c.category, random.draw());
    // Only the second draw, for the answer's position, has range 4. Rejected draws count too,
    // which makes eight in all.
    std::vector<int> expectedRanges = {c.range, 4,       c.range, c.range,
                                       c.range, c.range, c.range, c.range};
    EXPECT_EQ(random.ranges, expectedRanges);
    EXPECT_TRUE(random.used());
    EXPECT_EQ(currentQuestion.text.view(), std::string(c.prefix) + "clue 6");
    EXPECT_EQ(currentQuestion.answerPos, 3);
    std::string cat = std::to_string(c.category);
    EXPECT_EQ(currentQuestion.choices[1].view(), cat + "e2");
    EXPECT_EQ(currentQuestion.choices[2].view(), cat + "e9");
    EXPECT_EQ(currentQuestion.choices[3].view(), cat + "e6");  // the right word replaces e1
    EXPECT_EQ(currentQuestion.choices[4].view(), cat + "e40");
}

INSTANTIATE_TEST_SUITE_P(Categories, DrawRanges,
                         ::testing::Values(DrawCase{1, 91, "Three letter word, crossword clue: "},
                                           DrawCase{2, 94, "Four letter word, crossword clue: "},
                                           DrawCase{3, 94, "Four letter word, crossword clue: "},
                                           DrawCase{6, 94, "Four letter word, crossword clue: "},
                                           DrawCase{7, 87, "Five letter word, crossword clue: "},
                                           DrawCase{8, 30, "Six letter word, crossword clue: "}));

TEST(ComposeQuestion, FourthWrongEntryAvoidsAllEarlierOnes) {
    fillNumberedLists();
    // Right 1; answer 1; wrong 2, 3, 4; fourth tries 1, 2, 3, 4 before 5.
    ScriptedRandom random({0, 0, 1, 2, 3, 0, 1, 2, 3, 4});
    // The fourth wrong entry is refused four times: value 0 is the right entry 1, and 1, 2 and 3
    // are the wrong entries 2, 3 and 4. Value 4 gives entry 5.
    words::composeQuestion(2, random.draw());
    EXPECT_TRUE(random.used());
    EXPECT_EQ(currentQuestion.choices[1].view(), "2e1");
    EXPECT_EQ(currentQuestion.choices[4].view(), "2e5");
}

TEST(ComposeQuestion, InvariantsWithTheRealGenerator) {
    fillNumberedLists();
    // A fixed seed makes every run draw the same numbers, so a failure can be repeated.
    platform::RandSeed = 12345;
    for (uint8_t c = 1; c <= words::categoryCount; ++c) {
        for (int round = 0; round < 300; ++round) {
            std::vector<int> entries;  // the right entry, then every wrong draw
            words::composeQuestion(c, [&](int range) {
                int value = platform::Random(range);
                // Range 4 marks the draw of the answer's position. The lists' own ranges are all
                // larger, so the two kinds cannot be confused. Rejected draws are kept as well,
                // since they must also lie within the list's range.
                if (range != 4) entries.push_back(value + 1);
                return value;
            });
            // The right entry is the first draw of a question, before the position and the wrong
            // entries.
            int right = entries[0];
            ASSERT_GE(currentQuestion.answerPos, 1);
            ASSERT_LE(currentQuestion.answerPos, 4);
            for (int e : entries) {
                ASSERT_GE(e, 1);
                ASSERT_LE(e, words::drawRange(c));
            }
            std::set<std::string> distinct;
            for (int i = 1; i <= 4; ++i) distinct.insert(currentQuestion.choices[i].str());
            EXPECT_EQ(distinct.size(), 4u);  // numbered words are distinct by entry
            EXPECT_EQ(currentQuestion.choices[currentQuestion.answerPos],
                      words::wordLists[c][right].word);
            EXPECT_EQ(currentQuestion.text.view(), std::string(words::questionPrefix(c)) +
                                                       words::wordLists[c][right].clue.str());
        }
    }
}

TEST(ComposeQuestion, IdenticalWordsStillEnd) {
    fillNumberedLists();
    // Category 8 draws from its first 30 entries only, so every word that can come up is the same.
    // Repeats are rejected by entry and not by word; comparing words would leave no acceptable
    // wrong choice and the drawing would not end.
    for (int k = 1; k <= 30; ++k) words::wordLists[8][k].word = "same";
    for (int round = 0; round < 50; ++round) {
        words::composeQuestion(8);
        for (int i = 1; i <= 4; ++i) EXPECT_EQ(currentQuestion.choices[i].view(), "same");
    }
}

TEST(ComposeQuestion, EmptyClueGivesThePrefixAlone) {
    fillNumberedLists();
    words::wordLists[3][7].clue = "";
    // Value 6 picks entry 7, the one with the empty clue. The wrong draws give entries 1 to 4,
    // none of them rejected, so six answers are enough.
    ScriptedRandom random({6, 0, 0, 1, 2, 3});
    words::composeQuestion(3, random.draw());
    EXPECT_EQ(currentQuestion.text.view(), "Four letter word, crossword clue: ");
}

TEST(ComposeQuestion, OutOfRangeCategoryLeavesAnEmptyQuestion) {
    fillNumberedLists();
    // The values just below and just above the valid 1 to 8, and the largest a uint8_t can hold.
    for (uint8_t c : {uint8_t{0}, uint8_t{9}, uint8_t{255}}) {
        // With no answers scripted, any draw at all fails the test. The question is global, so its
        // text has to be cleared and not just left as an earlier call made it.
        ScriptedRandom random({});
        words::composeQuestion(c, random.draw());
        EXPECT_TRUE(random.ranges.empty());
        EXPECT_TRUE(currentQuestion.text.empty());
    }
}

}  // namespace
