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

#include "platform/dos/console.h"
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

// Runs the tool inside DIR, so the file names in ARGS can be relative to it, and reads the output
// back once the program has ended.
ToolRun verboraWords(const fs::path &dir, std::vector<std::string> args) {
    fs::path program = fs::path(VERBORA_GAME_DIR) / "verbora-words";
    // EXPECT rather than ASSERT, because ASSERT can only be used in a function that returns
    // nothing.
    EXPECT_TRUE(fs::exists(program)) << "build verbora-words first";
    ToolRun run;
    run.status =
        support::runProgram({program.string(), std::move(args), dir, {}, dir / "out.txt", {}}, 30);
    run.out = support::fileText(dir / "out.txt");
    return run;
}

// The week's words: six letters each, with a typographic apostrophe that the
// list gets in ASCII.
struct Entry {
    std::string word, clue;
};
// Gives 30 entries, as many as the six-letter category draws from. Each clue must hold exactly one
// typographic apostrophe, because the game test replaces one in the clue it looks up without
// checking that it is there.
std::vector<Entry> weeksWords() {
    const char *words[] = {"anchor", "bishop", "candle", "dragon", "empire", "falcon", "goblet",
                           "harbor", "island", "jigsaw", "kettle", "lagoon", "meadow", "napkin",
                           "oyster", "parrot", "quiver", "rocket", "saddle", "tunnel", "umpire",
                           "velvet", "walrus", "yogurt", "zipper", "basket", "copper", "donkey"};
    std::vector<Entry> entries;
    for (const char *word : words) {
        // The size is read before the entry is added, so the numbers run from 1: "anchor" gets
        // word 1, "donkey" word 28.
        entries.push_back(
            {word, "Week 12\xE2\x80\x99s word " + std::to_string(entries.size() + 1)});
    }
    entries.push_back({"ginger", "Root in a spice cake\xE2\x80\x99s batter"});
    entries.push_back({"pepper", "Salt\xE2\x80\x99s partner"});
    return entries;
}

class OwnListTest : public ScreenTest {
protected:
    // mkdtemp writes the directory's final name over the X's, so the pattern has to be a writable
    // string. All the shipped lists are copied there, which lets a test overwrite one and still
    // have the game load the full set.
    void SetUp() override {
        std::string pattern = "/tmp/own-list-test-XXXXXX";
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        dir_ = pattern;
        for (uint8_t c = 1; c <= words::categoryCount; ++c) {
            std::string name(words::wordListFileName(c));
            fs::copy_file(fs::path(VERBORA_SOURCE_DIR) / "assets/words" / name, dir_ / name);
        }
        // A test may change the current directory, so the old one is kept for TearDown.
        home_ = fs::current_path();
    }
    void TearDown() override {
        // Leave the test directory before it is removed; otherwise the process would stand in a
        // directory that no longer exists and later relative paths would fail.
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
        // The stream lives only in this block: it is closed, and the text fully written, before
        // the tool reads it.
        std::ofstream text(dir_ / "week.txt", std::ios::binary);
        text << "# Week 12, six letters\n\n";
        for (std::size_t i = 0; i < entries.size(); ++i) {
            // Even entries get a colon and a blank, odd ones a tab, so both separators are tried
            // in one text.
            text << entries[i].word << (i % 2 ? "\t" : ": ") << entries[i].clue << "\n";
        }
    }
    // Replaces the copied six-letter list. Everything after this depends on the new file, hence
    // the ASSERT.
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
        // The three bytes of the typographic apostrophe become the single ASCII one that the list
        // should hold.
        if (apostrophe != std::string::npos) clue.replace(apostrophe, 3, "'");
        // List entries count from 1, so entry i of the text is at i + 1; 8 is the six-letter
        // category.
        EXPECT_EQ(words::wordLists[8][i + 1].word.str(), entries[i].word);
        EXPECT_EQ(words::wordLists[8][i + 1].clue.str(), clue);
    }

    // The question the game will ask, and its right word typed, then a wrong one.
    for (bool right : {true, false}) {
        // The seed is set here and again before askQuestion, so both compose the same question and
        // the right word can be read in advance.
        platform::RandSeed = 1229;
        words::composeQuestion(8);
        words::Question coming = words::currentQuestion;
        std::string word = coming.choices[coming.answerPos].str();
        // "mitten" has six letters too but is not among the week's words, so it is wrong whatever
        // is asked.
        std::string typed = right ? word : "mitten";
        start("type " + typed + "\nkey Enter\nkey o");
        game::gameSettings.slotCategory[1] = 8;
        words::loadCategoryNames();
        platform::RandSeed = 1229;
        // Neither expected outcome is 9, so an outcome that askQuestion left untouched would fail
        // the test.
        uint8_t outcome = 9;
        words::askQuestion(8, outcome, words::solitaireLayout);
        EXPECT_EQ(outcome, right ? words::outcomeCorrect : words::outcomeIncorrect) << typed;
        auto asked = std::find_if(entries.begin(), entries.end(),
                                  [&](const Entry &e) { return e.word == word; });
        // Stops before the iterator is used: the end of the entries has no clue to read.
        ASSERT_NE(asked, entries.end()) << word << " is not a word of the text";
        std::string clue = asked->clue;
        clue.replace(clue.find("\xE2\x80\x99"), 3, "'");
        EXPECT_EQ(words::currentQuestion.text.str(), "Six letter word, crossword clue: " + clue);
        platform::CloseGraph();
    }
}

