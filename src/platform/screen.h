// The framebuffer shared by the graphics layer, the VGA planes and the
// backends: 640 x 480 colour indices and the 16 palette entries in force.
#pragma once

#include <array>
#include <cstdint>
#include <string>

namespace platform::screen {

constexpr int Width = 640;
constexpr int Height = 480;

struct Rgb {
    uint8_t r, g, b;
};

// Row-major colour indices, 0-15.
uint8_t *pixels();
// The 16 colours the indices show as (the current palette).
std::array<Rgb, 16> &colours();
// The EGA/VGA default colours.
const std::array<Rgb, 16> &defaultColours();

// Anything that changes what is shown calls markChanged, so the window
// backend knows to present on its next poll.
void markChanged();
bool takeChanged();

// Write the screen as an 8-bit palette PNG; answers false on an I/O error.
bool writePng(const std::string &path);

}  // namespace platform::screen
