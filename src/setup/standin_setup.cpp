// Stand-in until the setup dialogs land.
#include "setup/setup.h"

namespace setup {
void runBoardSetup() {}
void runSolitaireSetup() {}
void chooseCategory(int) {}
}  // namespace setup
