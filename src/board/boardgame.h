// The board game.
#pragma once

namespace board {

void playBoardGame();

}  // namespace board
