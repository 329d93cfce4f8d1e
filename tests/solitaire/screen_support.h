// Shared helpers of the solitaire tests: the graphics screen under the
// script backend, screen copies, and the tally panel as drawTally draws it.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/boot/testing.h"
#include "platform/graphics/graph.h"
#include "platform/graphics/graph_internal.h"
#include "platform/graphics/screen.h"
#include "solitaire/solitaire.h"
#include "support/graphics.h"

namespace solitaire::testsupport {

// The two magenta fields of the tally panel.
struct Area {
    int x1, y1, x2, y2;
};
constexpr Area correctField = {10, 370, 90, 470};
constexpr Area incorrectField = {500, 370, 630, 470};

using support::startGraphics;

inline std::vector<uint8_t> screenCopy() {
    const uint8_t *p = platform::screen::pixels();
    return {p, p + platform::screen::Width * platform::screen::Height};
}

// The pixels of AREA of a 640 x 480 screen, row by row.
inline std::vector<uint8_t> areaOf(const std::vector<uint8_t> &screen, Area area) {
    std::vector<uint8_t> part;
    for (int y = area.y1; y <= area.y2; ++y)
        for (int x = area.x1; x <= area.x2; ++x) part.push_back(screen[y * 640 + x]);
    return part;
}

inline bool sameArea(const std::vector<uint8_t> &a, const std::vector<uint8_t> &b, Area area) {
    return areaOf(a, area) == areaOf(b, area);
}

// The screen with drawTally (INCORRECT, CORRECT) drawn over it as it stands;
// the screen itself is put back. Inside the two fields the result does not
// depend on what was there before.
inline std::vector<uint8_t> tallyReference(uint8_t incorrect, uint8_t correct) {
    std::vector<uint8_t> before = screenCopy();
    drawTally(incorrect, correct);
    std::vector<uint8_t> reference = screenCopy();
    std::copy(before.begin(), before.end(), platform::screen::pixels());
    return reference;
}

// Whether both fields of SCREEN show the tally INCORRECT, CORRECT.
inline bool showsTally(const std::vector<uint8_t> &screen, uint8_t incorrect, uint8_t correct) {
    std::vector<uint8_t> reference = tallyReference(incorrect, correct);
    return sameArea(screen, reference, correctField) && sameArea(screen, reference, incorrectField);
}

}  // namespace solitaire::testsupport
