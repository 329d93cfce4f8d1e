// The eight word lists that ship with the game keep the rules of the format and of play.
#include <gtest/gtest.h>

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
};

const std::vector<ShippedList> shippedLists = {{1, 3}, {2, 4}, {3, 4}, {4, 4},
                                               {5, 4}, {6, 4}, {7, 5}, {8, 6}};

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
