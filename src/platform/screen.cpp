// The framebuffer and the colours it is shown in.
#include "platform/screen.h"

#include <atomic>

namespace platform::screen {

namespace {

// Row-major, so the pixel at (x, y) is at y * Width + x: (10, 2) is entry 1290. Static storage
// starts zeroed, which is black in the default colours.
uint8_t framebuffer[Width * Height];
// Starts true, so the first takeChanged reports a change even before anything is drawn. Writes
// through pixels() or colours() do not set it; the writer has to call markChanged.
std::atomic<bool> changed{true};

}  // namespace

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
    // Copied from the defaults on the first call only. Callers change this copy through the
    // reference, and defaultColours() keeps its values.
    static std::array<Rgb, 16> current = defaultColours();
    return current;
}

void markChanged() {
    changed.store(true, std::memory_order_relaxed);
}

bool takeChanged() {
    // Reads and clears in one atomic step, so a mark set meanwhile is not wiped unseen.
    return changed.exchange(false, std::memory_order_relaxed);
}

}  // namespace platform::screen
