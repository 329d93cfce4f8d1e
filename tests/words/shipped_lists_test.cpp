// The eight word lists that ship with the game keep the rules of the format and of play.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <fstream>
#include <iterator>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "words/wordlists.h"

namespace {

struct ShippedList {
    uint8_t category;
    std::size_t wordLength;
    int drawRange;  // entries 1..drawRange are asked
};

const std::vector<ShippedList> shippedLists = {{1, 3, 91}, {2, 4, 94}, {3, 4, 94}, {4, 4, 94},
                                               {5, 4, 94}, {6, 4, 94}, {7, 5, 87}, {8, 6, 30}};

std::string readBytes(const std::string &path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

std::string listPath(uint8_t category) {
    return std::string(VERBORA_SOURCE_DIR) + "/assets/words/" +
           std::string(words::wordListFileName(category));
}

// The lines of a CR LF file; fails the test on any other line end.
std::vector<std::string> crlfLines(const std::string &bytes) {
    std::vector<std::string> lines;
    std::size_t start = 0;
    while (start < bytes.size()) {
        std::size_t end = bytes.find("\r\n", start);
        if (end == std::string::npos) {
            ADD_FAILURE() << "last line has no CR LF";
            break;
        }
        lines.push_back(bytes.substr(start, end - start));
        start = end + 2;
    }
    return lines;
}

bool isLowerWord(const std::string &word, std::size_t length) {
    if (word.size() != length) return false;
    for (char c : word) {
        if (c < 'a' || c > 'z') return false;
    }
    return true;
}

TEST(ShippedLists, FormatAndContent) {
    std::map<std::string, uint8_t> fourLetterOwner;
    for (const ShippedList &shipped : shippedLists) {
        SCOPED_TRACE(listPath(shipped.category));
        std::vector<std::string> lines = crlfLines(readBytes(listPath(shipped.category)));
        ASSERT_EQ(lines.size(), 200u);
        std::set<std::string> wordsSeen, cluesSeen;
        for (std::size_t k = 1; k <= 100; ++k) {
            const std::string &word = lines[2 * k - 2];
            const std::string &clue = lines[2 * k - 1];
            EXPECT_TRUE(isLowerWord(word, shipped.wordLength)) << k << ": " << word;
            EXPECT_TRUE(wordsSeen.insert(word).second) << "word twice: " << word;
            EXPECT_TRUE(cluesSeen.insert(clue).second) << "clue twice: " << clue;
            EXPECT_FALSE(clue.empty()) << k;
            EXPECT_LE(clue.size(), words::clueLength) << clue;
            EXPECT_EQ(clue.find_first_of("\n\x1A"), std::string::npos) << clue;
            if (shipped.wordLength == 4) {
                auto [owner, fresh] = fourLetterOwner.emplace(word, shipped.category);
                EXPECT_TRUE(fresh) << word << " also in category " << int(owner->second);
            }
        }
    }
}

// The words of a dictionary file, one a line.
std::set<std::string> dictionary(const std::string &path) {
    std::ifstream in(path);
    std::set<std::string> words;
    for (std::string line; std::getline(in, line);) words.insert(line);
    return words;
}

std::vector<std::vector<std::string>> entriesOf(const ShippedList &shipped) {
    std::vector<std::string> lines = crlfLines(readBytes(listPath(shipped.category)));
    std::vector<std::vector<std::string>> entries;
    for (std::size_t k = 0; k + 1 < lines.size(); k += 2)
        entries.push_back({lines[k], lines[k + 1]});
    return entries;
}

std::string lowered(std::string text) {
    for (char &c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

// The runs of letters of TEXT, in lower case.
std::vector<std::string> letterRuns(const std::string &text) {
    std::vector<std::string> runs;
    std::string run;
    for (char c : text + " ") {
        if (std::isalpha(static_cast<unsigned char>(c))) {
            run += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        } else if (!run.empty()) {
            runs.push_back(run);
            run.clear();
        }
    }
    return runs;
}

// SCOWL's level of WORD: the smallest size of its English word lists that
// holds it (10 the most common words ... 95 the rarest); 0 when none does.
int scowlLevel(const std::string &word) {
    static std::map<std::string, int> levels;
    if (levels.empty()) {
        for (int size : {95, 80, 70, 60, 55, 50, 40, 35, 20, 10}) {
            std::ifstream in("/usr/share/dict/scowl/english-words." + std::to_string(size),
                             std::ios::binary);
            for (std::string line; std::getline(in, line);) levels[line] = size;
        }
    }
    auto found = levels.find(word);
    return found == levels.end() ? 0 : found->second;
}

// Every answer is a word of both Debian dictionaries and of SCOWL's English
// word lists, which hold the words spelled alike in the US, the UK, Canada
// and Australia: "gray" (US only), "grey" (UK only) and variants such as
// "cozy"/"cosy" are not among them.
TEST(ShippedLists, AnswersAreInTheDictionaries) {
    std::set<std::string> american = dictionary("/usr/share/dict/american-english");
    std::set<std::string> british = dictionary("/usr/share/dict/british-english");
    ASSERT_GT(american.size(), 50000u) << "install wamerican (scripts/install-deps)";
    ASSERT_GT(british.size(), 50000u) << "install wbritish (scripts/install-deps)";
    ASSERT_EQ(scowlLevel("the"), 10) << "install scowl (scripts/install-deps)";
    for (const ShippedList &shipped : shippedLists) {
        for (const auto &entry : entriesOf(shipped)) {
            EXPECT_TRUE(american.count(entry[0])) << entry[0] << " is not in american-english";
            EXPECT_TRUE(british.count(entry[0])) << entry[0] << " is not in british-english";
            EXPECT_NE(scowlLevel(entry[0]), 0)
                << entry[0] << " is in no SCOWL English word list: a spelling of one country, "
                << "a variant, or unknown";
        }
    }
}

// No clue holds its answer or a word that starts with it (a plural, "vineyard"
// for "vine"); every clue shows in the game's font (printable ASCII); no list
// opens more than three clues with the same word.
TEST(ShippedLists, CluesKeepTheAnswerAndVariety) {
    for (const ShippedList &shipped : shippedLists) {
        std::map<std::string, int> openings;
        for (const auto &entry : entriesOf(shipped)) {
            const std::string &word = entry[0], &clue = entry[1];
            for (const std::string &run : letterRuns(clue)) {
                EXPECT_NE(run.rfind(word, 0), 0u) << word << " in its clue \"" << clue << "\"";
            }
            for (char c : clue) EXPECT_TRUE(c >= 0x20 && c <= 0x7E) << clue;
            std::string first = clue.substr(0, clue.find(' '));
            first.erase(std::remove_if(first.begin(), first.end(),
                                       [](char c) { return c == '"' || c == ','; }),
                        first.end());
            openings[lowered(first)] += 1;
        }
        for (const auto &[opening, count] : openings) {
            EXPECT_LE(count, 3) << listPath(shipped.category) << ": " << count
                                << " clues open with \"" << opening << "\"";
        }
    }
}

// The five four-letter lists are a ladder: the median SCOWL level of the
// asked answers rises from each list to the next.
TEST(ShippedLists, FourLetterListsRiseInRarity) {
    ASSERT_EQ(scowlLevel("the"), 10) << "install scowl (scripts/install-deps)";
    int below = 0;
    for (const ShippedList &shipped : shippedLists) {
        std::vector<int> levels;
        auto entries = entriesOf(shipped);
        for (int k = 0; k < shipped.drawRange && k < int(entries.size()); ++k) {
            int level = scowlLevel(entries[k][0]);
            EXPECT_NE(level, 0) << entries[k][0] << " is in no SCOWL English word list";
            levels.push_back(level);
        }
        std::sort(levels.begin(), levels.end());
        int median = levels.empty() ? 0 : levels[(levels.size() - 1) / 2];
        if (shipped.wordLength != 4) continue;
        EXPECT_GT(median, below) << listPath(shipped.category)
                                 << " is no harder than the list below";
        below = median;
    }
}

TEST(ShippedLists, ParseIntoFullEntries) {
    for (const ShippedList &shipped : shippedLists) {
        words::WordList list;
        words::parseWordList(readBytes(listPath(shipped.category)), list);
        for (int k = 1; k <= words::entriesPerList; ++k) {
            EXPECT_EQ(list[k].word.size(), shipped.wordLength) << int(shipped.category) << "/" << k;
            EXPECT_FALSE(list[k].clue.empty()) << int(shipped.category) << "/" << k;
        }
    }
}

}  // namespace
