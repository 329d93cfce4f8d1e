// The window icon: the desktop icon at one size, compiled into the program
// at build time, so the window shows it wherever the game runs from.
#pragma once

#include <cstdint>

namespace shell {

extern const int windowIconSide;
extern const uint8_t windowIconPixels[];  // windowIconSide^2 RGBA pixels

}  // namespace shell
