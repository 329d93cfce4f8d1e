// Stand-in until the dialogs land.
#include "widgets/dialogs.h"

namespace widgets {
void askYesNo(int, int, uint8_t &answer, std::string_view) { answer = 0; }
void showContinueBox(int, int) {}
void messageBox(bool, std::string_view, std::string_view, uint8_t) {}
int chooseNumber(int, int, std::string_view) { return 1; }
}  // namespace widgets
