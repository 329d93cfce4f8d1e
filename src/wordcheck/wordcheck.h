// Checking a word list file as the game will read it, and making one from a
// plain text of "word<TAB>clue" or "word: clue" lines. Pure functions over
// bytes: no files, no console, no platform calls; findings carry line numbers.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace wordcheck {

// What the game does with the eight lists: file, name, the word length its
// questions announce and the entries 1..drawRange its questions are drawn from.
struct Category {
    int number;  // 1-8
    std::string_view fileName;
    std::string_view displayName;
    std::size_t wordLength;
    int drawRange;
};

constexpr int entriesPerList = 100;
constexpr int linesPerList = 2 * entriesPerList;
constexpr std::size_t wordLimit = 6;   // characters of a word line the game keeps
constexpr std::size_t clueLimit = 35;  // characters of a clue line the game keeps

// Categories 1-8 in order.
const std::vector<Category> &categories();

// The category named by NAME: its number ("4"), its file name ("f43.001",
// also as the last part of a path) or its display name ("4 letter words 3");
// nullptr when none is.
const Category *findCategory(std::string_view name);

enum class Severity { warning, error };

struct Finding {
    int line;  // 1-based line of the checked text; 0 for the file as a whole
    Severity severity;
    std::string message;
};

// What the game would make of BYTES as the list of CATEGORY, by the lines the
// game reads (ending in CR, an LF right after a CR belonging to the line end).
std::vector<Finding> checkList(std::string_view bytes, const Category &category);

struct MadeList {
    std::string bytes;  // the list in the game's format; empty when an error was found
    std::vector<Finding> findings;
};

// The game's format (CR line ends, 100 entries, one byte a character) made
// from TEXT, plain UTF-8 with one "word<TAB>clue" or "word: clue" a line;
// blank lines and lines starting with '#' are skipped. The findings are those
// of checkList, by the lines of TEXT.
MadeList makeList(std::string_view text, const Category &category);

bool hasErrors(const std::vector<Finding> &findings);

}  // namespace wordcheck
