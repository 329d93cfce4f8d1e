// The setup dialogs and the category chooser.
#pragma once

namespace setup {

void runBoardSetup();
void runSolitaireSetup();

// Choose the category of one colour slot (1-5).
void chooseCategory(int colourSlot);

}  // namespace setup
