// Text output in the stroked fonts and the default font: style, size,
// justification, measuring and drawing. The Small font's smallest sizes are
// drawn in the small face (small_face.cpp). Glyphs are stroked with thin solid
// lines in the current colour, whatever the line style.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string_view>

#include "platform/graphics/fonts_internal.h"
#include "platform/graphics/graph.h"
#include "platform/graphics/graph_host.h"
#include "platform/graphics/graph_internal.h"

namespace platform::detail {
namespace {

struct Ratio {
    int mult = 1, div = 1;
    double value() const { return static_cast<double>(mult) / div; }
};

// The character-size factors of the stroked fonts, sizes 1 to 10.
constexpr Ratio kSizeFactors[] = {{3, 5}, {2, 3}, {3, 4}, {1, 1}, {4, 3},
                                  {5, 3}, {2, 1}, {5, 2}, {3, 1}, {4, 1}};

// Pixels per font unit at factor 1, chosen so the game's layouts fit: the
// Small font is wide for its height, like the library's own small font.
struct NativeScale {
    double x, y;
};

NativeScale nativeScale(int font) {
    switch (font) {
        case SmallFont:
            return {0.34, 0.27};
        case SansSerifFont:
        case GothicFont:
            return {1.0, 1.0};
        default:
            return {1.1, 1.1};
    }
}

struct TextSettings {
    int font = DefaultFont;
    int direction = HorizDir;
    int charSize = 1;
    Ratio userX, userY;
    bool userSize = false;
    int horiz = LeftText;
    int vert = TopText;
};

TextSettings &settings() {
    static TextSettings state;
    return state;
}

// Coordinates stay within 16 bits however large the user size, as the
// library's own did, so no glyph line runs for ever.
constexpr double kCoordinateLimit = 32767;

int clampedPixels(double value) {
    return static_cast<int>(std::lround(std::clamp(value, -kCoordinateLimit, kCoordinateLimit)));
}

// How one text is laid out: glyph scale, advance, and where the baseline
// sits below the top of the text.
struct Metrics {
    const StrokeFont *face;  // the font's advances
    double scaleX, scaleY;
    int cell;                  // fixed advance of the default font; 0 for stroked fonts
    int height;                // TextHeight
    int ascent;                // top of the text to the baseline
    const StrokeFont *shapes;  // the glyphs drawn: the font's own or the small face
    double shapeX, shapeY;
};

Metrics defaultFontMetrics(int size) {
    double scale = size * 6.0 / (defaultFontFace().baseline - defaultFontFace().capTop);
    const StrokeFont *face = &defaultFontFace();
    return {face, scale, scale, 8 * size, 8 * size, 6 * size, face, scale, scale};
}

// The Small font's smallest sizes draw the small face, whose units are
// pixels at the native size; the text keeps the font's advances and height.
bool drawsSmallFace(int font, Ratio fx, Ratio fy) {
    constexpr double slack = 1e-9;
    auto within = [](Ratio f) {
        return f.value() >= 1 - slack && f.value() <= smallFaceLargest + slack;
    };
    return font == SmallFont && within(fx) && within(fy);
}

Metrics strokedMetrics(const TextSettings &s) {
    const StrokeFont *face = builtinStrokeFont(s.font);
    Ratio fx, fy;
    if (s.userSize) {
        fx = s.userX;
        fy = s.userY;
    } else if (s.charSize != UserCharSize) {
        fx = fy = kSizeFactors[s.charSize - 1];
    }
    NativeScale native = nativeScale(s.font);
    double sx = native.x * fx.value(), sy = native.y * fy.value();
    int capHeight = clampedPixels((face->baseline - face->capTop) * sy);
    if (drawsSmallFace(s.font, fx, fy)) {
        // The small face's capitals fill the text's height exactly, so no
        // stroke rises above the top the text is written at.
        const StrokeFont &small = smallFace();
        double rows = static_cast<double>(capHeight) / (small.baseline - small.capTop);
        return {face, sx, sy, 0, capHeight, capHeight, &small, fx.value(), rows};
    }
    return {face, sx, sy, 0, capHeight, capHeight, face, sx, sy};
}

Metrics currentMetrics() {
    const TextSettings &s = settings();
    if (s.font == DefaultFont || builtinStrokeFont(s.font) == nullptr) {
        return defaultFontMetrics(s.charSize == 0 ? 1 : s.charSize);
    }
    return strokedMetrics(s);
}

const StrokeGlyph &glyphOf(const StrokeFont &face, char c) {
    auto byte = static_cast<unsigned char>(c);
    int index = (byte >= 32 && byte <= 126) ? byte - 32 : fallbackGlyph;
    return face.glyphs[index];
}

// Advances add up unrounded, so a text's width scales with its size; each
// glyph starts at its rounded pen position.
double advanceOf(const Metrics &m, char c) {
    if (m.cell > 0) return m.cell;
    const StrokeGlyph &g = glyphOf(*m.face, c);
    return (g.right - g.left) * m.scaleX;
}

int widthOf(const Metrics &m, std::string_view text) {
    double width = 0;
    for (char c : text) width += advanceOf(m, c);
    return clampedPixels(width);
}

// A glyph point as an offset from the pen position on the baseline.
struct Offset {
    int dx, dy;
};

Offset glyphPoint(const Metrics &m, const StrokeGlyph &g, StrokePoint p) {
    double fromBaseline = (p.y - m.shapes->baseline) * m.shapeY;
    double across = m.cell > 0 ? m.cell / 2.0 + (p.x - (g.left + g.right) / 2.0) * m.shapeX
                               : (p.x - g.left) * m.shapeX;
    return {clampedPixels(across), clampedPixels(fromBaseline)};
}

// Where the text starts relative to the point it is written at.
Offset justifiedOrigin(const Metrics &m, int width) {
    const TextSettings &s = settings();
    int dx = s.horiz == CenterText ? -(width / 2) : s.horiz == RightText ? -width : 0;
    int top = s.vert == TopText ? 0 : s.vert == CenterText ? -(m.height / 2) : -m.height;
    return {dx, top + m.ascent};
}

class GlyphPen {
public:
    GlyphPen(int x, int y, bool vertical) : x_(x), y_(y), vertical_(vertical) {}

