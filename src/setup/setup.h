// The setup dialogs and the category chooser.
#pragma once

#include <cstdint>

namespace setup {

// What the board game does when a number of players is chosen in its setup
// dialog: start a new game at once, with the dialog still open.
using NewGameStarter = void (*)();

// The board game's setup dialog, drawn in the board viewport (93, 140)-(548, 396).
void runBoardSetup(NewGameStarter startNewGame);
// The Questions mode's setup dialog, drawn in the viewport (210, 140)-(430, 396).
void runSolitaireSetup();

// Choose the category of one colour slot (1-5).
void chooseCategory(int colourSlot);

// Five different categories, 1-8, for the five colour slots.
void pickRandomCategories();
// A random category, 1-8, for colour slot 1; it may be the one it had.
void pickRandomCategory();

// Whether a pointer EVENT with the pointer at screen (x, y) ends the wait of
// the board setup: any key, or a click in one of its four hit areas.
bool boardSetupTakes(int16_t event, int16_t x, int16_t y);
// The same for the Questions setup: any key, or a click in its two columns.
bool solitaireSetupTakes(int16_t event, int16_t x, int16_t y);

// The letter (1 = A ... 10 = J) whose click band holds viewport x C on the
// chooser's box row, or 0 when none does.
int chooserLetterAt(int c);

}  // namespace setup

namespace setup::detail {

// Tests make the buffer that "Cat" saves the board area into unobtainable.
void setCatBufferUnavailable(bool unavailable);

// How often each dialog has drawn its fixed part since the program started.
int boardSetupFixedDraws();
int solitaireSetupFixedDraws();

}  // namespace setup::detail
