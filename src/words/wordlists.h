// The eight category word lists and the category names.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "platform/dos/text.h"

namespace words {

constexpr uint8_t categoryCount = 8;
constexpr int entriesPerList = 100;
constexpr int linesPerList = 2 * entriesPerList;
constexpr std::size_t wordLength = 6;
constexpr std::size_t clueLength = 35;
constexpr std::size_t categoryNameLength = 20;

struct WordEntry {
    platform::Text<clueLength> clue;
    platform::Text<wordLength> word;
};

// Entries 1-100 in file order; element 0 is unused.
using WordList = std::array<WordEntry, entriesPerList + 1>;

// Indexed by category number 1-8; element 0 is unused.
extern std::array<WordList, categoryCount + 1> wordLists;
extern std::array<platform::Text<categoryNameLength>, categoryCount + 1> categoryNames;

// The file of category 1-8 ("f3.001" ... "f6.001"); empty for any other number.
std::string_view wordListFileName(uint8_t category);

// Fill LIST from the bytes of a list file: lines end with CR (an LF right
// after it belongs to the line end), Ctrl-Z ends the data, word lines keep
// their first 6 characters and clue lines their first 35, missing lines give
// empty fields and lines after 200 are ignored.
void parseWordList(std::string_view bytes, WordList &list);

// Read f3.001 ... f6.001 into the word lists; an I/O failure ends the program
// with the run-time error report.
void loadWordLists();

// Set the eight display names of the categories.
void loadCategoryNames();

}  // namespace words
