// A list of one's own: verbora-words makes it from a plain text, checks it
// with nothing to report, and the game reads it and asks a question from it,
// judged by the word of the text. The shipped lists pass the same check.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/console.h"
#include "support/program_runner.h"
#include "tests/widgets/dialogs_fixture.h"
#include "words/ask.h"
#include "words/question.h"
#include "words/wordlists.h"

namespace {

namespace fs = std::filesystem;
using namespace dialogs_test;

struct ToolRun {
    int status;
    std::string out;
};

ToolRun verboraWords(const fs::path &dir, std::vector<std::string> args) {
    fs::path program = fs::path(VERBORA_GAME_DIR) / "verbora-words";
    EXPECT_TRUE(fs::exists(program)) << "build verbora-words first";
    ToolRun run;
    run.status = support::runProgram(
        {program.string(), std::move(args), dir, {}, dir / "out.txt", {}}, 30);
    run.out = support::fileText(dir / "out.txt");
    return run;
}

// The week's words: six letters each, with a typographic apostrophe that the
// list gets in ASCII.
struct Entry {
    std::string word, clue;
};
std::vector<Entry> weeksWords() {
    const char *words[] = {"anchor", "bishop", "candle", "dragon", "empire", "falcon",
                           "goblet", "harbor", "island", "jigsaw", "kettle", "lagoon",
                           "meadow", "napkin", "oyster", "parrot", "quiver", "rocket",
                           "saddle", "tunnel", "umpire", "velvet", "walrus", "yogurt",
                           "zipper", "basket", "copper", "donkey"};
    std::vector<Entry> entries;
    for (const char *word : words) {
        entries.push_back({word, "Week 12\xE2\x80\x99s word " + std::to_string(entries.size() + 1)});
    }
    entries.push_back({"ginger", "Root in a spice cake\xE2\x80\x99s batter"});
    entries.push_back({"pepper", "Salt\xE2\x80\x99s partner"});
    return entries;
}

class OwnListTest : public ScreenTest {
protected:
    void SetUp() override {
        std::string pattern = "/tmp/own-list-test-XXXXXX";
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        dir_ = pattern;
        for (uint8_t c = 1; c <= words::categoryCount; ++c) {
            std::string name(words::wordListFileName(c));
            fs::copy_file(fs::path(VERBORA_SOURCE_DIR) / "assets/words" / name, dir_ / name);
        }
        home_ = fs::current_path();
    }
    void TearDown() override {
        fs::current_path(home_);
        ScreenTest::TearDown();
        support::removeTestDirectory(dir_);
    }

    fs::path dir_, home_;
};

TEST_F(OwnListTest, MadeThenCheckedThenAskedByTheGame) {
    std::vector<Entry> entries = weeksWords();
    ASSERT_EQ(entries.size(), 30u);
    {
        std::ofstream text(dir_ / "week.txt", std::ios::binary);
        text << "# Week 12, six letters\n\n";
        for (std::size_t i = 0; i < entries.size(); ++i) {
            text << entries[i].word << (i % 2 ? "\t" : ": ") << entries[i].clue << "\n";
        }
    }
    ToolRun made = verboraWords(dir_, {"make", "week.txt", "f6.001"});
    ASSERT_EQ(made.status, 0) << made.out;
    EXPECT_EQ(made.out, "f6.001: made from week.txt for \"6 letter words\"\n");
    ToolRun checked = verboraWords(dir_, {"check", "f6.001"});
    EXPECT_EQ(checked.status, 0);
    EXPECT_EQ(checked.out, "f6.001: nothing to report (\"6 letter words\")\n");

    // The game's own start-up read, in the list's directory.
    fs::current_path(dir_);
    words::loadWordLists();
    for (std::size_t i = 0; i < entries.size(); ++i) {
        std::string clue = entries[i].clue;
        std::size_t apostrophe = clue.find("\xE2\x80\x99");
        if (apostrophe != std::string::npos) clue.replace(apostrophe, 3, "'");
        EXPECT_EQ(words::wordLists[8][i + 1].word.str(), entries[i].word);
        EXPECT_EQ(words::wordLists[8][i + 1].clue.str(), clue);
    }

    // The question the game will ask, and its right word typed, then a wrong one.
    for (bool right : {true, false}) {
        platform::RandSeed = 1229;
        words::composeQuestion(8);
        words::Question coming = words::currentQuestion;
        std::string word = coming.choices[coming.answerPos].str();
        std::string typed = right ? word : "mitten";
        start("type " + typed + "\nkey Enter\nkey o");
        game::gameSettings.slotCategory[1] = 8;
        words::loadCategoryNames();
        platform::RandSeed = 1229;
        uint8_t outcome = 9;
        words::askQuestion(8, outcome, words::solitaireLayout);
        EXPECT_EQ(outcome, right ? words::outcomeCorrect : words::outcomeIncorrect) << typed;
        auto asked = std::find_if(entries.begin(), entries.end(),
                                  [&](const Entry &e) { return e.word == word; });
        ASSERT_NE(asked, entries.end()) << word << " is not a word of the text";
        std::string clue = asked->clue;
        clue.replace(clue.find("\xE2\x80\x99"), 3, "'");
        EXPECT_EQ(words::currentQuestion.text.str(), "Six letter word, crossword clue: " + clue);
        platform::CloseGraph();
    }
}

TEST_F(OwnListTest, ShippedListsHaveNothingToReport) {
    for (uint8_t c = 1; c <= words::categoryCount; ++c) {
        std::string name(words::wordListFileName(c));
        ToolRun checked = verboraWords(dir_, {"check", name});
        EXPECT_EQ(checked.status, 0) << name;
        EXPECT_EQ(checked.out.find(": error:"), std::string::npos) << checked.out;
        EXPECT_EQ(checked.out.find(": warning:"), std::string::npos) << checked.out;
        EXPECT_NE(checked.out.find(name + ": nothing to report"), std::string::npos)
            << checked.out;
    }
}

}  // namespace
