// Shared set-up of the in-process board tests: the script backend with the
// graphics screen up, and pixel helpers in screen coordinates.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "board/boarddraw.h"
#include "game/state.h"
#include "platform/boot/testing.h"
#include "platform/dos/console.h"
#include "platform/graphics/graph.h"
#include "platform/graphics/graph_internal.h"
#include "platform/graphics/screen.h"
#include "support/graphics.h"

namespace board::testsupport {

using namespace game;

inline void startScreen(const std::string &script, const std::vector<std::string> &args = {}) {
    support::startGraphics(script, args);
}

inline int screenAt(int x, int y) {
    return platform::screen::pixels()[y * platform::screen::Width + x];
}

// A panel pixel, in panel coordinates.
inline int panelAt(int x, int y) {
    return screenAt(panelLeft + x, panelTop + y);
}

inline std::vector<uint8_t> screenCopy() {
    const uint8_t *p = platform::screen::pixels();
    return {p, p + platform::screen::Width * platform::screen::Height};
}

// The pixels of the square (x1, y1)-(x2, y2) of a screen copy, row by row.
inline std::vector<uint8_t> squareOf(const std::vector<uint8_t> &screen, int x1, int y1, int x2,
                                     int y2) {
    std::vector<uint8_t> square;
    for (int y = y1; y <= y2; ++y)
        for (int x = x1; x <= x2; ++x) square.push_back(screen[y * platform::screen::Width + x]);
    return square;
}

// The 31 x 31 square under player PLAYER's token on SPACE.
inline std::vector<uint8_t> tokenSquare(const std::vector<uint8_t> &screen, uint8_t space,
                                        uint8_t player) {
    platform::PointType c = tokenAt(space, player);
    return squareOf(screen, c.x - tokenRadius, c.y - tokenRadius, c.x + tokenRadius,
                    c.y + tokenRadius);
}

// Fill the whole screen with a pattern in which every pixel of a square
// differs from its neighbours, so a misplaced restore shows.
inline void paintPatternedScreen() {
    uint8_t *p = platform::screen::pixels();
    for (int y = 0; y < platform::screen::Height; ++y)
        for (int x = 0; x < platform::screen::Width; ++x)
            p[y * platform::screen::Width + x] = static_cast<uint8_t>((x * 7 + y * 3) % 16);
}

}  // namespace board::testsupport
