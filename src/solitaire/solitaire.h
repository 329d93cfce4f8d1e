// The Questions game: one player asks for clues of one category, types the
// words and keeps a tally of correct and incorrect answers.
#pragma once

#include <cstdint>
#include <functional>

namespace solitaire {

// The commands of the command bar.
constexpr uint8_t askCommand = 1;
constexpr uint8_t setUpCommand = 2;
constexpr uint8_t instrCommand = 3;
constexpr uint8_t quitCommand = 9;
constexpr uint8_t noCommand = 0;  // the event means nothing to the command bar

// One game, from the crossword picture until "Quit" is confirmed; called by
// the main menu with the whole screen as viewport, and leaves it so.
void playSolitaire();

// The tally panel in the two bottom corners.
void drawTally(uint8_t incorrect, uint8_t correct);

// Keep the picture right of the correct field, where a count of two or more
// digits reaches, so that drawTally wipes the old count there as well; and
// give it back at the end of the game.
void keepPictureUnderTally();
void releasePictureUnderTally();

// Draw the command bar, wait for a command, show its button pressed (a
// clicked "Ask" leaves all four buttons dimmed) and answer its code.
uint8_t runSolitaireCommandBar();

// What EVENT (a pointer event value) with the pointer at screen pixel (x, y)
// chooses on the command bar: a command code, or noCommand.
uint8_t commandFor(int16_t event, int16_t x, int16_t y);

// The command-line words: s sets the speaker effects, o clears them, the
// last such word deciding; every other word is left to others.
void applySolitaireCommandLine();

// A category 1-8 drawn uniformly from RANDOM (a stand-in for Random(n)):
// Random(9) again until it is not 0.
uint8_t drawSolitaireCategory(const std::function<int(int)> &random);

}  // namespace solitaire
