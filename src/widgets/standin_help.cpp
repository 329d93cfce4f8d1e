// Stand-in until the instruction pages land.
#include "widgets/help.h"

namespace widgets {
void showBoardHelp() {}
void showSolitaireHelp() {}
}  // namespace widgets
