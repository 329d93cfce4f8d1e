// The small face: the Small font's glyphs at its small sizes (4 to 6).
//
// Scaled-down outlines of a face drawn for large sizes put several strokes on
// the same few pixels. These glyphs are drawn on the pixel grid of the Small
// font's native size instead: one unit is one pixel, the baseline is row 0,
// capitals and ascenders rise to row -6, the x-height is row -4 and
// descenders reach row 2. Every stroke runs along a row, a column or a
// diagonal between whole points, strokes of one letter meet only where the
// letter joins (the dots of i and j stand two rows above the stem), and every
// glyph leaves at least one clear column inside the Small font's advance, so
// letters never touch their neighbours. The advances are the Small font's.
//
// A glyph is written as strokes separated by '|'; a stroke is a list of
// "x,y" points joined by lines, and a stroke of one point is a dot.
#include <array>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "platform/graphics/fonts_internal.h"

namespace platform::detail {
namespace {

// ASCII 32 to 126, then the box drawn for every other byte.
// clang-format off
constexpr std::array<std::string_view, strokeGlyphCount> kStrokes = {
    "",                                                      // space
    "0,-6 0,-2|0,0",                                         // !
    "0,-6 0,-5|2,-6 2,-5",                                   // "
    "1,-5 1,-1|3,-5 3,-1|0,-4 4,-4|0,-2 4,-2",               // #
    "4,-5 1,-5 0,-4 1,-3 3,-3 4,-2 3,-1 0,-1|2,-6 2,0",      // $
    "0,-6 1,-6 1,-5 0,-5 0,-6|4,-6 0,0|3,-1 4,-1 4,0 3,0 3,-1",  // %
    "5,0 1,-4 1,-5 2,-6 3,-5 3,-4 0,-1 1,0 3,0 5,-2",        // &
    "0,-6 0,-5",                                             // '
    "2,-6 1,-5 0,-3 0,-2 1,0 2,1",                           // (
    "0,-6 1,-5 2,-3 2,-2 1,0 0,1",                           // )
    "1,-6 1,-2|0,-5 2,-3|2,-5 0,-3",                         // *
    "2,-5 2,-1|0,-3 4,-3",                                   // +
    "1,-1 1,0 0,1",                                          // ,
    "0,-3 3,-3",                                             // -
    "0,0",                                                   // .
    "0,0 4,-6",                                              // /
    "1,-6 3,-6 4,-5 4,-1 3,0 1,0 0,-1 0,-5 1,-6",            // 0
    "0,-4 2,-6 2,0|1,0 3,0",                                 // 1
    "0,-5 1,-6 3,-6 4,-5 4,-4 0,0 4,0",                      // 2
    "0,-5 1,-6 3,-6 4,-5 4,-4 3,-3 1,-3|3,-3 4,-2 4,-1 3,0 1,0 0,-1",  // 3
    "3,0 3,-6 0,-2 4,-2",                                    // 4
    "4,-6 0,-6 0,-3 3,-3 4,-2 4,-1 3,0 0,0",                 // 5
    "3,-6 1,-6 0,-5 0,-1 1,0 3,0 4,-1 4,-2 3,-3 0,-3",       // 6
    "0,-6 4,-6 4,-5 1,-2 1,0",                               // 7
    "1,-6 3,-6 4,-5 4,-4 3,-3 1,-3 0,-4 0,-5 1,-6|1,-3 0,-2 0,-1 1,0 3,0 4,-1 4,-2 3,-3",  // 8
    "4,-3 1,-3 0,-4 0,-5 1,-6 3,-6 4,-5 4,-1 3,0 1,0",       // 9
    "0,-3|0,0",                                              // :
    "1,-3|1,-1 1,0 0,1",                                     // ;
    "3,-6 0,-3 3,0",                                         // <
    "0,-4 4,-4|0,-2 4,-2",                                   // =
    "0,-6 3,-3 0,0",                                         // >
    "0,-5 1,-6 3,-6 4,-5 4,-4 2,-3 2,-2|2,0",                // ?
    "4,-4 3,-4 2,-3 3,-2 4,-2 4,-4|4,-2 5,-2 6,-3 6,-5 5,-6 1,-6 0,-5 0,-1 1,0 5,0",  // @
    "0,0 0,-3 2,-6 4,-3 4,0|0,-2 4,-2",                      // A
    "0,0 0,-6 3,-6 4,-5 4,-4 3,-3 0,-3|3,-3 4,-2 4,-1 3,0 0,0",  // B
    "4,-5 3,-6 1,-6 0,-5 0,-1 1,0 3,0 4,-1",                 // C
    "0,0 0,-6 2,-6 4,-4 4,-2 2,0 0,0",                       // D
    "4,-6 0,-6 0,0 4,0|0,-3 3,-3",                           // E
    "4,-6 0,-6 0,0|0,-3 3,-3",                               // F
    "4,-5 3,-6 1,-6 0,-5 0,-1 1,0 3,0 4,-1 4,-3 2,-3",       // G
    "0,-6 0,0|4,-6 4,0|0,-3 4,-3",                           // H
    "0,-6 0,0",                                              // I
    "3,-6 3,-1 2,0 1,0 0,-1",                                // J
    "0,-6 0,0|4,-6 1,-3 4,0",                                // K
    "0,-6 0,0 3,0",                                          // L
    "0,0 0,-6 3,-3 6,-6 6,0",                                // M
    "0,0 0,-6 4,0 4,-6",                                     // N
    "1,-6 4,-6 5,-5 5,-1 4,0 1,0 0,-1 0,-5 1,-6",            // O
    "0,0 0,-6 3,-6 4,-5 4,-4 3,-3 0,-3",                     // P
    "1,-6 3,-6 4,-5 4,-1 3,0 1,0 0,-1 0,-5 1,-6|3,-2 5,0",   // Q
    "0,0 0,-6 3,-6 4,-5 4,-4 3,-3 0,-3|2,-3 4,-1 4,0",       // R
    "4,-5 3,-6 1,-6 0,-5 0,-4 1,-3 3,-3 4,-2 4,-1 3,0 1,0 0,-1",  // S
    "0,-6 4,-6|2,-6 2,0",                                    // T
    "0,-6 0,-1 1,0 3,0 4,-1 4,-6",                           // U
    "0,-6 0,-4 2,0 4,-4 4,-6",                               // V
    "0,-6 1,0 3,-3 5,0 6,-6",                                // W
    "0,-6 0,-5 4,-1 4,0|4,-6 4,-5 0,-1 0,0",                 // X
    "0,-6 0,-5 2,-3 4,-5 4,-6|2,-3 2,0",                     // Y
    "0,-6 4,-6 4,-5 0,-1 0,0 4,0",                           // Z
    "1,-6 0,-6 0,1 1,1",                                     // [
    "0,-6 2,0",                                              // backslash
    "0,-6 1,-6 1,1 0,1",                                     // ]
    "0,-4 1,-5 2,-4",                                        // ^
    "0,1 4,1",                                               // _
    "0,-6 1,-5",                                             // `
    "0,-4 3,-4 4,-3 4,0|4,-2 1,-2 0,-1 1,0 4,0",             // a
    "0,-6 0,0 3,0 4,-1 4,-3 3,-4 0,-4",                      // b
    "3,-4 1,-4 0,-3 0,-1 1,0 3,0",                           // c
    "4,-6 4,0 1,0 0,-1 0,-3 1,-4 4,-4",                      // d
    "0,-2 4,-2 4,-3 3,-4 1,-4 0,-3 0,-1 1,0 4,0",            // e
    "1,0 1,-5 2,-6|0,-4 2,-4",                               // f
    "4,-4 1,-4 0,-3 0,-2 1,-1 4,-1|4,-4 4,1 3,2 0,2",        // g
    "0,-6 0,0|0,-3 1,-4 3,-4 4,-3 4,0",                      // h
    "0,-4 0,0|0,-6",                                         // i
    "1,-4 1,1 0,2|1,-6",                                     // j
    "0,-6 0,0|3,-4 1,-2 3,0|0,-2 1,-2",                      // k
    "0,-6 0,0",                                              // l
    "0,0 0,-4|0,-3 1,-4 2,-4 3,-3 3,0|3,-3 4,-4 5,-4 6,-3 6,0",  // m
    "0,-4 0,0|0,-3 1,-4 3,-4 4,-3 4,0",                      // n
    "1,-4 3,-4 4,-3 4,-1 3,0 1,0 0,-1 0,-3 1,-4",            // o
    "0,-4 0,2|0,-4 3,-4 4,-3 4,-1 3,0 0,0",                  // p
    "4,-4 4,2|4,-4 1,-4 0,-3 0,-1 1,0 4,0",                  // q
    "0,-4 0,0|0,-3 1,-4 2,-4",                               // r
    "3,-4 1,-4 0,-3 1,-2 2,-2 3,-1 2,0 0,0",                 // s
    "1,-5 1,-1 2,0|0,-4 2,-4",                               // t
    "0,-4 0,-1 1,0 3,0 4,-1|4,-4 4,0",                       // u
    "0,-4 0,-3 2,0 4,-3 4,-4",                               // v
    "0,-4 1,0 2,-2 3,0 4,-4",                                // w
    "0,-4 4,0|4,-4 0,0",                                     // x
    "0,-4 0,-2 1,-1 3,-1|3,-4 3,1 2,2 0,2",                  // y
    "0,-4 3,-4 0,0 3,0",                                     // z
    "2,-6 1,-5 1,-3 0,-2 1,-1 1,0 2,1",                      // {
    "0,-6 0,1",                                              // |
    "0,-6 1,-5 1,-3 2,-2 1,-1 1,0 0,1",                      // }
    "0,-2 1,-3 2,-3 3,-2 4,-2 5,-3",                         // ~
    "0,-4 4,-4 4,0 0,0 0,-4",                                // any other byte
};
// clang-format on

struct BuiltFace {
    std::vector<StrokeGlyph> glyphs;
    std::vector<StrokePoint> points;
    StrokeFont font{};
};

// Reads "x,y x,y|x,y" into points, a pen-up between strokes.
void parseGlyph(std::string_view text, std::vector<StrokePoint> &points) {
    bool first = true;
    while (!text.empty()) {
        std::size_t end = text.find('|');
        std::string_view stroke = text.substr(0, end);
        text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
        if (!first) points.push_back({penUp, 0});
        first = false;
        while (!stroke.empty()) {
            std::size_t blank = stroke.find(' ');
            std::string_view pair = stroke.substr(0, blank);
            stroke =
                blank == std::string_view::npos ? std::string_view() : stroke.substr(blank + 1);
            if (pair.empty()) continue;
            std::size_t comma = pair.find(',');
            std::string x(pair.substr(0, comma)), y(pair.substr(comma + 1));
            points.push_back({static_cast<int8_t>(std::atoi(x.c_str())),
                              static_cast<int8_t>(std::atoi(y.c_str()))});
        }
    }
}

BuiltFace buildFace() {
    BuiltFace face;
    for (std::string_view text : kStrokes) {
        auto first = static_cast<uint16_t>(face.points.size());
        parseGlyph(text, face.points);
        auto count = static_cast<uint16_t>(face.points.size() - first);
        face.glyphs.push_back({0, 0, first, count});
    }
    face.points.push_back({0, 0});
    face.font = {"SmallFace", SmallFaceNumber, -6, 0, face.glyphs.data(), face.points.data()};
    return face;
}

}  // namespace

const StrokeFont &smallFace() {
    static const BuiltFace face = buildFace();
    return face.font;
}

}  // namespace platform::detail
