// Stand-in until the board game lands.
#include "board/boardgame.h"

namespace board {
void playBoardGame() {}
}  // namespace board
