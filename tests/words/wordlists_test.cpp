// Reading word list files: the line format, short and odd files, the shipped lists.
#include "words/wordlists.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <string>
#include <vector>

#include "platform/boot/testing.h"
#include "platform/dos/console.h"

namespace {

using words::WordList;

// A list file of LINES, each ended by END.
std::string fileOf(const std::vector<std::string> &lines, const std::string &end = "\r\n") {
    std::string bytes;
    // The last line gets END too, so a file built here never stops in mid-line; cases that need an
    // unfinished last line spell out their bytes.
    for (const std::string &line : lines) bytes += line + end;
    return bytes;
}

// Lines "wK" and "cK" for entries 1 .. ENTRIES.
std::vector<std::string> numberedLines(int entries) {
    std::vector<std::string> lines;
    // Entry k takes two lines, word then clue, at indexes 2k-2 and 2k-1. So 75 entries give 150
    // lines, and index 8 is the word of entry 5.
    for (int k = 1; k <= entries; ++k) {
        lines.push_back("w" + std::to_string(k));
        lines.push_back("c" + std::to_string(k));
    }
    return lines;
}

// Parses BYTES into a list that already holds text in its first word and its last clue. Input that
// runs out early must therefore blank the remaining entries, not just leave them alone.
WordList parsed(const std::string &bytes) {
    WordList list;
    list[1].word = "stale";  // parsing must overwrite what was there
    list[100].clue = "stale";
    words::parseWordList(bytes, list);
    return list;
}

// The expected fields cover the first three lines of the data. word2 shows where the parser thinks
// the third line starts, which catches a line end that was split or swallowed wrongly.
struct LineCase {
    const char *name;
    std::string bytes;
    std::string word1;
    std::string clue1;
    std::string word2;
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// LineCase. Printing the name keeps control bytes out of the test output.
void PrintTo(const LineCase &c, std::ostream *os) {
    *os << c.name;
}

class LineFormat : public ::testing::TestWithParam<LineCase> {};

TEST_P(LineFormat, FirstEntries) {
    const LineCase &c = GetParam();
    WordList list = parsed(c.bytes);
    EXPECT_EQ(list[1].word.view(), c.word1);
    EXPECT_EQ(list[1].clue.view(), c.clue1);
    EXPECT_EQ(list[2].word.view(), c.word2);
}

// Words keep 6 characters and clues 35; the rest of a long line is dropped up to its CR and does
// not spill over: "abcdefgh" gives "abcdef" and the next line is still "clue". Without a CR the
// whole file is one line, so "one\ntwo\nthree\n" gives the word "one\ntw", the LF counting as a
// character. The Ctrl-Z literal is split in two because the letters of "def" would otherwise be
// read as more hex digits of the escape. GoogleTest accepts only letters, digits and underscores
// in the names.
INSTANTIATE_TEST_SUITE_P(
    Cases, LineFormat,
    ::testing::Values(
        LineCase{"EightLetterWordKeepsSix", "abcdefgh\r\nclue\r\nnext\r\n", "abcdef", "clue",
                 "next"},
        LineCase{"FiftyCharacterClueKeeps35", "word\r\n" + std::string(50, 'x') + "\r\nnext\r\n",
                 "word", std::string(35, 'x'), "next"},
        LineCase{"TrailingBlanksKept", "ab  \r\n clue \r\n", "ab  ", " clue ", ""},
        LineCase{"CrAloneEndsLine", "ab\rcd\ref\r", "ab", "cd", "ef"},
        LineCase{"LfAfterCrBelongsToLineEnd", "ab\r\ncd\r\n", "ab", "cd", ""},
        LineCase{"OnlyOneLfBelongsToLineEnd", "ab\r\n\ncd\r\n", "ab", "\ncd", ""},
        LineCase{"LoneLfIsACharacter", "a\nb\r\nclue\r\n", "a\nb", "clue", ""},
        LineCase{"LfOnlyFileIsOneLongLine", "one\ntwo\nthree\n", "one\ntw", "", ""},
        LineCase{"CtrlZMidLineEndsData",
                 "abc\x1A"
                 "def\r\nclue\r\n",
                 "abc", "", ""},
        LineCase{"EmptyFile", "", "", "", ""},
        LineCase{"LastLineWithoutEnd", "ab\r\ncd", "ab", "cd", ""},
        LineCase{"EightBitCharactersKept", "\x82t\xE9\r\n\xFF\r\n", "\x82t\xE9", "\xFF", ""}),
    [](const ::testing::TestParamInfo<LineCase> &info) { return std::string(info.param.name); });

TEST(WordListFile, OneHundredFiftyLinesFillSeventyFiveEntries) {
    WordList list = parsed(fileOf(numberedLines(75)));
    EXPECT_EQ(list[75].word.view(), "w75");
    EXPECT_EQ(list[75].clue.view(), "c75");
    // Entry 100 matters most here, since its clue held old text before parsing.
    for (int k = 76; k <= 100; ++k) {
        EXPECT_TRUE(list[k].word.empty()) << k;
        EXPECT_TRUE(list[k].clue.empty()) << k;
    }
}

TEST(WordListFile, LoneCtrlZOnLineNineEndsData) {
    std::vector<std::string> lines = numberedLines(100);
    // Index 8 is the word line of entry 5, so entries 1 to 4 are complete and the 191 lines after
    // it must have no effect.
    lines[8] = "\x1A";
    WordList list = parsed(fileOf(lines));
    EXPECT_EQ(list[4].word.view(), "w4");
    EXPECT_EQ(list[4].clue.view(), "c4");
    for (int k = 5; k <= 100; ++k) {
        EXPECT_TRUE(list[k].word.empty()) << k;
        EXPECT_TRUE(list[k].clue.empty()) << k;
    }
}

TEST(WordListFile, LinesAfter200AreIgnored) {
    // 105 entries make 210 lines, ten more than the 100 entries of a list can take. Cutting to 200
    // lines must give the same list.
    std::vector<std::string> lines = numberedLines(105);
    WordList full = parsed(fileOf(lines));
    lines.resize(200);
    WordList exact = parsed(fileOf(lines));
    for (int k = 1; k <= 100; ++k) {
        EXPECT_EQ(full[k].word, exact[k].word) << k;
        EXPECT_EQ(full[k].clue, exact[k].clue) << k;
    }
    // The loop would also pass if both lists were wrong in the same way, so the last entry is
    // checked against fixed text.
    EXPECT_EQ(full[100].word.view(), "w100");
    EXPECT_EQ(full[100].clue.view(), "c100");
}

TEST(WordListFile, FileNamesByCategory) {
    const std::vector<std::string> expected = {"f3.001",  "f41.001", "f42.001", "f43.001",
                                               "f44.001", "f45.001", "f5.001",  "f6.001"};
    for (uint8_t c = 1; c <= 8; ++c) EXPECT_EQ(words::wordListFileName(c), expected[c - 1]);
    // 0 and 9 lie just outside the valid categories 1 to 8 and give an empty name.
    EXPECT_TRUE(words::wordListFileName(0).empty());
    EXPECT_TRUE(words::wordListFileName(9).empty());
}

TEST(CategoryNames, FixedDisplayNames) {
    words::loadCategoryNames();
    const std::vector<std::string> expected = {
        "3 letter words",   "4 letter words 1", "4 letter words 2", "4 letter words 3",
        "4 letter words 4", "4 letter words 5", "5 letter words",   "6 letter words"};
    for (uint8_t c = 1; c <= 8; ++c) EXPECT_EQ(words::categoryNames[c].view(), expected[c - 1]);
}

// Runs the loader in a fresh temporary directory holding the files a test writes.
class LoadWordLists : public ::testing::Test {
protected:
    // The list names carry no directory, so the current directory decides which files the loader
    // opens. The process id and test name keep parallel runs apart, and remove_all clears
    // leftovers of an earlier run with the same id.
    void SetUp() override {
        original_ = std::filesystem::current_path();
        dir_ = std::filesystem::temp_directory_path() /
               ("verbora-words-" + std::to_string(::getpid()) + "-" +
                ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::remove_all(dir_);
        std::filesystem::create_directories(dir_);
        std::filesystem::current_path(dir_);
        platform::testing::startScript("");
        platform::testing::setHaltThrows(true);
    }
    // The working directory is restored before the temporary one is deleted, so the process is
    // never left in a directory that no longer exists.
    void TearDown() override {
        platform::testing::setHaltThrows(false);
        std::filesystem::current_path(original_);
        std::filesystem::remove_all(dir_);
    }

    void writeList(uint8_t category, const std::string &bytes) {
        // Binary mode keeps CR and LF bytes as given. The temporary stream closes at the end of
        // the statement, so the data is in the file before load() runs.
        std::ofstream(std::string(words::wordListFileName(category)), std::ios::binary) << bytes;
    }

    // Runs loadWordLists; answers the exit status it halted with, or -1.
    int load() {
        // With setHaltThrows(true) from SetUp, a halt arrives here as an exception instead of
        // ending the test program. -1 means the loader returned normally, which differs from a
        // halt with status 0.
        try {
            words::loadWordLists();
        } catch (const platform::testing::HaltCalled &halt) {
            return halt.exitCode;
        }
        return -1;
    }

    std::filesystem::path original_;
    std::filesystem::path dir_;
};

TEST_F(LoadWordLists, ReadsAllEightInCategoryOrder) {
    for (uint8_t c = 1; c <= 8; ++c) {
        // The text differs per category, so a list stored in the wrong slot shows up.
        writeList(c, fileOf({"word" + std::to_string(c), "clue" + std::to_string(c)}));
    }
    EXPECT_EQ(load(), -1);
    for (uint8_t c = 1; c <= 8; ++c) {
        EXPECT_EQ(words::wordLists[c][1].word.view(), "word" + std::to_string(c));
        EXPECT_EQ(words::wordLists[c][1].clue.view(), "clue" + std::to_string(c));
        EXPECT_TRUE(words::wordLists[c][2].word.empty());
    }
    EXPECT_TRUE(platform::testing::consoleLines().empty());
}

TEST_F(LoadWordLists, MissingF45EndsWithStatusTwoAfterFiveLists) {
    for (uint8_t c = 1; c <= 8; ++c) {
        // Category 6 is f45.001. The old word placed in each list shows afterwards which lists the
        // loader reached.
        if (c != 6) writeList(c, fileOf({"new" + std::to_string(c), "clue"}));
        words::wordLists[c][1].word = "old";
    }
    EXPECT_EQ(load(), 2);
    for (uint8_t c = 1; c <= 5; ++c)
        EXPECT_EQ(words::wordLists[c][1].word.view(), "new" + std::to_string(c));
    // Loading stops at the first missing file: lists 7 and 8 keep their old word although their
    // files exist.
    for (uint8_t c = 6; c <= 8; ++c) EXPECT_EQ(words::wordLists[c][1].word.view(), "old") << int(c);
    const auto &lines = platform::testing::consoleLines();
    ASSERT_EQ(lines.size(), 1u);
    // rfind with position 0 can match only at the start, so this is a prefix test.
    EXPECT_EQ(lines[0].rfind("Runtime error 002 at ", 0), 0u) << lines[0];
    EXPECT_EQ(lines[0].back(), '.');
}

TEST_F(LoadWordLists, UnreadableListIsAnIoError) {
    // The other seven files exist, though empty, so only category 1 can cause the halt.
    for (uint8_t c = 2; c <= 8; ++c) writeList(c, "");
    std::filesystem::create_directory("f3.001");  // a directory cannot be read as a list
    int status = load();
    // The exact error number is left open; the loader just has to halt with a status other than 0.
    EXPECT_NE(status, -1);
    EXPECT_NE(status, 0);
    ASSERT_EQ(platform::testing::consoleLines().size(), 1u);
    EXPECT_EQ(platform::testing::consoleLines()[0].rfind("Runtime error ", 0), 0u);
}

TEST_F(LoadWordLists, PipeWithoutWriterReadsAsEmptyList) {
    for (uint8_t c = 2; c <= 8; ++c) writeList(c, fileOf({"word", "clue"}));
    // A blocking open of a pipe for reading waits until a writer appears, and none ever does here.
    // A loader that opened it that way would hang this test.
    ASSERT_EQ(::mkfifo("f3.001", 0600), 0);
    words::wordLists[1][1].word = "old";
    EXPECT_EQ(load(), -1);
    EXPECT_TRUE(words::wordLists[1][1].word.empty());
    // The last list being filled shows that loading went on past the empty one.
    EXPECT_EQ(words::wordLists[8][1].word.view(), "word");
}

TEST_F(LoadWordLists, ExitProceduresStillRun) {
    bool ran = false;
    platform::AddExitProc([&ran] { ran = true; });
    // No files were written, so the first list is already missing and the loader halts with 2. The
    // exit procedure must have run by the time load() returns.
    EXPECT_EQ(load(), 2);
    EXPECT_TRUE(ran);
}

}  // namespace
