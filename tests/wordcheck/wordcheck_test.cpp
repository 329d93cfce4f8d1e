// The word list checks: each finding on a small list made for it, the
// making of a list from plain text, and the categories by their names.
#include "wordcheck/wordcheck.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace {

using wordcheck::Finding;
using wordcheck::Severity;

// Categories are numbered from 1 but stored from index 0, so category(8) reads element 7. Nothing
// checks the range here: a caller has to pass a number that exists.
const wordcheck::Category &category(int number) {
    return wordcheck::categories()[number - 1];
}

// A clean list of category 8 (six letters, entries 1-30 asked) as word and
// clue lines, for a case to spoil before it is joined.
std::vector<std::string> cleanLines(int entries = 100) {
    std::vector<std::string> lines;
    for (int k = 1; k <= entries; ++k) {
        // The last two letters count in base 26, which keeps each word unique, lower case and six
        // letters long: entry 1 is "wordaa", entry 27 "wordba", entry 100 "worddv". A repeated
        // word or clue would be a finding of its own and spoil the clean list.
        std::string word = "word";
        word += char('a' + (k - 1) / 26);
        word += char('a' + (k - 1) % 26);
        lines.push_back(word);
        lines.push_back("Clue number " + std::to_string(k));
    }
    return lines;
}

// The last line gets its end too, so the text never stops in the middle of a line.
std::string joined(const std::vector<std::string> &lines, const std::string &end = "\r\n") {
    std::string bytes;
    for (const std::string &line : lines) bytes += line + end;
    return bytes;
}

// One spoiled list and the finding it must give. The list is held as a function, so it is built
// when its case runs and not while the table is being set up.
struct CheckCase {
    const char *name;
    std::function<std::string()> bytes;
    int line;
    Severity severity;
    const char *says;       // a part of the message
    std::size_t count = 1;  // findings in all, the one above among them
};

// Replaces one line of the full 100-entry list. LINE counts from 1 as in the findings: an odd
// number spoils a word, an even one a clue.
std::string withLine(int line, const std::string &text) {
    std::vector<std::string> lines = cleanLines();
    lines[line - 1] = text;
    return joined(lines);
}

// Each case breaks one rule and leaves the rest of the list clean, so that the number of findings
// can be checked exactly as well as the one described.
const CheckCase checkCases[] = {
    {"LinuxLineEnds", [] { return joined(cleanLines(), "\n"); }, 1, Severity::error,
     "200 lines end with LF alone"},
    {"OneLoneLineFeed",
     [] {
         std::string bytes = joined(cleanLines());
         std::size_t at = bytes.find("\r\n", bytes.find("Clue number 3"));
         return bytes.replace(at, 2, "\n");
     },
     6, Severity::error, "1 line ends with LF alone"},
    {"LongWord", [] { return withLine(5, "sevenses"); }, 5, Severity::error,
     "cut to its first 6 characters, \"sevens\""},
    {"LongClue", [] { return withLine(6, std::string(36, 'x')); }, 6, Severity::error,
     "the clue is cut to its first 35 characters"},
    {"CapitalInWord", [] { return withLine(7, "Norway"); }, 7, Severity::error,
     "has a capital letter"},
    {"TrailingBlank", [] { return withLine(9, "sheep "); }, 9, Severity::error,
     "starts or ends with a blank"},
    {"BlankInside", [] { return withLine(9, "ox cat"); }, 9, Severity::error, "holds a blank"},
    {"ShortFile",
     [] {
         std::vector<std::string> lines = cleanLines(29);
         return joined(lines);
     },
     58, Severity::error,
     "holds 29 entries, but questions of \"6 letter words\" are drawn "
     "from entries 1-30: 1 entry is missing"},
    {"EmptyEntryInRange",
     [] {
         std::vector<std::string> lines = cleanLines();
         lines[20] = lines[21] = "";
         return joined(lines);
     },
     21, Severity::error, "entry 11 is empty"},
    {"WordWithoutClue", [] { return withLine(4, ""); }, 4, Severity::error, "has no clue"},
    {"WordTwice", [] { return withLine(41, "wordaa"); }, 41, Severity::error,
     "\"wordaa\" is also entry 1 (line 1)"},
    {"WrongLength", [] { return withLine(11, "tiger"); }, 11, Severity::error,
     "has 5 characters; questions of \"6 letter words\" ask for 6"},
    {"CharacterTheFontLacks", [] { return withLine(12, "Caf\xE9 au lait"); }, 12, Severity::error,
     "the character 0xE9, which the game's font cannot show"},
    {"TabInClue", [] { return withLine(12, "Two\tparts"); }, 12, Severity::error,
     "the character 0x09"},
    {"EndOfDataEarly",
     [] {
         std::string bytes = joined(cleanLines());
         return bytes.insert(bytes.find("wordaf"), "\x1A");
     },
     11, Severity::error, "a Ctrl-Z character ends the data here", 2},
    {"AnswerInClue", [] { return withLine(14, "Garden wordag grows"); }, 14, Severity::warning,
     "gives the answer away"},
    {"ClueTwice", [] { return withLine(16, "Clue number 1"); }, 16, Severity::warning,
     "the same clue as entry 1 (line 2)"},
    {"LinesAfter200", [] { return joined(cleanLines()) + "extra\r\n"; }, 201, Severity::warning,
     "lines 201-201 are never read"},
};

