// Build-time converter: reads Hershey fonts in James Hurt's .jhf format and
// writes them as C++ tables of platform::detail::StrokeFont.
//
// Usage: fontgen OUTPUT.cpp [--digits NUMBER FILE.jhf] NUMBER NAME FILE.jhf ...
//
// --digits draws the digits of font NUMBER from another Hershey face.
//
// A .jhf file holds one glyph a record: a 5-column glyph number, a 3-column
// count of coordinate pairs, then the pairs as characters offset from 'R'.
// The first pair is the left and right bearing; " R" lifts the pen. Long
// records may continue on the following lines. The files hold ASCII 32-127
// in order; we keep 32-126 and add a fallback box.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

namespace {

constexpr int kPenUp = -128;
constexpr int kAsciiGlyphs = 95;

struct Point {
    int x, y;
};

struct Glyph {
    int left = 0, right = 0;
    std::vector<Point> points;
};

struct Font {
    int number = 0;
    std::string name;
    std::vector<Glyph> glyphs;
    int capTop = -12, baseline = 9;
};

bool readRecord(std::istream &in, std::string &record) {
    std::string line;
    while (std::getline(in, line)) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (line.size() < 8) continue;
        int pairs = std::atoi(line.substr(5, 3).c_str());
        record = line.substr(8);
        while (static_cast<int>(record.size()) < 2 * pairs && std::getline(in, line)) {
            if (!line.empty() && line.back() == '\r') line.pop_back();
            record += line;
        }
        if (static_cast<int>(record.size()) < 2 * pairs) return false;
        record.resize(2 * pairs);
        return pairs >= 1;
    }
    return false;
}

Glyph parseGlyph(const std::string &record) {
    Glyph glyph;
    glyph.left = record[0] - 'R';
    glyph.right = record[1] - 'R';
    for (size_t i = 2; i + 1 < record.size(); i += 2) {
        if (record[i] == ' ' && record[i + 1] == 'R') {
            glyph.points.push_back({kPenUp, 0});
        } else {
            glyph.points.push_back({record[i] - 'R', record[i + 1] - 'R'});
        }
    }
    return glyph;
}

// The cap height comes from the strokes of "H": its highest and lowest points.
void measureCapitals(Font &font) {
    const Glyph &h = font.glyphs['H' - 32];
    int top = 127, bottom = -127;
    for (const Point &p : h.points) {
        if (p.x == kPenUp) continue;
        top = std::min(top, p.y);
        bottom = std::max(bottom, p.y);
    }
    if (top < bottom) {
        font.capTop = top;
        font.baseline = bottom;
    }
    // Script ascenders rise above the capitals: the script face's top is its
    // highest letter plus a quarter of that height as leading, so a banner set
    // from its top keeps every stroke inside the band drawn under it.
    if (font.number == 7) {
        for (char c = 'a'; c <= 'z'; ++c)
            for (const Point &p : font.glyphs[c - 32].points)
                if (p.x != kPenUp) font.capTop = std::min(font.capTop, p.y);
        font.capTop -= (font.baseline - font.capTop) / 4;
    }
}

// Advances of the Small font that differ from its Hershey face: the hyphen
// and the angle brackets are narrowed to a short dash and a chevron (the
// face's are as wide as a capital M, so "->" ran into the text after it), and
// f, r, t, v, x, M, T and W get a little more room, so that at the small sizes,
// where every glyph keeps a clear column, written bold as well, they do not
// touch their neighbours; m, wider than two n, is brought to the spacing of
// the other letters.
void adjustSmallFont(Font &font) {
    struct Advance {
        char c;
        int advance;
    };
    constexpr Advance advances[] = {{'-', 15}, {'<', 15}, {'>', 15}, {'M', 26},
                                    {'T', 18}, {'W', 26}, {'f', 14}, {'m', 26},
                                    {'r', 15}, {'t', 14}, {'v', 18}, {'x', 18}};
    for (const Advance &a : advances) {
        Glyph &g = font.glyphs[a.c - 32];
        double centre = (g.left + g.right) / 2.0;
        double squeeze = std::min(1.0, static_cast<double>(a.advance) / (g.right - g.left));
        for (Point &p : g.points) {
            if (p.x != kPenUp)
                p.x = static_cast<int>(std::lround(centre + (p.x - centre) * squeeze));
        }
        g.left = static_cast<int>(std::lround(centre - a.advance / 2.0));
        g.right = g.left + a.advance;
    }
}

// A box from a little above the x-height to the baseline, as wide as an "n".
Glyph fallbackBox(const Font &font) {
    const Glyph &n = font.glyphs['n' - 32];
    Glyph box;
    box.left = n.left;
    box.right = n.right;
    int x1 = n.left + 3, x2 = n.right - 3;
    int y1 = font.baseline - (font.baseline - font.capTop) * 3 / 4, y2 = font.baseline;
    box.points = {{x1, y1}, {x2, y1}, {x2, y2}, {x1, y2}, {x1, y1}};
    return box;
}

