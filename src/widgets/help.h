// The instruction pages of both games.
#pragma once

namespace widgets {

void showBoardHelp();
void showSolitaireHelp();

}  // namespace widgets
