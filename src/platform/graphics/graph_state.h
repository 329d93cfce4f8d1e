// The drawing state of the software graphics library and the pixel writers
// every primitive goes through. Private to the graph_*.cpp files.
#pragma once

#include <cstdint>

#include "platform/graphics/graph.h"

namespace platform::graphstate {

// A rectangle of screen pixels, inclusive; empty when x1 > x2 or y1 > y2.
struct Box {
    int x1, y1, x2, y2;
};

struct State {
    ViewPortType viewPort{0, 0, 639, 479, true};
    int color = White;
    int bkColor = Black;
    int lineStyle = SolidLn;
    unsigned linePattern = 0xFFFF;
    int thickness = NormWidth;
    int fillPattern = SolidFill;
    int fillColor = White;
    int x = 0, y = 0;  // current position, viewport coordinates
    PaletteType palette{};
};

State &state();

// Back to the defaults InitGraph establishes (screen contents untouched).
void resetDrawingState();

// Coordinates are 16-bit in the library: anything beyond saturates.
int clampCoordinate(int value);

// Where drawing may land: the viewport when clipping is on, else the screen.
Box clipBox();

// Screen coordinates of a viewport point.
int toScreenX(int x);
int toScreenY(int y);

// The 8 x 8 pattern rows of a fill pattern number.
const uint8_t *fillPatternRows(int pattern);

// Pixel writers in screen coordinates, cut to BOX.
void plot(const Box &box, int x, int y, int color);
void span(const Box &box, int y, int x1, int x2, int color);
void fillSpan(const Box &box, int y, int x1, int x2);

}  // namespace platform::graphstate
