// The drawing primitives, pixel by pixel on the framebuffer.
#include <array>
#include <climits>
#include <cmath>
#include <vector>

#include "graph_fixture.h"

namespace platform {
namespace {

// Draws lines, circles, slices, ellipses, polygons and bars, and checks the framebuffer through
// the fixture's helpers. A test compares a count of lit pixels, single probe points, or a
// predicate run over position and colour. Drawing calls take viewport coordinates while the
// helpers read screen coordinates, so tests that move the viewport add its corner. Colour, line
// style, fill style and viewport stay in force between calls, so each test sets what it needs
// before it draws.
struct LineCase {
    const char *name;
    int x1, y1, x2, y2, thickness;
    int pixels;                        // how many are lit
    int probeX, probeY, missX, missY;  // one lit, one dark
};

class LineTest : public GraphTest, public ::testing::WithParamInterface<LineCase> {};

TEST_P(LineTest, DrawsTheExpectedPixels) {
    const LineCase &c = GetParam();
    SetLineStyle(SolidLn, 0, c.thickness);
    SetColor(LightGreen);
    Line(c.x1, c.y1, c.x2, c.y2);
    // Both ends count, so 10 to 20 gives 11 pixels and three times that when thick. The thick
    // sloping case has 21 steps of 3 pixels, 63 in all, with nothing added beyond its ends.
    EXPECT_EQ(inked(), c.pixels);
    EXPECT_EQ(at(c.x1, c.y1), LightGreen);
    EXPECT_EQ(at(c.x2, c.y2), LightGreen);
    EXPECT_EQ(at(c.probeX, c.probeY), LightGreen);
    EXPECT_EQ(at(c.missX, c.missY), 0);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, LineTest,
    ::testing::Values(LineCase{"Horizontal", 10, 10, 20, 10, 1, 11, 15, 10, 21, 10},
                      LineCase{"Backwards", 20, 10, 10, 10, 1, 11, 15, 10, 9, 10},
                      LineCase{"Vertical", 5, 5, 5, 9, 1, 5, 5, 7, 6, 7},
                      LineCase{"Diagonal", 0, 0, 9, 9, 1, 10, 4, 4, 4, 5},
                      LineCase{"Point", 7, 7, 7, 7, 1, 1, 7, 7, 8, 7},
                      LineCase{"ShallowSlope", 0, 0, 10, 2, 1, 11, 5, 1, 5, 0},
                      LineCase{"ThickHorizontal", 10, 10, 20, 10, 3, 33, 15, 9, 15, 12},
                      LineCase{"ThickVertical", 10, 10, 10, 20, 3, 33, 11, 15, 12, 15},
                      LineCase{"ThickMostlyHorizontal", 10, 10, 30, 15, 3, 63, 30, 16, 31, 15}),
    [](const auto &info) { return std::string(info.param.name); });

// Each step along the major axis lights the pixel nearest the ideal line,
// a half rounding up; a line that starts or ends outside the viewport lights
// just its steps inside. Every slope of both signs, whole and clipped.
TEST_F(GraphTest, LinesLightTheNearestPixelOfEveryStep) {
    // C++ division cuts towards zero, but rounding a half up needs the floor on the negative side
    // too. For -3 / 2 the quotient is -1 with a remainder, so one is taken off to give -2.
    auto floorDiv = [](long a, long b) { return a / b - ((a % b != 0) && ((a < 0) != (b < 0))); };
    std::vector<std::array<int, 4>> lines;
    // With 37 as the other distance, odd offsets from -37 to 37 run from one diagonal to the
    // other. The first four lines of each round turn this fan to all four sides.
    for (int k = -37; k <= 37; k += 2) {
        lines.push_back({75, 75, 75 + 37, 75 + k});
        lines.push_back({75, 75, 75 - 37, 75 + k});
        lines.push_back({75, 75, 75 + k, 75 + 37});
        lines.push_back({75, 75, 75 + k, 75 - 37});
        lines.push_back({-60, 75 - k, 210, 75 + 3 * k});  // past both sides of the viewport
        // The same from top to bottom: -90 and 240 lie beyond the viewport's range of 0 to 150.
        lines.push_back({75 + k, -90, 75 - 2 * k, 240});
    }
    const int left = 100, top = 100, right = 250, bottom = 250;
    SetViewPort(left, top, right, bottom, true);
    for (const auto &[x1, y1, x2, y2] : lines) {
        ClearDevice();
        Line(x1, y1, x2, y2);
        // Holds just lit or dark, not colours; the comparison below reduces both sides to that.
        std::vector<uint8_t> want(screen::Width * screen::Height, 0);
        long dx = x2 - x1, dy = y2 - y1;
        // An exact diagonal counts as x-major, which makes no difference to its pixels.
        bool xMajor = std::labs(dx) >= std::labs(dy);
        long steps = std::max(std::labs(dx), std::labs(dy));
        for (long i = 0; i <= steps; ++i) {
            long along = xMajor ? dx : dy, across = xMajor ? dy : dx;
            long major = (xMajor ? x1 : y1) + (along >= 0 ? i : -i);
            // This is floor(i * across / steps + 1/2) in whole numbers. With 10 steps, across 1
            // and i = 5 it gives 20 / 20 = 1, and with across -1 it gives 0, so both halves go up.
            // A single point has no steps, hence the guard against dividing by zero.
            long minor =
                (xMajor ? y1 : x1) + (steps ? floorDiv(2 * i * across + steps, 2 * steps) : 0);
            long x = left + (xMajor ? major : minor), y = top + (xMajor ? minor : major);
            // Clipping happens pixel by pixel, after the position is worked out from the unclipped
            // ends. A line that was cut first and then drawn anew between the cut points could
            // light other pixels and would fail.
            if (x >= left && x <= right && y >= top && y <= bottom) want[y * screen::Width + x] = 1;
        }
        for (int y = 0; y < screen::Height; ++y)
            for (int x = 0; x < screen::Width; ++x)
                ASSERT_EQ(at(x, y) != 0, want[y * screen::Width + x] != 0)
                    << "line " << x1 << "," << y1 << " - " << x2 << "," << y2 << " at " << x << ","
                    << y;
    }
}

TEST_F(GraphTest, DottedLineFollowsItsPattern) {
    SetLineStyle(DottedLn, 0, NormWidth);
    Line(0, 0, 15, 0);
    // The highest bit belongs to the first pixel: 0xCCCC starts with 1100, so pixels 0 and 1 are
    // lit, 2 and 3 dark, and so on.
    for (int x = 0; x < 16; ++x) EXPECT_EQ(at(x, 0) != 0, (0xCCCC & (0x8000 >> x)) != 0) << x;
}

TEST_F(GraphTest, RectangleIncludesBothCorners) {
    Rectangle(10, 20, 30, 40);
    // Two rows of 21 pixels and two columns of 19 between them make 80, each corner counted once.
    EXPECT_EQ(inked(), 80);
    for (auto [x, y] : {std::pair{10, 20}, {30, 20}, {10, 40}, {30, 40}})
        EXPECT_EQ(at(x, y), White);
    EXPECT_EQ(at(20, 30), 0);
    ClearDevice();
    SetLineStyle(SolidLn, 0, ThickWidth);
    Rectangle(10, 20, 30, 40);
    EXPECT_EQ(at(9, 20), White);  // four thick lines meet at the corners
    EXPECT_EQ(at(10, 19), White);
    EXPECT_EQ(at(31, 40), White);
    // A thick side is centred on its line, so the one at x 10 covers 9 to 11 and leaves 8 and 12
    // dark.
    EXPECT_EQ(at(11, 30), White);
    EXPECT_EQ(at(12, 30), 0);
    EXPECT_EQ(at(8, 30), 0);
}

// Pixel distance test of the disc of radius R around (CX, CY).
bool inDisc(int x, int y, int cx, int cy, int r) {
    // The limit r * r + r stands for (r + 1/2) squared, less a quarter that whole numbers never
    // reach. For r = 5 it is 30: the offset (5, 2) gives 29 and is inside, (4, 4) gives 32 and is
    // outside.
    int dx = x - cx, dy = y - cy;
    return dx * dx + dy * dy <= r * r + r;
}

TEST_F(GraphTest, CircleIsAClosedSymmetricRing) {
    const int cx = 100, cy = 100;
    for (int r : {1, 5, 15, 40}) {
        ClearDevice();
        Circle(cx, cy, r);
        EXPECT_EQ(at(cx + r, cy), White) << r;
        EXPECT_EQ(at(cx - r, cy), White) << r;
        EXPECT_EQ(at(cx, cy + r), White) << r;
        EXPECT_EQ(at(cx, cy - r), White) << r;
        EXPECT_EQ(at(cx, cy), 0) << r;
        EXPECT_EQ(count([&](int x, int y, int c) { return c && !inDisc(x, y, cx, cy, r); }), 0);
        // Symmetric in both axes and the diagonal.
        EXPECT_EQ(count([&](int x, int y, int c) {
                      int dx = x - cx, dy = y - cy;
                      // Only the square around the circle is compared with its mirror images; ink
                      // beyond it has already been ruled out by the disc test above.
                      if (std::abs(dx) > r || std::abs(dy) > r) return false;
                      return c != at(cx - dx, cy + dy) || c != at(cx + dx, cy - dy) ||
                             c != at(cx + dy, cy + dx);
                  }),
                  0)
            << r;
        // No gaps: every row and column through the disc meets the ring twice.
        for (int d = -r + 1; d < r; ++d) {
            // The rows and columns at exactly r are left out, since there the ring is only touched
            // at its edge. For r = 1 that leaves just the two lines through the centre.
            int row = 0, column = 0;
            for (int t = -r; t <= r; ++t) {
                row += at(cx + t, cy + d) != 0;
                column += at(cx + d, cy + t) != 0;
            }
            EXPECT_GE(row, 2) << r << " " << d;
            EXPECT_GE(column, 2) << r << " " << d;
        }
    }
}

TEST_F(GraphTest, ThickCircleIsThreePixelsWide) {
    SetLineStyle(SolidLn, 0, ThickWidth);
    Circle(100, 100, 15);
    // The radius gives the middle of the band, so 15 covers the distances 14 to 16.
    for (int x : {114, 115, 116}) EXPECT_EQ(at(x, 100), White) << x;
    EXPECT_EQ(at(113, 100), 0);
    EXPECT_EQ(at(117, 100), 0);
    for (int y : {84, 85, 86}) EXPECT_EQ(at(100, y), White) << y;
    EXPECT_EQ(at(100, 83), 0);
    EXPECT_EQ(at(100, 87), 0);
}

TEST_F(GraphTest, FiveSlicesTileTheDiscWithNothingOutside) {
    const int cx = 200, cy = 200, r = 40;
    const int colours[5] = {LightRed, LightBlue, Yellow, LightGreen, LightMagenta};
    for (int i = 0; i < 5; ++i) {
        SetColor(colours[i]);
        // Fill and outline share a colour, so the probes below name the slice whichever of the two
        // painted them.
        SetFillStyle(SolidFill, colours[i]);
        PieSlice(cx, cy, i * 72, (i + 1) * 72, r);
    }
    // Works both ways: a dark pixel inside the disc, such as a seam between two slices, counts as
    // much as a lit one outside.
    EXPECT_EQ(count([&](int x, int y, int c) { return (c != 0) != inDisc(x, y, cx, cy, r); }), 0);
    // Angles run counter-clockwise from 3 o'clock, up being 90 degrees.
    EXPECT_EQ(at(cx + 20, cy - 5), LightRed);
    EXPECT_EQ(at(cx, cy - 20), LightBlue);
    EXPECT_EQ(at(cx - 20, cy), Yellow);
    // This offset points to about 256 degrees, within the fourth slice from 216 to 288. Straight
    // down would be 270 and lies in the same slice.
    EXPECT_EQ(at(cx - 5, cy + 20), LightGreen);
    EXPECT_EQ(at(cx + 20, cy + 5), LightMagenta);
}

struct PieCase {
    const char *name;
    int start, end;
    bool right, up, left, down;  // which compass points the slice covers
};

class PieAngles : public GraphTest, public ::testing::WithParamInterface<PieCase> {};

TEST_P(PieAngles, CoversTheSweep) {
    const PieCase &c = GetParam();
    SetColor(White);
    SetFillStyle(SolidFill, Red);
    PieSlice(100, 100, c.start, c.end, 30);
    // The probes stand 20 from the centre of a slice of radius 30, clear of the arc. A covered one
    // may show fill or outline, so only lit or dark is compared.
    EXPECT_EQ(at(120, 100) != 0, c.right);
    EXPECT_EQ(at(100, 80) != 0, c.up);
    EXPECT_EQ(at(80, 100) != 0, c.left);
    EXPECT_EQ(at(100, 120) != 0, c.down);
    EXPECT_EQ(count([](int x, int y, int c) { return c && !inDisc(x, y, 100, 100, 30); }), 0);
}

// An end below the start wraps through 0, so 315 to 45 is a quarter around 3 o'clock. 300 to 420
// ends at 60 degrees, and 0 to 360 is the full disc, not an empty slice.
INSTANTIATE_TEST_SUITE_P(
    Cases, PieAngles,
    ::testing::Values(PieCase{"Quarter", 45, 135, false, true, false, false},
                      PieCase{"EndBeforeStart", 315, 45, true, false, false, false},
                      PieCase{"EndBeyond360", 300, 420, true, false, false, false},
                      PieCase{"ThreeQuarters", 45, 315, false, true, true, true},
                      PieCase{"Whole", 0, 360, true, true, true, true}),
    [](const auto &info) { return std::string(info.param.name); });

TEST_F(GraphTest, PieSliceOutlinesArcAndRadiiInTheDrawingColour) {
    SetColor(White);
    SetFillStyle(SolidFill, Red);
    PieSlice(100, 100, 0, 90, 20);
    EXPECT_EQ(at(110, 100), White);  // radius along 0 degrees
    EXPECT_EQ(at(100, 90), White);   // radius along 90 degrees
    // 20 times the cosine of 45 degrees is about 14.1, hence 14 to the right and 14 up.
    EXPECT_EQ(at(114, 86), White);   // the arc at 45 degrees
    EXPECT_EQ(at(107, 93), Red);     // inside
    EXPECT_EQ(at(90, 100), 0);
}

TEST_F(GraphTest, FillEllipseFillsAndOutlines) {
    SetColor(Yellow);
    SetFillStyle(SolidFill, Blue);
    FillEllipse(100, 100, 30, 10);
    EXPECT_EQ(at(130, 100), Yellow);
    EXPECT_EQ(at(70, 100), Yellow);
    EXPECT_EQ(at(100, 90), Yellow);
    EXPECT_EQ(at(100, 110), Yellow);
    EXPECT_EQ(at(100, 100), Blue);
    // Well inside the tip at 130, so the outline must not have spread inwards along the axis.
    EXPECT_EQ(at(125, 100), Blue);
    EXPECT_EQ(at(131, 100), 0);
    EXPECT_EQ(at(100, 111), 0);
    EXPECT_EQ(at(129, 109), 0);  // the bounding box corner stays clear
}

TEST_F(GraphTest, FillPolyFillsTheInteriorAndOutlinesIt) {
    const PointType diamond[4] = {{100, 50}, {150, 100}, {100, 150}, {50, 100}};
    SetColor(White);
    SetFillStyle(SolidFill, Green);
    FillPoly(4, diamond);
    for (const PointType &p : diamond) EXPECT_EQ(at(p.x, p.y), White);
    EXPECT_EQ(at(125, 75), White);  // edge midpoint
    EXPECT_EQ(at(100, 100), Green);
    // Two rows below the top corner the diamond is only a few pixels wide, and the fill still has
    // to reach in between the edges.
    EXPECT_EQ(at(100, 52), Green);
    EXPECT_EQ(at(60, 60), 0);
    EXPECT_EQ(
        count([](int x, int y, int c) { return c && std::abs(x - 100) + std::abs(y - 100) > 50; }),
        0);
}

TEST_F(GraphTest, FillPolyPaintsEdgePixelsWithTheFill) {
    const PointType square[4] = {{10, 10}, {20, 10}, {20, 20}, {10, 20}};
    SetColor(White);
    // The pattern leaves the third and fourth pixels of the top edge dark, which is why (12, 10)
    // can show the fill underneath.
    SetLineStyle(DottedLn, 0, NormWidth);
    SetFillStyle(SolidFill, Green);
    FillPoly(4, square);
    // The dotted outline leaves gaps where the filled edge shows.
    EXPECT_EQ(at(12, 10), Green);
    EXPECT_EQ(at(20, 20), White);
    // Counts holes inside the square, its edges included, together with any ink outside it.
    EXPECT_EQ(count([](int x, int y, int c) {
                  bool inside = x >= 10 && x <= 20 && y >= 10 && y <= 20;
                  return inside ? c == 0 : c != 0;
              }),
              0);
    // One point makes no polygon, and the call has to report that as an error.
    FillPoly(1, square);
    EXPECT_EQ(GraphResult(), grError);
}

TEST_F(GraphTest, BarFillsInclusiveWithoutOutlineInAnyCornerOrder) {
    SetColor(White);
    SetFillStyle(SolidFill, Cyan);
    // The corners come in reverse order; both ends are included, so each side is 21 pixels long.
    Bar(30, 40, 10, 20);
    EXPECT_EQ(inked(), 21 * 21);
    EXPECT_EQ(at(10, 20), Cyan);
    EXPECT_EQ(at(30, 40), Cyan);
    EXPECT_EQ(at(31, 40), 0);
}

class FillPatterns : public GraphTest, public ::testing::WithParamInterface<int> {};

TEST_P(FillPatterns, AlignToScreenPixels) {
    // The rows of each standard pattern, leftmost pixel in the high bit.
    static const uint8_t rows[12][8] = {
        {0, 0, 0, 0, 0, 0, 0, 0},
        {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF},
        {0xFF, 0xFF, 0x00, 0x00, 0xFF, 0xFF, 0x00, 0x00},
        {0x01, 0x02, 0x04, 0x08, 0x10, 0x20, 0x40, 0x80},
        {0xE0, 0xC1, 0x83, 0x07, 0x0E, 0x1C, 0x38, 0x70},
        {0xF0, 0x78, 0x3C, 0x1E, 0x0F, 0x87, 0xC3, 0xE1},
        {0xA5, 0xD2, 0x69, 0xB4, 0x5A, 0x2D, 0x96, 0x4B},
        {0xFF, 0x88, 0x88, 0x88, 0xFF, 0x88, 0x88, 0x88},
        {0x81, 0x42, 0x24, 0x18, 0x18, 0x24, 0x42, 0x81},
        {0xCC, 0x33, 0xCC, 0x33, 0xCC, 0x33, 0xCC, 0x33},
        {0x80, 0x00, 0x08, 0x00, 0x80, 0x00, 0x08, 0x00},
        {0x11, 0x00, 0x44, 0x00, 0x11, 0x00, 0x44, 0x00},
    };
    int pattern = GetParam();
    SetFillStyle(SolidFill, White);
    Bar(0, 0, 100, 100);  // the 0 bits must paint over this
    // Neither 3 nor 5 is a multiple of 8, so a pattern that started at the viewport's corner would
    // come out shifted and fail.
    SetViewPort(3, 5, 200, 200, true);
    SetFillStyle(pattern, LightCyan);
    Bar(0, 0, 40, 30);
    int wrong = 0;
    // The bar's 0 to 40 and 0 to 30 become 3 to 43 and 5 to 35 on the screen.
    for (int y = 5; y <= 35; ++y)
        for (int x = 3; x <= 43; ++x) {
            // Row and bit come from the screen position: the bar's first pixel, at (3, 5), uses
            // row 5 and the mask 0x80 >> 3 = 0x10.
            bool bit = rows[pattern][y & 7] & (0x80 >> (x & 7));
            wrong += at(x, y) != (bit ? LightCyan : 0);
        }
    EXPECT_EQ(wrong, 0);
}

// The end of the range is exclusive, so this runs patterns 0 to 11, one for each row of the table.
INSTANTIATE_TEST_SUITE_P(All, FillPatterns, ::testing::Range(0, 12));

TEST_F(GraphTest, ClipOnKeepsDrawingInsideTheViewport) {
    SetViewPort(100, 100, 199, 149, true);
    SetFillStyle(SolidFill, Red);
    // Every shape here reaches over at least one edge of the viewport, which is 100 pixels wide
    // and 50 high.
    Line(-50, 10, 300, 10);
    Circle(0, 0, 30);
    Bar(-10, -10, 5, 5);
    PieSlice(99, 49, 0, 360, 20);
    FillEllipse(50, 25, 80, 40);
    // Without this, a library that drew nothing at all would pass the check below.
    EXPECT_GT(inked(), 0);
    EXPECT_EQ(
        count([](int x, int y, int c) { return c && (x < 100 || x > 199 || y < 100 || y > 149); }),
        0);
}

TEST_F(GraphTest, ClipOffDrawsPastTheViewportButNotPastTheScreen) {
    SetViewPort(100, 100, 199, 149, false);
    Line(-50, 10, 300, 10);
    // The line runs from x 50 to 400 on the screen, so both probes lie outside the viewport, one
    // on each side.
    EXPECT_EQ(at(60, 110), White);
    EXPECT_EQ(at(390, 110), White);
    SetViewPort(600, 400, 639, 479, false);
    SetFillStyle(SolidFill, Red);
    // Starts at (590, 390) on the screen, above and to the left of the viewport's own corner.
    Bar(-10, -10, 500, 500);  // runs off the screen: cut at its edge
    EXPECT_EQ(at(639, 479), Red);
    EXPECT_EQ(at(590, 390), Red);
}

// Far-off and extreme coordinates finish at once and never write outside
// the framebuffer (the sanitizer build checks every write).
TEST_F(GraphTest, ExtremeCoordinatesStayInTheFramebuffer) {
    // Includes the limits of 16-bit and int coordinates. The distance between the two int extremes
    // does not fit in an int, so sums and differences need a wider type.
    const int extremes[] = {INT_MIN, -32768, -1000, 0, 320, 1000, 32767, INT_MAX};
    SetViewPort(0, 0, 639, 479, false);
    SetLineStyle(SolidLn, 0, ThickWidth);
    for (int a : extremes)
        for (int b : extremes) {
            Line(a, b, b, a);
            Rectangle(a, a, b, b);
            Bar(a, b, b, a);
            // The remainder comes first because std::abs has no valid result for INT_MIN; INT_MIN
            // % 40000 is -3648, which gives a radius of 3648.
            Circle(a, b, std::abs(b % 40000));
            PieSlice(a, b, a, b, 32767);
            FillEllipse(b, a, INT_MAX, 3);
            PutPixel(a, b, Red);
            const PointType poly[4] = {{-32768, -32768}, {32767, 0}, {0, 32767}, {-5, 5}};
            FillPoly(4, poly);
        }
    EXPECT_GT(inked(), 0);
    // A huge circle around the screen centre leaves the screen untouched.
    ClearDevice();
    // The screen's corners are only 400 pixels from this centre, so the whole ring passes outside.
    Circle(320, 240, 30000);
    EXPECT_EQ(inked(), 0);
}

TEST_F(GraphTest, StrokeLineIsThinSolidAndClipped) {
    // Both settings are there to be ignored: a dotted line would light fewer than the 11 pixels
    // expected below, a thick one 33.
    SetLineStyle(DottedLn, 0, ThickWidth);
    SetColor(Magenta);
    SetViewPort(10, 10, 20, 20, true);
    // Coordinates count from the viewport's corner, so y 5 lands on row 15, and of the steps 0 to
    // 100 only 0 to 10 are inside.
    detail::strokeLine(0, 5, 100, 5);
    EXPECT_EQ(inked(), 11);
    EXPECT_EQ(at(11, 15), Magenta);
}

}  // namespace
}  // namespace platform
