// Stand-in until the dialogs land.
#include "widgets/dialogs.h"

namespace widgets {
void showContinueBox(int, int) {}
}  // namespace widgets
