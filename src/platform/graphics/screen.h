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

// Anything that changes what is shown calls markChanged with the rectangle
// it wrote (inclusive corners, screen pixels), or without one when the whole
// picture changes (a new palette), so the window backend presents only what
// changed on its next poll.
void markChanged();
inline void markChanged(int x1, int y1, int x2, int y2);

// A rectangle of the screen, inclusive corners.
struct Rect {
    int x1, y1, x2, y2;
    bool operator==(const Rect &) const = default;
};

// What changed since the last take, as at most bandCount rectangles: the
// screen is cut into bands of bandRows rows, each band keeps the box around
// its changes, and touching bands join into one rectangle.
constexpr int bandRows = 16;
constexpr int bandCount = Height / bandRows;

namespace detail {
// The box of the changes in each band; empty while x1 > x2.
struct Band {
    int x1 = Width, y1 = Height, x2 = -1, y2 = -1;
};
extern std::array<Band, bandCount> bands;
extern bool anyChange;
void markChangedAcross(int x1, int y1, int x2, int y2);
}  // namespace detail

// Most changes (a pixel, a span) lie on the screen within one band: they
// widen that band's box here, inline, since lines and text mark every pixel.
inline void markChanged(int x1, int y1, int x2, int y2) {
    auto band = static_cast<unsigned>(y1) / bandRows;
    if (x1 >= 0 && x1 <= x2 && x2 < Width && y1 >= 0 && y1 <= y2 && y2 < Height &&
        band == static_cast<unsigned>(y2) / bandRows) {
        detail::Band &box = detail::bands[band];
        if (x1 < box.x1) box.x1 = x1;
        if (x2 > box.x2) box.x2 = x2;
        if (y1 < box.y1) box.y1 = y1;
        if (y2 > box.y2) box.y2 = y2;
        detail::anyChange = true;
        return;
    }
    detail::markChangedAcross(x1, y1, x2, y2);
}

// One pixel known to lie on the screen.
inline void markPixel(int x, int y) {
    detail::Band &box = detail::bands[static_cast<unsigned>(y) / bandRows];
    if (x < box.x1) box.x1 = x;
    if (x > box.x2) box.x2 = x;
    if (y < box.y1) box.y1 = y;
    if (y > box.y2) box.y2 = y;
    detail::anyChange = true;
}
struct Changes {
    int count = 0;
    std::array<Rect, bandCount> rects{};
    bool everything = false;  // the whole screen, colours included
};
// The changes since the last call, which starts afresh.
Changes takeChanges();
// Whether anything changed since the last take; starts afresh too.
bool takeChanged();

// Write the screen as an 8-bit palette PNG; answers false on an I/O error.
bool writePng(const std::string &path);

}  // namespace platform::screen
