// The picture the window shows in the task bar and the dock: square RGBA
// pixels, rows top to bottom. The program hands it over before the screen
// opens; without one the window keeps the desktop's default.
#pragma once

#include <cstdint>

namespace platform {

struct WindowIcon {
    const uint8_t *rgba = nullptr;  // side x side x 4 bytes, kept alive by the caller
    int side = 0;
};

void SetWindowIcon(const uint8_t *rgba, int side);

namespace detail {
// The icon handed over, or none (side 0).
WindowIcon windowIcon();
}  // namespace detail

}  // namespace platform
