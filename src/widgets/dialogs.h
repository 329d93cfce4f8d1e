// The modal message and choice dialogs. Coordinates are relative to the
// current viewport.
#pragma once

#include <cstdint>
#include <string_view>

namespace widgets {

// Yes/No question; answer is 1 for Yes, 0 for No.
void askYesNo(int x, int y, uint8_t &answer, std::string_view question);

// "Click the OK button to continue" with its top-left corner at (x, y).
void showContinueBox(int x, int y);

// The verdict box after an answer; layout is words::boardLayout or
// words::solitaireLayout.
void messageBox(bool correct, std::string_view firstLine, std::string_view secondLine,
                uint8_t layout);

// A number from 1 to 4; leaves the "One moment please ..." box on the screen.
int chooseNumber(int x, int y, std::string_view prompt);

}  // namespace widgets
