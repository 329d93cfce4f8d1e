#include "shell/window_icon.h"

namespace shell {

const int windowIconSide = VERBORA_WINDOW_ICON_SIDE;
const uint8_t windowIconPixels[] = {
// Generated at build time from the title picture, found on the include path.
#include <window_icon.inc>
};

static_assert(sizeof windowIconPixels == VERBORA_WINDOW_ICON_SIDE * VERBORA_WINDOW_ICON_SIDE * 4);

}  // namespace shell
