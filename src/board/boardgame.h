// The board game.
#pragma once

namespace board {

void playBoardGame();

// Start a new game with the players, names and categories set.
void startNewGame();

}  // namespace board
