// The font tables the build converts from the Hershey files.
#include <gtest/gtest.h>

#include "platform/graphics/fonts_internal.h"
#include "platform/graphics/graph.h"

namespace platform::detail {
namespace {

// Checks the stroke font tables: one walk over a font's glyph records and their points runs on six
// numbered fonts and the default face, and further tests cover numbers that must give null and the
// fallback glyph. The glyphs share one point array, so the walk carries a running index from glyph
// to glyph.
void expectSoundTables(const StrokeFont &font) {
    SCOPED_TRACE(font.name);
    EXPECT_LT(font.capTop, font.baseline);
    EXPECT_GE(font.baseline - font.capTop, 18);  // Hershey capitals are about 21 units
    int next = 0;
    for (int i = 0; i < strokeGlyphCount; ++i) {
        const StrokeGlyph &g = font.glyphs[i];
        EXPECT_LT(g.left, g.right) << "glyph " << i;
        // Counts of 0, 5 and 3 need firsts of 0, 0 and 5, so that no glyph's points overlap or
        // leave a gap.
        EXPECT_EQ(g.first, next) << "glyph " << i;
        next += g.count;
        for (int p = 0; p < g.count; ++p) {
            StrokePoint point = font.points[g.first + p];
            // The marker sits in x, so the y beside it is not held to the height limits.
            if (point.x == penUp) continue;
            EXPECT_LE(point.y, font.baseline + 20) << "glyph " << i;
            EXPECT_GE(point.y, font.capTop - 20) << "glyph " << i;
        }
        bool blank = i == 0;  // the space
        EXPECT_EQ(g.count == 0, blank) << "glyph " << i;
    }
}

TEST(FontTables, EveryFontHoldsAsciiAndTheFallback) {
    for (int number :
         {TriplexFont, SmallFont, SansSerifFont, GothicFont, SimplexFont, TriplexScrFont}) {
        const StrokeFont *font = builtinStrokeFont(number);
        ASSERT_NE(font, nullptr) << number;
        EXPECT_EQ(font->number, number);
        expectSoundTables(*font);
    }
    expectSoundTables(defaultFontFace());
}

TEST(FontTables, OnlyTheLibrarysFontNumbersAreBuiltIn) {
    for (int number : {-1, 0, 5, 8, 9, 10, 11}) EXPECT_EQ(builtinStrokeFont(number), nullptr);
}

TEST(FontTables, TheFallbackIsAClosedBox) {
    const StrokeFont &font = *builtinStrokeFont(SmallFont);
    const StrokeGlyph &box = font.glyphs[fallbackGlyph];
    // Four sides take five points, the last repeating the first.
    ASSERT_EQ(box.count, 5);
    StrokePoint first = font.points[box.first], last = font.points[box.first + 4];
    EXPECT_EQ(first.x, last.x);
    EXPECT_EQ(first.y, last.y);
    EXPECT_EQ(font.points[box.first + 2].y, font.baseline);
}

}  // namespace
}  // namespace platform::detail
