// Pixels, lines, rectangles, circles, pie slices, ellipses, polygons and
// bars. Every writer cuts to the clip box first, so no coordinate, however
// far off, writes outside the framebuffer or takes long.
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "platform/graphics/graph_internal.h"
#include "platform/graphics/graph_state.h"
#include "platform/graphics/screen.h"

namespace platform {

namespace graphstate {

int clampCoordinate(int value) {
    return std::clamp(value, -32768, 32767);
}

Box clipBox() {
    const ViewPortType &port = state().viewPort;
    if (port.clip) return {port.x1, port.y1, port.x2, port.y2};
    return {0, 0, screen::Width - 1, screen::Height - 1};
}

int toScreenX(int x) {
    return state().viewPort.x1 + clampCoordinate(x);
}
int toScreenY(int y) {
    return state().viewPort.y1 + clampCoordinate(y);
}

const uint8_t *fillPatternRows(int pattern) {
    static constexpr uint8_t patterns[13][8] = {
        {0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00},  // EmptyFill
        {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF},  // SolidFill
        {0xFF, 0xFF, 0x00, 0x00, 0xFF, 0xFF, 0x00, 0x00},  // LineFill
        {0x01, 0x02, 0x04, 0x08, 0x10, 0x20, 0x40, 0x80},  // LtSlashFill
        {0xE0, 0xC1, 0x83, 0x07, 0x0E, 0x1C, 0x38, 0x70},  // SlashFill
        {0xF0, 0x78, 0x3C, 0x1E, 0x0F, 0x87, 0xC3, 0xE1},  // BkSlashFill
        {0xA5, 0xD2, 0x69, 0xB4, 0x5A, 0x2D, 0x96, 0x4B},  // LtBkSlashFill
        {0xFF, 0x88, 0x88, 0x88, 0xFF, 0x88, 0x88, 0x88},  // HatchFill
        {0x81, 0x42, 0x24, 0x18, 0x18, 0x24, 0x42, 0x81},  // XHatchFill
        {0xCC, 0x33, 0xCC, 0x33, 0xCC, 0x33, 0xCC, 0x33},  // InterleaveFill
        {0x80, 0x00, 0x08, 0x00, 0x80, 0x00, 0x08, 0x00},  // WideDotFill
        {0x11, 0x00, 0x44, 0x00, 0x11, 0x00, 0x44, 0x00},  // CloseDotFill
        {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF},  // UserFill (none set: solid)
    };
    return patterns[std::clamp(pattern, 0, 12)];
}

namespace {

bool inside(const Box &box, int x, int y) {
    return x >= box.x1 && x <= box.x2 && y >= box.y1 && y <= box.y2;
}

int patternColour(int x, int y) {
    uint8_t row = fillPatternRows(state().fillPattern)[y & 7];
    return (row & (0x80 >> (x & 7))) ? state().fillColor : 0;
}

}  // namespace

void plot(const Box &box, int x, int y, int color) {
    if (!inside(box, x, y)) return;
    screen::pixels()[y * screen::Width + x] = static_cast<uint8_t>(color & 15);
    screen::markPixel(x, y);
}

void span(const Box &box, int y, int x1, int x2, int color) {
    if (y < box.y1 || y > box.y2) return;
    x1 = std::max(x1, box.x1);
    x2 = std::min(x2, box.x2);
    if (x1 > x2) return;
    std::memset(screen::pixels() + y * screen::Width + x1, color & 15, x2 - x1 + 1);
    screen::markChanged(x1, y, x2, y);
}

void fillSpan(const Box &box, int y, int x1, int x2) {
    int pattern = state().fillPattern;
    if (pattern == SolidFill || pattern == UserFill) return span(box, y, x1, x2, state().fillColor);
    if (pattern == EmptyFill) return span(box, y, x1, x2, 0);
    if (y < box.y1 || y > box.y2) return;
    x1 = std::max(x1, box.x1);
    x2 = std::min(x2, box.x2);
    uint8_t *row = screen::pixels() + y * screen::Width;
    for (int x = x1; x <= x2; ++x) row[x] = static_cast<uint8_t>(patternColour(x, y));
    screen::markChanged(x1, y, x2, y);
}

}  // namespace graphstate

namespace {

using graphstate::Box;

int64_t floorDiv(int64_t a, int64_t b) {
    int64_t q = a / b;
    return (a % b != 0 && ((a < 0) != (b < 0))) ? q - 1 : q;
}

// The line's pixels in screen coordinates, each offered to PLOT(x, y, index)
// with its step number from the start; steps are computed directly, so only
// the part inside BOX along the major axis is walked.
template <class Plot>
void walkLine(const Box &box, int x1, int y1, int x2, int y2, Plot &&plot) {
    int64_t dx = x2 - x1, dy = y2 - y1;
    bool xMajor = std::llabs(dx) >= std::llabs(dy);
    int64_t major1 = xMajor ? x1 : y1, minor1 = xMajor ? y1 : x1;
    int64_t majorDelta = xMajor ? dx : dy, minorDelta = xMajor ? dy : dx;
    int64_t lo = xMajor ? box.x1 - 1 : box.y1 - 1, hi = xMajor ? box.x2 + 1 : box.y2 + 1;
    int64_t steps = std::llabs(majorDelta);
    int step = majorDelta >= 0 ? 1 : -1;
    int64_t first = step > 0 ? lo - major1 : major1 - hi;
    int64_t last = step > 0 ? hi - major1 : major1 - lo;
    first = std::max<int64_t>(first, 0);
    last = std::min(last, steps);
    if (first > last) return;
    // The minor offset of step i is floor((2 i minorDelta + steps) / (2 steps)),
    // kept as a quotient and remainder that each step moves on by
    // 2 minorDelta: at most one whole, as the minor delta is the smaller.
    int64_t den = steps ? 2 * steps : 1;
    int64_t offset = steps ? floorDiv(2 * first * minorDelta + steps, den) : 0;
    int64_t rest = steps ? 2 * first * minorDelta + steps - offset * den : 0;
    int64_t stride = steps ? floorDiv(2 * minorDelta, den) : 0;
    int64_t strideRest = steps ? 2 * minorDelta - stride * den : 0;
    for (int64_t i = first; i <= last; ++i) {
        int64_t major = major1 + i * step;
        int64_t minor = minor1 + offset;
        offset += stride;
        rest += strideRest;
        if (rest >= den) {
            rest -= den;
            ++offset;
        }
        if (xMajor)
            plot(static_cast<int>(major), static_cast<int>(minor), static_cast<int>(i), true);
        else
            plot(static_cast<int>(minor), static_cast<int>(major), static_cast<int>(i), false);
    }
}

// A line in the drawing colour with the current style and thickness; a thick
// line gets a pixel either side across its major direction.
void styledLine(int x1, int y1, int x2, int y2) {
    const graphstate::State &s = graphstate::state();
    Box box = graphstate::clipBox();
    bool thick = s.thickness == ThickWidth;
    walkLine(box, x1, y1, x2, y2, [&](int x, int y, int index, bool xMajor) {
        if (!(s.linePattern & (0x8000u >> (index & 15)))) return;
        graphstate::plot(box, x, y, s.color);
        if (!thick) return;
        if (xMajor) {
            graphstate::plot(box, x, y - 1, s.color);
            graphstate::plot(box, x, y + 1, s.color);
        } else {
            graphstate::plot(box, x - 1, y, s.color);
            graphstate::plot(box, x + 1, y, s.color);
        }
    });
}

void viewportLine(int x1, int y1, int x2, int y2) {
    using namespace graphstate;
    styledLine(toScreenX(x1), toScreenY(y1), toScreenX(x2), toScreenY(y2));
}

// Half-width of the ellipse disc in row DY: the largest x with
// (x / (rx + 1/2))^2 + (dy / (ry + 1/2))^2 <= 1, or -1 when the row misses it.
// The square root only guesses; the exact test in WIDE settles the answer.
template <class Wide, class Real>
int halfWidthIn(int rx, int ry, int dy) {
    Wide a = Wide(2 * rx + 1) * (2 * rx + 1), b = Wide(2 * ry + 1) * (2 * ry + 1);
    Wide limit = a * (b - Wide(4) * dy * dy);
    auto fits = [&](int64_t x) { return Wide(4) * x * x * b <= limit; };
    auto x = static_cast<int64_t>(std::sqrt(static_cast<Real>(limit) / static_cast<Real>(4 * b)));
    while (fits(x + 1)) ++x;
    while (x > 0 && !fits(x)) --x;
    return static_cast<int>(x);
}

int halfWidth(int rx, int ry, int dy) {
    dy = std::abs(dy);
    if (dy > ry) return -1;
    // Up to radii of 20,000 every product fits in 64 bits (below 2^62).
    constexpr int narrowRadius = 20'000;
    if (rx >= -narrowRadius && rx <= narrowRadius && ry <= narrowRadius)
        return halfWidthIn<int64_t, double>(rx, ry, dy);
    return halfWidthIn<__int128, long double>(rx, ry, dy);
}

// Runs of the outline of the ellipse disc (rx, ry) in rows DYMIN to DYMAX,
// relative to the centre, offered to PAINT(dy, x1, x2). The thin outline is
// the disc's pixels whose outward neighbour lies outside it; the thick one
// is three pixels wide, centred on it.
template <class Paint>
void outlineRuns(int rx, int ry, bool thick, int dyMin, int dyMax, Paint &&paint) {
    int outerX = thick ? rx + 1 : rx, outerY = thick ? ry + 1 : ry;
    bool hollow = !thick || (rx >= 2 && ry >= 2);
    for (int dy = std::max(-outerY, dyMin); dy <= std::min(outerY, dyMax); ++dy) {
        int outer = halfWidth(outerX, outerY, dy);
        int inner = !hollow ? -1
                    : thick ? halfWidth(rx - 2, ry - 2, dy)
                            : halfWidth(rx, ry, std::abs(dy) + 1);
        int start = std::min(inner + 1, outer);
        if (start == 0) {
            paint(dy, -outer, outer);
        } else {
            paint(dy, -outer, -start);
            paint(dy, start, outer);
        }
    }
}

void ellipseOutline(int cx, int cy, int rx, int ry) {
    Box box = graphstate::clipBox();
    int color = graphstate::state().color;
    bool thick = graphstate::state().thickness == ThickWidth;
    outlineRuns(rx, ry, thick, box.y1 - cy, box.y2 - cy, [&](int dy, int x1, int x2) {
        graphstate::span(box, cy + dy, cx + x1, cx + x2, color);
    });
}

void ellipseFill(int cx, int cy, int rx, int ry) {
    Box box = graphstate::clipBox();
    for (int dy = std::max(-ry, box.y1 - cy); dy <= std::min(ry, box.y2 - cy); ++dy) {
        int w = halfWidth(rx, ry, dy);
        graphstate::fillSpan(box, cy + dy, cx - w, cx + w);
    }
}

int clampRadius(int radius) {
    return std::min(radius, 32767);
}

// Angles in degrees counter-clockwise from 3 o'clock, screen y pointing down.
struct Sector {
    bool full = false;
    bool wide = false;   // more than half a turn
    bool empty = false;  // start and end at the same angle
    double startX, startY, endX, endY;
};

int normalDegrees(int angle) {
    return ((angle % 360) + 360) % 360;
}

void unitVector(int degrees, double &x, double &y) {
    static constexpr double exact[4][2] = {{1, 0}, {0, 1}, {-1, 0}, {0, -1}};
    if (degrees % 90 == 0) {
        x = exact[degrees / 90][0];
        y = exact[degrees / 90][1];
        return;
    }
    double radians = degrees * M_PI / 180.0;
    x = std::cos(radians);
    y = std::sin(radians);
}

Sector makeSector(int startAngle, int endAngle) {
    Sector sector;
    int start = normalDegrees(startAngle), end = normalDegrees(endAngle);
    int sweep = end - start;
    if (sweep < 0) sweep += 360;  // the end lies beyond 360: one turn on
    if (sweep == 0 && endAngle != startAngle) sector.full = true;
    sector.empty = sweep == 0 && !sector.full;
    sector.wide = sweep > 180;
    unitVector(start, sector.startX, sector.startY);
    unitVector(end, sector.endX, sector.endY);
    return sector;
}

// DX to the right and UP upwards from the centre.
bool inSector(const Sector &sector, int dx, int up) {
    if (sector.full || (dx == 0 && up == 0)) return true;
    double fromStart = sector.startX * up - sector.startY * dx;
    double toEnd = dx * sector.endY - up * sector.endX;
    if (sector.empty) return fromStart == 0 && dx * sector.startX + up * sector.startY > 0;
    if (sector.wide) return !(fromStart < 0 && toEnd < 0);
    return fromStart >= 0 && toEnd >= 0;
}

// The end of a radius: the rounded point on the circle, pulled in until it
// lies within the disc.
void radiusEnd(int radius, int degrees, int &dx, int &dy) {
    double x, y;
    unitVector(normalDegrees(degrees), x, y);
    for (int r = radius; r >= 0; --r) {
        dx = static_cast<int>(std::lround(r * x));
        dy = -static_cast<int>(std::lround(r * y));
        if (std::abs(dx) <= halfWidth(radius, radius, dy)) return;
    }
}

void pieFill(int cx, int cy, int radius, const Sector &sector) {
    Box box = graphstate::clipBox();
    for (int dy = std::max(-radius, box.y1 - cy); dy <= std::min(radius, box.y2 - cy); ++dy) {
        int w = halfWidth(radius, radius, dy);
        int x1 = std::max(cx - w, box.x1), x2 = std::min(cx + w, box.x2);
        // Each run of pixels within the sector is one span.
        for (int x = x1; x <= x2; ++x) {
            if (!inSector(sector, x - cx, -dy)) continue;
            int end = x;
            while (end < x2 && inSector(sector, end + 1 - cx, -dy)) ++end;
            graphstate::fillSpan(box, cy + dy, x, end);
            x = end;
        }
    }
}

void pieOutline(int cx, int cy, int radius, const Sector &sector, int startAngle, int endAngle) {
    Box box = graphstate::clipBox();
    int color = graphstate::state().color;
    bool thick = graphstate::state().thickness == ThickWidth;
    outlineRuns(radius, radius, thick, box.y1 - cy, box.y2 - cy, [&](int dy, int x1, int x2) {
        x1 = std::max(cx + x1, box.x1) - cx;
        x2 = std::min(cx + x2, box.x2) - cx;
        for (int dx = x1; dx <= x2; ++dx)
            if (inSector(sector, dx, -dy)) graphstate::plot(box, cx + dx, cy + dy, color);
    });
    for (int angle : {startAngle, endAngle}) {
        int dx, dy;
        radiusEnd(radius, angle, dx, dy);
        styledLine(cx, cy, cx + dx, cy + dy);
    }
}

}  // namespace

void PutPixel(int x, int y, int color) {
    using namespace graphstate;
    plot(clipBox(), toScreenX(x), toScreenY(y), color);
}

int GetPixel(int x, int y) {
    using namespace graphstate;
    int sx = toScreenX(x), sy = toScreenY(y);
    if (sx < 0 || sy < 0 || sx >= screen::Width || sy >= screen::Height) return 0;
    return screen::pixels()[sy * screen::Width + sx];
}

void Line(int x1, int y1, int x2, int y2) {
    viewportLine(x1, y1, x2, y2);
}

void LineTo(int x, int y) {
    viewportLine(GetX(), GetY(), x, y);
    MoveTo(x, y);
}

void Rectangle(int x1, int y1, int x2, int y2) {
    viewportLine(x1, y1, x2, y1);
    viewportLine(x2, y1, x2, y2);
    viewportLine(x2, y2, x1, y2);
    viewportLine(x1, y2, x1, y1);
}

void Circle(int x, int y, int radius) {
    if (radius < 0) return;
    int r = clampRadius(radius);
    ellipseOutline(graphstate::toScreenX(x), graphstate::toScreenY(y), r, r);
}

void PieSlice(int x, int y, int startAngle, int endAngle, int radius) {
    if (radius < 0) return;
    int r = clampRadius(radius);
    int cx = graphstate::toScreenX(x), cy = graphstate::toScreenY(y);
    Sector sector = makeSector(startAngle, endAngle);
    pieFill(cx, cy, r, sector);
    pieOutline(cx, cy, r, sector, startAngle, endAngle);
}

void FillEllipse(int x, int y, int xRadius, int yRadius) {
    if (xRadius < 0 || yRadius < 0) return;
    int cx = graphstate::toScreenX(x), cy = graphstate::toScreenY(y);
    int rx = clampRadius(xRadius), ry = clampRadius(yRadius);
    ellipseFill(cx, cy, rx, ry);
    ellipseOutline(cx, cy, rx, ry);
}

namespace {

struct ScreenPoint {
    int x, y;
};

// Interior spans by the even-odd rule at each row's pixel centres.
void polygonInterior(const std::vector<ScreenPoint> &points, const Box &box) {
    int top = points[0].y, bottom = points[0].y;
    for (const ScreenPoint &p : points) {
        top = std::min(top, p.y);
        bottom = std::max(bottom, p.y);
    }
    std::vector<double> crossings;
    for (int y = std::max(top, box.y1); y <= std::min(bottom, box.y2); ++y) {
        crossings.clear();
        for (std::size_t i = 0; i < points.size(); ++i) {
            const ScreenPoint &a = points[i], &b = points[(i + 1) % points.size()];
            if (a.y == b.y || y < std::min(a.y, b.y) || y >= std::max(a.y, b.y)) continue;
            crossings.push_back(a.x + double(y - a.y) * (b.x - a.x) / (b.y - a.y));
        }
        std::sort(crossings.begin(), crossings.end());
        for (std::size_t i = 0; i + 1 < crossings.size(); i += 2) {
            int x1 = static_cast<int>(std::ceil(crossings[i]));
            int x2 = static_cast<int>(std::floor(crossings[i + 1]));
            graphstate::fillSpan(box, y, x1, x2);
        }
    }
}

}  // namespace

void FillPoly(int numPoints, const PointType *polyPoints) {
    if (numPoints < 2 || polyPoints == nullptr) {
        detail::setGraphResult(grError);
        return;
    }
    std::vector<ScreenPoint> points;
    points.reserve(numPoints);
    for (int i = 0; i < numPoints; ++i)
        points.push_back(
            {graphstate::toScreenX(polyPoints[i].x), graphstate::toScreenY(polyPoints[i].y)});
    Box box = graphstate::clipBox();
    polygonInterior(points, box);
    for (std::size_t i = 0; i < points.size(); ++i) {
        const ScreenPoint &a = points[i], &b = points[(i + 1) % points.size()];
        walkLine(box, a.x, a.y, b.x, b.y,
                 [&](int x, int y, int, bool) { graphstate::fillSpan(box, y, x, x); });
    }
    for (std::size_t i = 0; i < points.size(); ++i) {
        const ScreenPoint &a = points[i], &b = points[(i + 1) % points.size()];
        styledLine(a.x, a.y, b.x, b.y);
    }
}

void Bar(int x1, int y1, int x2, int y2) {
    using namespace graphstate;
    int left = toScreenX(std::min(x1, x2)), right = toScreenX(std::max(x1, x2));
    int top = toScreenY(std::min(y1, y2)), bottom = toScreenY(std::max(y1, y2));
    Box box = clipBox();
    for (int y = std::max(top, box.y1); y <= std::min(bottom, box.y2); ++y)
        fillSpan(box, y, left, right);
}

namespace detail {

void strokeLine(int x1, int y1, int x2, int y2) {
    using namespace graphstate;
    Box box = clipBox();
    int color = state().color;
    walkLine(box, toScreenX(x1), toScreenY(y1), toScreenX(x2), toScreenY(y2),
             [&](int x, int y, int, bool) { plot(box, x, y, color); });
}

}  // namespace detail

}  // namespace platform
