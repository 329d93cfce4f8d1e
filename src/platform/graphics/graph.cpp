// Start-up, results, viewport, current position, colours, styles and the
// palette of the software graphics library.
#include <algorithm>
#include <cstring>

#include "platform/graphics/graph_internal.h"
#include "platform/graphics/graph_state.h"
#include "platform/graphics/screen.h"

namespace platform {

namespace {

// Keeps the library's status and drawing settings and guards entry to graphics mode. A program
// registers the driver image, calls InitGraph, which checks the request, opens the host's screen
// and resets the drawing state, and later calls CloseGraph. Status lives in one Session, while
// colours, styles, viewport, position and palette live in graphstate::state(), which the drawing
// code reads. Setters given a bad argument keep the old setting and record a result that
// GraphResult hands out once. Pixels hold colour indices, so palette changes go through
// applyPalette to recolour what is already drawn.
struct DriverImage {
    char name[8];
};
// Recognised by address, not content: RegisterBGIdriver rejects even an identical copy.
const DriverImage egaVgaDriver{"EGAVGA"};

// Outlives CloseGraph, so a registered driver stays registered for the next InitGraph. The forced
// results make registration or start-up fail on request; grOk turns them off.
struct Session {
    bool active = false;
    bool driverRegistered = false;
    int result = grOk;
    int forcedDriverResult = grOk;
    int forcedInitResult = grOk;
    int failedInitResult = grOk;
    std::string failedInitReason;
};

Session &session() {
    static Session s;
    return s;
}

// Kept apart from Session so that resetGraph leaves the installed host in place.
detail::ScreenHost &screenHost() {
    static detail::ScreenHost host;
    return host;
}

// With no open callback this succeeds, and drawing goes to the framebuffer alone.
int openHostScreen(std::string &reason) {
    reason.clear();
    return screenHost().open ? screenHost().open(reason) : grOk;
}

void closeHostScreen() {
    if (screenHost().close) screenHost().close();
}

constexpr int8_t defaultPaletteEntries[16] = {0,  1,  2,  3,  4,  5,  20, 7,
                                              56, 57, 58, 59, 60, 61, 62, 63};

// The EGA colour number rgbRGB: the low three bits are the 2/3 intensities,
// the high three the 1/3 intensities of blue, green and red.
screen::Rgb egaColour(int entry) {
    // Each channel adds 0xAA and 0x55, so both bits give 0xFF. Entry 20 has bits 4 and 2 set: red
    // 0xAA, green 0x55, blue 0, which is brown.
    auto level = [entry](int strongBit, int weakBit) {
        return static_cast<uint8_t>(((entry >> strongBit) & 1) * 0xAA +
                                    ((entry >> weakBit) & 1) * 0x55);
    };
    return {level(2, 5), level(1, 4), level(0, 3)};
}

void applyPalette() {
    const PaletteType &palette = graphstate::state().palette;
    for (int i = 0; i < 16; ++i) screen::colours()[i] = egaColour(palette.colors[i]);
    screen::markChanged();
}

// Covers the whole framebuffer, whatever the viewport; index 0 shows as the background colour.
void clearScreen() {
    std::memset(screen::pixels(), 0, screen::Width * screen::Height);
    screen::markChanged();
}

bool validColour(int color) {
    return color >= 0 && color <= MaxColors;
}

}  // namespace

namespace graphstate {

State &state() {
    static State s;
    return s;
}

// The palette must be filled after the state is replaced, which wipes it, and before applyPalette
// reads it.
void resetDrawingState() {
    State &s = state();
    s = State{};
    GetDefaultPalette(s.palette);
    applyPalette();
}

}  // namespace graphstate

const void *EgaVgaDriverProc() {
    return &egaVgaDriver;
}

// A forced failure wins even over the right image. Success returns the driver number and leaves
// the stored result alone, so an earlier error can still be pending.
int RegisterBGIdriver(const void *driver) {
    Session &s = session();
    if (s.forcedDriverResult != grOk) {
        s.result = s.forcedDriverResult;
        return s.result;
    }
    if (driver != &egaVgaDriver) {
        s.result = grInvalidDriver;
        return s.result;
    }
    s.driverRegistered = true;
    return VGA;
}

namespace {

// Detect overwrites both arguments, so any mode passed with it becomes VGAHi before the checks
// below. A forced failure returns first and leaves them untouched.
int checkInitRequest(int &driver, int &mode) {
    if (session().forcedInitResult != grOk) return session().forcedInitResult;
    if (driver == Detect) {
        driver = VGA;
        mode = VGAHi;
    }
    if (driver != VGA) return grInvalidDriver;
    if (mode != VGAHi) return grInvalidMode;
    // Without a registered image the library would look for the driver file.
    if (!session().driverRegistered) return grFileNotFound;
    return grOk;
}

}  // namespace

// The host is opened only once the request has passed, and drawing state and pixels are reset only
// once the host has opened. A failed call therefore leaves the previous picture and settings as
// they were.
void InitGraph(int &driver, int &mode, std::string_view) {
    Session &s = session();
    std::string reason;
    int result = checkInitRequest(driver, mode);
    if (result == grOk) result = openHostScreen(reason);
    if (result != grOk) {
        s.failedInitResult = result;
        s.failedInitReason = reason;
        s.result = result;
        // The caller also sees the failure as a negative number in its own driver variable.
        driver = result;
        return;
    }
    s.failedInitResult = grOk;
    s.failedInitReason.clear();
    graphstate::resetDrawingState();
    clearScreen();
    detail::resetTextSettings();
    s.active = true;
    s.result = grOk;
}

// A second call does nothing. Pixels and drawing state stay until the next InitGraph.
void CloseGraph() {
    if (!session().active) return;
    closeHostScreen();
    session().active = false;
}

int GraphResult() {
    int result = session().result;
    session().result = grOk;
    return result;
}

namespace {

// Answers nullptr for an unknown code, which GraphErrorMsg turns into text such as "Graphics error
// #-99".
const char *plainErrorText(int errorCode) {
    switch (errorCode) {
        case grOk:
            return "No error";
        case grNoInitGraph:
            return "(BGI) graphics not installed";
        case grNotDetected:
            return "Graphics hardware not detected";
        case grFileNotFound:
            return "Device driver file not found";
        case grInvalidDriver:
            return "Invalid device driver file";
        case grNoLoadMem:
            return "Not enough memory to load driver";
        case grNoScanMem:
            return "Out of memory in scan fill";
        case grNoFloodMem:
            return "Out of memory in flood fill";
        case grFontNotFound:
            return "Font file not found";
        case grNoFontMem:
            return "Not enough memory to load font";
        case grInvalidMode:
            return "Invalid graphics mode for selected driver";
        case grError:
            return "Graphics error";
        case grIOerror:
            return "Graphics I/O error";
        case grInvalidFont:
            return "Invalid font file";
        case grInvalidFontNum:
            return "Invalid font number";
        default:
            return nullptr;
    }
}

}  // namespace

std::string GraphErrorMsg(int errorCode) {
    const char *text = plainErrorText(errorCode);
    std::string message = text ? text : "Graphics error #" + std::to_string(errorCode);
    const Session &s = session();
    // The host's reason is added only for the code of the latest failed InitGraph. It is kept
    // separately from the result, so it is still there after GraphResult has reset that.
    if (errorCode != grOk && errorCode == s.failedInitResult && !s.failedInitReason.empty())
        message += " (" + s.failedInitReason + ")";
    return message;
}

int GetMaxX() {
    return screen::Width - 1;
}
int GetMaxY() {
    return screen::Height - 1;
}
int GetMaxColor() {
    return MaxColors;
}
int GetGraphMode() {
    return VGAHi;
}

// Corners are inclusive screen coordinates, so x1 == x2 is a valid one-pixel width. The check also
// guarantees that the casts to 16 bits lose nothing.
void SetViewPort(int x1, int y1, int x2, int y2, bool clip) {
    if (x1 < 0 || y1 < 0 || x2 > GetMaxX() || y2 > GetMaxY() || x1 > x2 || y1 > y2) {
        detail::setGraphResult(grError);
        return;
    }
    graphstate::State &s = graphstate::state();
    s.viewPort = {static_cast<int16_t>(x1), static_cast<int16_t>(y1), static_cast<int16_t>(x2),
                  static_cast<int16_t>(y2), clip};
    // Positions are relative to the viewport, so this is its top left corner.
    s.x = s.y = 0;
}

void GetViewSettings(ViewPortType &viewPort) {
    viewPort = graphstate::state().viewPort;
}

// Passes the viewport itself as the clip box, so the port's clip flag makes no difference.
void ClearViewPort() {
    const ViewPortType &port = graphstate::state().viewPort;
    graphstate::Box whole{port.x1, port.y1, port.x2, port.y2};
    for (int y = port.y1; y <= port.y2; ++y) graphstate::span(whole, y, port.x1, port.x2, 0);
    MoveTo(0, 0);
}

void ClearDevice() {
    clearScreen();
    MoveTo(0, 0);
}

// Clamps to the 16-bit range, not to the viewport: 40000 becomes 32767, and a position off the
// screen is kept.
void MoveTo(int x, int y) {
    graphstate::state().x = graphstate::clampCoordinate(x);
    graphstate::state().y = graphstate::clampCoordinate(y);
}

void MoveRel(int dx, int dy) {
    MoveTo(GetX() + dx, GetY() + dy);
}
int GetX() {
    return graphstate::state().x;
}
int GetY() {
    return graphstate::state().y;
}

void SetColor(int color) {
    if (!validColour(color)) {
        detail::setGraphResult(grError);
        return;
    }
    graphstate::state().color = color;
}

int GetColor() {
    return graphstate::state().color;
}

// On EGA and VGA the background is palette entry 0: it takes the default
// colour of COLOR.
void SetBkColor(int color) {
    if (!validColour(color)) {
        detail::setGraphResult(grError);
        return;
    }
    graphstate::state().bkColor = color;
    // Pixels of index 0 already on the screen change colour too. The colour comes from the default
    // table, even if SetAllPalette has changed that entry.
    graphstate::state().palette.colors[0] = defaultPaletteEntries[color];
    applyPalette();
}

int GetBkColor() {
    return graphstate::state().bkColor;
}

void SetLineStyle(int lineStyle, unsigned pattern, int thickness) {
    if (lineStyle < SolidLn || lineStyle > UserBitLn ||
        (thickness != NormWidth && thickness != ThickWidth)) {
        detail::setGraphResult(grError);
        return;
    }
    // One mask for each of styles 0 to 3, read from the top bit down, one bit a pixel: 0xCCCC
    // draws two and skips two. UserBitLn (4) has no entry here, so it must take the caller's
    // pattern instead.
    static constexpr unsigned stylePatterns[] = {0xFFFF, 0xCCCC, 0xFC78, 0xF8F8};
    graphstate::State &s = graphstate::state();
    s.lineStyle = lineStyle;
    s.linePattern = lineStyle == UserBitLn ? (pattern & 0xFFFF) : stylePatterns[lineStyle];
    s.thickness = thickness;
}

void SetFillStyle(int pattern, int color) {
    if (pattern < EmptyFill || pattern > UserFill || !validColour(color)) {
        detail::setGraphResult(grError);
        return;
    }
    graphstate::state().fillPattern = pattern;
    graphstate::state().fillColor = color;
}

void GetFillSettings(FillSettingsType &fillInfo) {
    fillInfo.pattern = static_cast<int16_t>(graphstate::state().fillPattern);
    fillInfo.color = static_cast<int16_t>(graphstate::state().fillColor);
}

void SetAllPalette(const PaletteType &palette) {
    PaletteType &current = graphstate::state().palette;
    // A size above 16 is cut to the array's length; a smaller one changes just the leading
    // entries.
    int count = std::min<int>(palette.size, MaxColors + 1);
    for (int i = 0; i < count; ++i) {
        // -1 leaves an entry as it is.
        if (palette.colors[i] < 0) continue;
        // Keeps the six bits egaColour reads: 100 becomes 36.
        current.colors[i] = static_cast<int8_t>(palette.colors[i] & 0x3F);
    }
    applyPalette();
}

void GetDefaultPalette(PaletteType &palette) {
    palette.size = MaxColors + 1;
    std::copy(std::begin(defaultPaletteEntries), std::end(defaultPaletteEntries), palette.colors);
}

void GetPalette(PaletteType &palette) {
    palette = graphstate::state().palette;
}

namespace detail {

// Overwrites a result not yet read, so the latest one wins.
void setGraphResult(int result) {
    session().result = result;
}
bool graphicsActive() {
    return session().active;
}
// Stays in force for later registrations until grOk is passed or resetGraph runs.
void failDriverRegistration(int result) {
    session().forcedDriverResult = result;
}
void failInitGraph(int result) {
    session().forcedInitResult = result;
}

void setScreenHost(ScreenHost host) {
    screenHost() = host;
}

// Forgets the driver registration and forced results as well, so the driver must be registered
// again before InitGraph. The host's close is not called.
void resetGraph() {
    session() = Session{};
    graphstate::resetDrawingState();
    clearScreen();
}

}  // namespace detail

}  // namespace platform
