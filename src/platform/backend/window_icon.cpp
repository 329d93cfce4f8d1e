/*
 * Holds one icon for the whole process; a null pointer or a side of zero or less resets it to
 * none.
 */
#include "platform/backend/window_icon.h"

namespace platform {

namespace {
WindowIcon icon;
}

void SetWindowIcon(const uint8_t *rgba, int side) {
    icon = rgba && side > 0 ? WindowIcon{rgba, side} : WindowIcon{};
}

WindowIcon detail::windowIcon() {
    return icon;
}

}  // namespace platform