class CheckFinding : public ::testing::TestWithParam<CheckCase> {};

// The count is asserted first, which also guarantees that findings[0] exists for the later
// message. The text listing all findings is only put together when that assertion fails.
TEST_P(CheckFinding, IsReportedOnItsLine) {
    const CheckCase &c = GetParam();
    std::vector<Finding> findings = wordcheck::checkList(c.bytes(), category(8));
    ASSERT_EQ(findings.size(), c.count) << [&] {
        std::string all;
        for (const Finding &f : findings) all += std::to_string(f.line) + ": " + f.message + "\n";
        return all;
    }();
    bool found = false;
    for (const Finding &f : findings) {
        // Line, severity and wording must all match on the same finding; its place among the
        // others does not matter.
        found |= f.line == c.line && f.severity == c.severity &&
                 f.message.find(c.says) != std::string::npos;
    }
    EXPECT_TRUE(found) << findings[0].line << ": " << findings[0].message;
    // A list with nothing but warnings must not count as having errors.
    EXPECT_EQ(wordcheck::hasErrors(findings), c.severity == Severity::error);
}

// The case's name becomes part of the test's name, so names must be unique and hold only letters
// and digits.
INSTANTIATE_TEST_SUITE_P(Findings, CheckFinding, ::testing::ValuesIn(checkCases),
                         [](const auto &info) { return std::string(info.param.name); });

TEST(Check, CleanListsInEveryLineEndTheGameReads) {
    // LF alone is left out here because it is an error, as the LinuxLineEnds case shows.
    EXPECT_TRUE(wordcheck::checkList(joined(cleanLines()), category(8)).empty());
    EXPECT_TRUE(wordcheck::checkList(joined(cleanLines(), "\r"), category(8)).empty());
    // A DOS editor's closing Ctrl-Z after the last line, and empty entries past the draw range.
    EXPECT_TRUE(wordcheck::checkList(joined(cleanLines(30)) + "\x1A", category(8)).empty());
}

TEST(Check, TheDrawRangeIsTheCategorys) {
    std::string list = joined(cleanLines(30));
    std::vector<std::string> three;
    // Category 1 draws from 91 entries of three letters. The first two letters come from k in base
    // 26, so the words run from "abx" to "dnx" without a repeat.
    for (int k = 1; k <= 91; ++k) {
        three.push_back(std::string(1, char('a' + k / 26 % 26)) + char('a' + k % 26) + "x");
        three.push_back("Clue " + std::to_string(k));
    }
    EXPECT_TRUE(wordcheck::checkList(joined(three), category(1)).empty());
    // 180 lines are 90 entries, exactly one short of the range.
    three.resize(180);
    std::vector<Finding> findings = wordcheck::checkList(joined(three), category(1));
    ASSERT_EQ(findings.size(), 1u);
    EXPECT_NE(findings[0].message.find("1 entry is missing"), std::string::npos);
    // Six-letter words in a four-letter category: every entry is the wrong length.
    findings = wordcheck::checkList(list, category(2));
    // Only a lower bound: each of the 30 words gives a finding, and others may stand beside them.
    EXPECT_GE(findings.size(), 30u);
}

// ---- make ----------------------------------------------------------------------------------

std::string plainText(int entries) {
    // A remark and an empty line come first, so entry n stands on line n + 2. Colons and tabs take
    // turns as separators, which puts both through every list made from this text.
    std::string text = "# Week 12\n\n";
    std::vector<std::string> lines = cleanLines(entries);
    for (int k = 0; k < entries; ++k) {
        text += lines[2 * k] + (k % 2 ? "\t" : ": ") + lines[2 * k + 1] + "\n";
    }
    return text;
}

TEST(Make, WritesTheGamesFormatThatChecksClean) {
    wordcheck::MadeList made = wordcheck::makeList(plainText(30), category(8));
    EXPECT_TRUE(made.findings.empty());
    std::string expected = joined(cleanLines(30));
    // The made list is filled up to 100 entries: each of the 70 missing ones is an empty word line
    // and an empty clue line.
    for (int k = 31; k <= 100; ++k) expected += "\r\n\r\n";
    EXPECT_EQ(made.bytes, expected);
    EXPECT_TRUE(wordcheck::checkList(made.bytes, category(8)).empty());
}

