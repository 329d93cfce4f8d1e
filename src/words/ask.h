// Putting a question to the player and judging the answer.
#pragma once

#include <cstdint>

namespace words {

constexpr uint8_t boardLayout = 1;
constexpr uint8_t solitaireLayout = 2;

constexpr uint8_t outcomeIncorrect = 0;
constexpr uint8_t outcomeCorrect = 1;
constexpr uint8_t outcomeQuit = 2;

void askQuestion(uint8_t category, uint8_t &outcome, uint8_t layout);

// The solitaire banner naming the category of colour slot 1.
void drawCategoryBanner();

}  // namespace words