// The exit status and what stays on disk, for each way a command can end.
TEST_F(OwnListTest, CommandsEndWithTheirStatus) {
    // The unnamed stream is destroyed at the end of the statement, which closes the file before a
    // command reads it.
    std::ofstream(dir_ / "bad.txt")
        << "# two entries only\nanchor: Ship's hook\nbishop: Chess piece\n";
    std::string warned;
    // Makes 30 different six-letter words by counting in base 26, low letter first: 1 gives
    // "wordba", 26 "wordab" and 30 "wordeb".
    for (int k = 1; k <= 30; ++k)
        warned += "word" + std::string(1, char('a' + k % 26)) + char('a' + k / 26) + ": Clue " +
                  std::to_string(k) + "\n";
    warned += "wordzz: The wordzz again\n";  // its own answer in the clue: a warning
    std::ofstream(dir_ / "warned.txt") << warned;
    std::string shipped = support::fileText(dir_ / "f6.001");
    // The order matters: the make that fails comes before the one that succeeds, so the list can
    // still be compared with the shipped one after the failure. Status 1 goes with faults found in
    // a list or text, 2 with a command that cannot be carried out as given.
    struct Case {
        std::vector<std::string> args;
        int status;
        const char *says;  // in the output or the error output
    } cases[] = {
        {{"check", "f3.001"}, 0, "nothing to report"},
        {{"check", "f3.001", "2"}, 1, "questions of \"4 letter words 1\" ask for 4"},
        {{"check", "missing.001", "5"}, 2, "cannot read missing.001"},
        {{"check", ".", "5"}, 2, "not a regular file"},
        {{"check", "bad.txt"}, 2, "which category is bad.txt for?"},
        {{"check", "f6.001", "9"}, 2, "no category is called \"9\""},
        {{"frobnicate"}, 2, "Usage: verbora-words"},
        {{"make", "bad.txt"}, 2, "Usage: verbora-words"},
        {{"make", "bad.txt", "f6.001"}, 1, "28 more are needed"},
        {{"make", "warned.txt", "f6.001"}, 0, "1 warning"},
    };
    for (const Case &c : cases) {
        fs::path program = fs::path(VERBORA_GAME_DIR) / "verbora-words";
        int status = support::runProgram(
            {program.string(), c.args, dir_, {}, dir_ / "out.txt", dir_ / "err.txt"}, 30);
        // The expected words may be in either stream, so the two are searched together.
        std::string said =
            support::fileText(dir_ / "out.txt") + support::fileText(dir_ / "err.txt");
        EXPECT_EQ(status, c.status) << c.args[0] << " " << c.args.back() << ": " << said;
        EXPECT_NE(said.find(c.says), std::string::npos) << c.says << " not in: " << said;
        // The size test leaves out the make without a target, which names no list to protect.
        if (c.args[0] == "make" && c.args.size() > 2 && c.status == 1) {
            EXPECT_EQ(support::fileText(dir_ / "f6.001"), shipped) << "written despite errors";
        }
    }
    EXPECT_NE(support::fileText(dir_ / "f6.001"), shipped) << "the warned list was not written";
    EXPECT_FALSE(fs::exists(dir_ / "f6.001.new"));
}

TEST_F(OwnListTest, ShippedListsHaveNothingToReport) {
    for (uint8_t c = 1; c <= words::categoryCount; ++c) {
        std::string name(words::wordListFileName(c));
        ToolRun checked = verboraWords(dir_, {"check", name});
        EXPECT_EQ(checked.status, 0) << name;
        // The status alone would not be enough: the make with a warning above also ends with 0.
        // The output is therefore searched for both kinds of report.
        EXPECT_EQ(checked.out.find(": error:"), std::string::npos) << checked.out;
        EXPECT_EQ(checked.out.find(": warning:"), std::string::npos) << checked.out;
        EXPECT_NE(checked.out.find(name + ": nothing to report"), std::string::npos) << checked.out;
    }
}

}  // namespace
