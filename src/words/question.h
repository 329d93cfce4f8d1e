// Composing a question from a category's word list.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <string_view>

#include "platform/dos/text.h"
#include "words/wordlists.h"

namespace words {

constexpr std::size_t questionTextLength = 80;
constexpr int choiceCount = 4;

struct Question {
    platform::Text<questionTextLength> text;
    std::array<platform::Text<wordLength>, choiceCount + 1> choices;  // 1-4; element 0 unused
    uint8_t answerPos = 0;                                            // 1-4
};

extern Question currentQuestion;

// The entries questions of category 1-8 draw from: 1 .. drawRange.
int drawRange(uint8_t category);

// The sentence start of a question of category 1-8, ending in a blank.
std::string_view questionPrefix(uint8_t category);

// Fill currentQuestion for category 1-8 with a random clue of its list and
// four choices, one of them the clue's word at answerPos.
void composeQuestion(uint8_t category);

// The same from the draws of RANDOM (a stand-in for Random(n): 0 .. n - 1),
// taken in the same order.
void composeQuestion(uint8_t category, const std::function<int(int)> &random);

}  // namespace words