bool readGlyphs(const std::string &path, std::vector<Glyph> &glyphs) {
    std::ifstream in(path);
    if (!in) {
        std::cerr << "fontgen: cannot read " << path << "\n";
        return false;
    }
    std::string record;
    while (static_cast<int>(glyphs.size()) < kAsciiGlyphs && readRecord(in, record)) {
        glyphs.push_back(parseGlyph(record));
    }
    if (static_cast<int>(glyphs.size()) < kAsciiGlyphs) {
        std::cerr << "fontgen: " << path << " holds fewer than 95 glyphs\n";
        return false;
    }
    return true;
}

// The digits of another face, set on this font's baseline and shrunk a
// little towards the middle of the capitals: the Gothic face's own digits
// read as arrows and hooks inside the board's token discs, and at full
// height they touch the discs' rims.
void replaceDigits(Font &font, const std::vector<Glyph> &from) {
    constexpr double shrink = 0.8;
    double middle = (font.capTop + font.baseline) / 2.0;
    for (char c = '0'; c <= '9'; ++c) {
        Glyph g = from[c - 32];
        double centre = (g.left + g.right) / 2.0;
        for (Point &p : g.points) {
            if (p.x == kPenUp) continue;
            p.x = static_cast<int>(std::lround(centre + (p.x - centre) * shrink));
            p.y = static_cast<int>(std::lround(middle + (p.y - middle) * shrink));
        }
        font.glyphs[c - 32] = g;
    }
}

bool loadFont(const std::string &path, const std::string &digits, Font &font) {
    if (!readGlyphs(path, font.glyphs)) return false;
    measureCapitals(font);
    if (!digits.empty()) {
        std::vector<Glyph> from;
        if (!readGlyphs(digits, from)) return false;
        replaceDigits(font, from);
    }
    if (font.number == 2) adjustSmallFont(font);
    font.glyphs.push_back(fallbackBox(font));
    return true;
}

void writeFont(std::ostream &out, const Font &font, int index) {
    out << "const StrokePoint points" << index << "[] = {\n";
    int column = 0;
    for (const Glyph &g : font.glyphs) {
        for (const Point &p : g.points) {
            out << "{" << p.x << "," << p.y << "},";
            if (++column % 12 == 0) out << "\n";
        }
    }
    out << "{0,0}};\n";
    out << "const StrokeGlyph glyphs" << index << "[] = {\n";
    int first = 0;
    for (const Glyph &g : font.glyphs) {
        out << "{" << g.left << "," << g.right << "," << first << "," << g.points.size() << "},\n";
        first += static_cast<int>(g.points.size());
    }
    out << "};\n";
    out << "const StrokeFont font" << index << " = {\"" << font.name << "\", " << font.number
        << ", " << font.capTop << ", " << font.baseline << ", glyphs" << index << ", points"
        << index << "};\n\n";
}

}  // namespace

int main(int argc, char **argv) {
    int first = 2, digitsFont = -1;
    std::string digits;
    if (argc > 4 && std::string(argv[2]) == "--digits") {
        digitsFont = std::atoi(argv[3]);
        digits = argv[4];
        first = 5;
    }
    if (argc < first + 3 || (argc - first) % 3 != 0) {
        std::cerr << "usage: fontgen OUTPUT.cpp [--digits NUMBER FILE.jhf] NUMBER NAME FILE.jhf "
                     "...\n";
        return 2;
    }
    std::vector<Font> fonts;
    for (int i = first; i + 2 < argc; i += 3) {
        Font font;
        font.number = std::atoi(argv[i]);
        font.name = argv[i + 1];
        if (!loadFont(argv[i + 2], font.number == digitsFont ? digits : "", font)) return 1;
        fonts.push_back(font);
    }
    std::ostringstream out;
    out << "// Generated by fontgen from the Hershey fonts; do not edit.\n"
        << "#include \"platform/graphics/fonts_internal.h\"\n\n"
        << "namespace platform::detail {\nnamespace {\n\n";
    for (size_t i = 0; i < fonts.size(); ++i) writeFont(out, fonts[i], static_cast<int>(i));
    out << "}  // namespace\n\n"
        << "extern const StrokeFont *const generatedFonts[];\n"
        << "extern const int generatedFontCount;\n"
        << "const StrokeFont *const generatedFonts[] = {";
    for (size_t i = 0; i < fonts.size(); ++i) out << "&font" << i << ", ";
    out << "};\n"
        << "const int generatedFontCount = " << fonts.size() << ";\n\n"
        << "}  // namespace platform::detail\n";
    std::ofstream file(argv[1]);
    file << out.str();
    return file ? 0 : 1;
}