TEST(Make, WritesTypographyInTheFontsCharactersAndWarnsOfMarkedLetters) {
    std::string text = plainText(30);
    text +=
        "coffee\xC2\xA0:  \xE2\x80\x9C"
        "Caf\xC3\xA9\xE2\x80\x9D \xE2\x80\x93 it\xE2\x80\x99s "
        "open\xE2\x80\xA6\r\n";
    wordcheck::MadeList made = wordcheck::makeList(text, category(8));
    // Quotes, dash, ellipsis and the no-break blank are replaced without a finding; only the
    // letter that loses its accent is warned of.
    ASSERT_EQ(made.findings.size(), 1u);
    EXPECT_EQ(made.findings[0].line, 33);
    EXPECT_EQ(made.findings[0].severity, Severity::warning);
    EXPECT_NE(made.findings[0].message.find("U+00E9, written as \"e\""), std::string::npos);
    EXPECT_NE(made.bytes.find("\r\ncoffee\r\n\"Cafe\" - it's open...\r\n"), std::string::npos);
}

// LINE counts in the plain text given, not in the made list, and is 0 for a finding about the text
// as a whole.
struct MakeCase {
    const char *name;
    std::string text;
    int category;
    int line;
    const char *says;
};

const MakeCase makeCases[] = {
    {"TooFew", plainText(27), 8, 0,
     "holds 27 entries, but questions of \"6 letter words\" are "
     "drawn from entries 1-30: 3 more are needed"},
    {"TooMany", plainText(30) + plainText(71).substr(11), 8, 103, "the game reads 100 entries"},
    {"NoSeparator", plainText(30) + "lonely word\n", 8, 33, "no tab or colon"},
    {"NotUtf8", plainText(30) + "caf\xE9s: Coffee shops\n", 8, 33, "not valid UTF-8"},
    {"NoFontGlyph", plainText(30) + "sushis: \xE5\xAF\xBF\xE5\x8F\xB8\n", 8, 33,
     "U+5BFF, which the game's font cannot show"},
    {"Capital", plainText(30) + "Madrid: Spain's capital\n", 8, 33, "capital letter"},
    {"WrongLength", plainText(30) + "rome: Eternal city\n", 8, 33, "has 4 characters"},
    {"SameWord", plainText(30) + "wordab\tAgain\n", 8, 33, "also entry 2 (line 4)"},
    {"LongClue", plainText(30) + "wordzz: " + std::string(40, 'x') + "\n", 8, 33, "cut to"},
};

class MakeError : public ::testing::TestWithParam<MakeCase> {};

TEST_P(MakeError, StopsTheListWithTheLineOfTheText) {
    const MakeCase &c = GetParam();
    wordcheck::MadeList made = wordcheck::makeList(c.text, category(c.category));
    // One error is enough to give no list at all, not a partial one.
    EXPECT_TRUE(made.bytes.empty());
    ASSERT_TRUE(wordcheck::hasErrors(made.findings));
    bool found = false;
    // Other findings may stand beside the expected one: TooMany, for one, also repeats the words
    // of its first 30 entries.
    for (const Finding &f : made.findings) {
        if (f.severity == Severity::error && f.line == c.line &&
            f.message.find(c.says) != std::string::npos)
            found = true;
    }
    EXPECT_TRUE(found) << made.findings[0].line << ": " << made.findings[0].message;
}

INSTANTIATE_TEST_SUITE_P(Errors, MakeError, ::testing::ValuesIn(makeCases),
                         [](const auto &info) { return std::string(info.param.name); });

TEST(Categories, AreFoundByNumberFileAndName) {
    // A category answers to its number, its file name with or without a directory, or its title.
    struct {
        const char *name;
        int number;
    } cases[] = {{"1", 1},
                 {"f41.001", 2},
                 {"/home/ann/.local/share/verbora/f45.001", 6},
                 {"4 letter words 3", 4},
                 {"f6.001", 8},
                 {"6 letter words", 8}};
    for (const auto &c : cases) {
        const wordcheck::Category *found = wordcheck::findCategory(c.name);
        ASSERT_NE(found, nullptr) << c.name;
        EXPECT_EQ(found->number, c.number) << c.name;
    }
    // 0 and 9 lie just outside the numbers 1 to 8, and "f4.001" has the shape of a list's file
    // name without being one.
    for (const char *name : {"0", "9", "f4.001", "week.txt", ""}) {
        EXPECT_EQ(wordcheck::findCategory(name), nullptr) << name;
    }
    // The tests above build their lists to fit these values: the 91-entry list is clean only while
    // category 1 draws from 91.
    EXPECT_EQ(category(1).drawRange, 91);
    EXPECT_EQ(category(7).drawRange, 87);
    EXPECT_EQ(category(7).wordLength, 5u);
}

}  // namespace
