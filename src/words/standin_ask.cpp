// Stand-in until asking lands.
#include "words/ask.h"

namespace words {
void askQuestion(uint8_t, uint8_t &outcome, uint8_t) { outcome = outcomeIncorrect; }
void drawCategoryBanner() {}
}  // namespace words
