// The modal message and choice dialogs.
#pragma once

#include <cstdint>
#include <string_view>

namespace widgets {

// "Click the OK button to continue" with its top-left corner at (x, y).
void showContinueBox(int x, int y);

}  // namespace widgets
