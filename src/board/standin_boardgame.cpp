// Stand-in until the board game lands.
#include "board/boardgame.h"

namespace board {
void playBoardGame() {}
void startNewGame() {}
}  // namespace board
