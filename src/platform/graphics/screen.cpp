// The framebuffer and the colours it is shown in.
#include "platform/graphics/screen.h"

#include <algorithm>

namespace platform::screen {

namespace {

// Holds the picture and its palette, and tracks what changed between polls. Marking a rectangle
// widens the boxes of the bands it touches; marking the whole picture sets a flag that outranks
// those boxes. takeChanges turns this shared state into rectangles and clears it, so each change
// is reported to one caller only.
uint8_t framebuffer[Width * Height];
// Starts true so that the first take reports the full screen.
bool everything = true;

}  // namespace

namespace detail {
std::array<Band, bandCount> bands;
bool anyChange = true;
}  // namespace detail

using detail::anyChange;
using detail::Band;
using detail::bands;

uint8_t *pixels() {
    return framebuffer;
}

const std::array<Rgb, 16> &defaultColours() {
    static const std::array<Rgb, 16> colours{{{0x00, 0x00, 0x00},
                                              {0x00, 0x00, 0xAA},
                                              {0x00, 0xAA, 0x00},
                                              {0x00, 0xAA, 0xAA},
                                              {0xAA, 0x00, 0x00},
                                              {0xAA, 0x00, 0xAA},
                                              {0xAA, 0x55, 0x00},
                                              {0xAA, 0xAA, 0xAA},
                                              {0x55, 0x55, 0x55},
                                              {0x55, 0x55, 0xFF},
                                              {0x55, 0xFF, 0x55},
                                              {0x55, 0xFF, 0xFF},
                                              {0xFF, 0x55, 0x55},
                                              {0xFF, 0x55, 0xFF},
                                              {0xFF, 0xFF, 0x55},
                                              {0xFF, 0xFF, 0xFF}}};
    return colours;
}

std::array<Rgb, 16> &colours() {
    // A copy, so palette changes leave the defaults intact.
    static std::array<Rgb, 16> current = defaultColours();
    return current;
}

void markChanged() {
    anyChange = true;
    everything = true;
}

void detail::markChangedAcross(int x1, int y1, int x2, int y2) {
    x1 = std::max(x1, 0);
    y1 = std::max(y1, 0);
    x2 = std::min(x2, Width - 1);
    y2 = std::min(y2, Height - 1);
    // A rectangle wholly off the screen, or with swapped corners, ends up inverted here and marks
    // nothing.
    if (x1 > x2 || y1 > y2) return;
    anyChange = true;
    // Rows 10 to 40 touch bands 0 to 2, which receive rows 10-15, 16-31 and 32-40; collect joins
    // them again.
    for (int b = y1 / bandRows; b <= y2 / bandRows; ++b) {
        Band &band = bands[b];
        band.x1 = std::min(band.x1, x1);
        band.x2 = std::max(band.x2, x2);
        band.y1 = std::min(band.y1, std::max(y1, b * bandRows));
        band.y2 = std::max(band.y2, std::min(y2, b * bandRows + bandRows - 1));
    }
}

namespace {

// Band boxes to rectangles: a band whose box reaches its bottom row joins
// the next one when that one starts at its top row.
void collect(Changes &changes) {
    bool reachesBottom = false;  // the last rectangle ends on the last row of its band
    for (const Band &band : bands) {
        if (band.x1 > band.x2) {
            reachesBottom = false;
            continue;
        }
        // Joining takes the wider x range, so the result may cover unchanged pixels. reachesBottom
        // implies an earlier rectangle, which keeps count - 1 valid.
        if (reachesBottom && band.y1 % bandRows == 0) {
            Rect &last = changes.rects[static_cast<std::size_t>(changes.count - 1)];
            last.x1 = std::min(last.x1, band.x1);
            last.x2 = std::max(last.x2, band.x2);
            last.y2 = band.y2;
        } else {
            // A band adds at most one rectangle, so rects cannot overflow.
            changes.rects[static_cast<std::size_t>(changes.count++)] = {band.x1, band.y1, band.x2,
                                                                        band.y2};
        }
        reachesBottom = band.y2 % bandRows == bandRows - 1;
    }
}

}  // namespace

Changes takeChanges() {
    Changes changes;
    if (everything) {
        changes.everything = true;
        changes.count = 1;
        changes.rects[0] = {0, 0, Width - 1, Height - 1};
    } else if (anyChange) {
        collect(changes);
    }
    // An empty Band has x1 = 640 and x2 = -1, so the next mark's min and max simply adopt its
    // corners.
    bands.fill(Band{});
    anyChange = false;
    everything = false;
    return changes;
}

bool takeChanged() {
    // The rectangles are dropped, so a takeChanges right after this finds nothing.
    return takeChanges().count > 0;
}

}  // namespace platform::screen