    void line(Offset a, Offset b) const {
        strokeLine(screenX(a), screenY(a), screenX(b), screenY(b));
    }

private:
    // Vertical text is the horizontal layout turned a quarter left.
    int screenX(Offset o) const { return vertical_ ? x_ + o.dy : x_ + o.dx; }
    int screenY(Offset o) const { return vertical_ ? y_ - o.dx : y_ + o.dy; }

    int x_, y_;
    bool vertical_;
};

void drawGlyph(const GlyphPen &pen, const Metrics &m, char c, Offset origin) {
    const StrokeGlyph &g = glyphOf(*m.shapes, c);
    const StrokePoint *points = m.shapes->points + g.first;
    bool penDown = false;
    Offset last{};
    for (int i = 0; i < g.count; ++i) {
        if (points[i].x == penUp) {
            penDown = false;
            continue;
        }
        Offset p = glyphPoint(m, g, points[i]);
        p = {p.dx + origin.dx, p.dy + origin.dy};
        bool single = !penDown && (i + 1 == g.count || points[i + 1].x == penUp);
        if (penDown || single) pen.line(penDown ? last : p, p);
        last = p;
        penDown = true;
    }
}

TextListener &textListener() {
    static TextListener listener = nullptr;
    return listener;
}

void drawText(int x, int y, std::string_view text) {
    if (textListener()) textListener()(text);
    Metrics m = currentMetrics();
    Offset origin = justifiedOrigin(m, widthOf(m, text));
    GlyphPen pen(x, y, settings().direction == VertDir);
    double penX = 0;
    for (char c : text) {
        if (penX > kCoordinateLimit) break;
        Offset glyphOrigin{origin.dx + clampedPixels(penX), origin.dy};
        drawGlyph(pen, m, c, glyphOrigin);
        penX += advanceOf(m, c);
    }
}

}  // namespace

void setTextListener(TextListener listener) {
    textListener() = listener;
}

void resetTextSettings() {
    settings() = TextSettings{};
}

}  // namespace platform::detail

namespace platform {

void SetTextStyle(int font, int direction, int charSize) {
    auto &s = detail::settings();
    if (font < DefaultFont || font > 10) {
        detail::setGraphResult(grInvalidFontNum);
        return;
    }
    if (font != DefaultFont && !detail::fontRegistered(font)) {
        // The library would load the font from disk; ours come only from
        // the program image, so an unregistered font is not found.
        detail::setGraphResult(grFontNotFound);
        return;
    }
    s.font = font;
    s.direction = direction == VertDir ? VertDir : HorizDir;
    s.charSize = charSize < 0 ? 1 : charSize > 10 ? 10 : charSize;
    s.userSize = false;
}

void SetUserCharSize(int multX, int divX, int multY, int divY) {
    constexpr int kLargest = 32767;
    for (int value : {multX, divX, multY, divY}) {
        if (value <= 0 || value > kLargest) return;
    }
    auto &s = detail::settings();
    s.userX = {multX, divX};
    s.userY = {multY, divY};
    s.userSize = true;
}

void SetTextJustify(int horiz, int vert) {
    if (horiz < LeftText || horiz > RightText || vert < BottomText || vert > TopText) {
        detail::setGraphResult(grError);
        return;
    }
    detail::settings().horiz = horiz;
    detail::settings().vert = vert;
}

void OutTextXY(int x, int y, std::string_view text) {
    detail::drawText(x, y, text);
}

void OutText(std::string_view text) {
    int x = GetX(), y = GetY();
    detail::drawText(x, y, text);
    const auto &s = detail::settings();
    if (s.horiz == LeftText && s.direction == HorizDir) MoveTo(x + TextWidth(text), y);
}

int TextWidth(std::string_view text) {
    return detail::widthOf(detail::currentMetrics(), text);
}

int TextHeight(std::string_view) {
    return detail::currentMetrics().height;
}

}  // namespace platform
