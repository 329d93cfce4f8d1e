// The stroked fonts compiled into the program: Hershey glyph outlines turned
// into tables at build time (see fontgen/fontgen.cpp).
#pragma once

#include <cstdint>

namespace platform::detail {

// A point of a glyph in font units, y growing downward; a point with
// x == penUp lifts the pen before the next one.
struct StrokePoint {
    int8_t x, y;
};
constexpr int8_t penUp = -128;

// One glyph: its left and right bearing (the advance is right - left) and
// its points in the font's point table.
struct StrokeGlyph {
    int8_t left, right;
    uint16_t first, count;
};

// Glyphs 0..94 are ASCII 32..126; glyph 95 is the fallback box drawn for
// every other byte.
constexpr int strokeGlyphCount = 96;
constexpr int fallbackGlyph = 95;

struct StrokeFont {
    const char *name;
    int number;    // the graphics library's font number
    int capTop;    // top of the capitals, in font units
    int baseline;  // the baseline, in font units
    const StrokeGlyph *glyphs;
    const StrokePoint *points;
};

// The built-in font with that number, or nullptr.
const StrokeFont *builtinStrokeFont(int number);

// The face the default 8x8 font is drawn from.
const StrokeFont &defaultFontFace();

// The small face (small_face.cpp): the Small font's glyphs for its smallest
// sizes, one unit a pixel at the native size, the baseline at 0. It has no
// advances of its own: text set in it advances by the Small font's.
constexpr int SmallFaceNumber = -1;
const StrokeFont &smallFace();

// The Small font is drawn in the small face from its native size (size 4)
// up to this factor of it (size 6), in either direction; larger sizes keep
// its stroked outlines.
constexpr double smallFaceLargest = 5.0 / 3.0;

}  // namespace platform::detail
