// Start-up of the graphics library, results and messages, viewport, current
// position and the palette.
#include <memory>
#include <set>

#include "graph_fixture.h"
#include "platform/backend/backend.h"
#include "platform/dos/machine.h"

namespace platform {
namespace {

// Tests the start-up, error results, viewport, current position and palette of the graphics
// library. The fixture opens the screen before each test and closes it afterwards; tests that need
// another start replace the script or the backend first. Many calls report failure through
// GraphResult, which gives the last result once and then returns to grOk, so a test reads it
// directly after the call it checks. Forced failures are set through the detail hooks and stay in
// force until grOk is passed.
TEST_F(GraphTest, InitGraphResetsEveryDrawingSetting) {
    SetViewPort(10, 10, 100, 100, false);
    SetColor(Red);
    SetBkColor(Blue);
    SetLineStyle(DottedLn, 0, ThickWidth);
    SetFillStyle(CloseDotFill, Green);
    MoveTo(5, 6);
    // All entries show the same grey, so the later checks of colours 7 and 15 together fail if
    // InitGraph leaves the old palette in place.
    PaletteType grey{16, {7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7}};
    SetAllPalette(grey);
    Bar(0, 0, 50, 50);

    int driver = VGA, mode = VGAHi;
    // The screen is still open here: a second InitGraph without CloseGraph must also clear the
    // pixels and reset the settings.
    InitGraph(driver, mode, "");
    EXPECT_EQ(GraphResult(), grOk);
    EXPECT_EQ(GetGraphMode(), VGAHi);
    EXPECT_EQ(GetMaxX(), 639);
    EXPECT_EQ(GetMaxY(), 479);
    EXPECT_EQ(GetMaxColor(), 15);
    ViewPortType port;
    GetViewSettings(port);
    EXPECT_EQ(port.x1, 0);
    EXPECT_EQ(port.y1, 0);
    EXPECT_EQ(port.x2, 639);
    EXPECT_EQ(port.y2, 479);
    EXPECT_TRUE(port.clip);
    EXPECT_EQ(GetColor(), White);
    EXPECT_EQ(GetBkColor(), Black);
    FillSettingsType fill;
    GetFillSettings(fill);
    EXPECT_EQ(fill.pattern, SolidFill);
    EXPECT_EQ(fill.color, White);
    EXPECT_EQ(GetX(), 0);
    EXPECT_EQ(GetY(), 0);
    EXPECT_EQ(inked(), 0);
    EXPECT_EQ(screen::colours()[7].r, 0xAA);
    EXPECT_EQ(screen::colours()[15].g, 0xFF);
    EXPECT_TRUE(detail::graphicsActive());
    // Solid thin lines again: a line is one pixel high with no gaps.
    Line(0, 0, 31, 0);
    EXPECT_EQ(inked(), 32);
}

// One way for InitGraph to fail. A null driverImage function skips registration altogether, and
// grOk in a forced field means that step is not forced to fail.
struct InitFailure {
    const char *name;
    const void *(*driverImage)();
    int forcedRegistration;
    int forcedInit;
    int driver, mode;
    int expected;
};

// Unlike a null function pointer in the table, this makes the test call RegisterBGIdriver with a
// null image.
const void *noDriver() {
    return nullptr;
}
const void *bogusDriver() {
    // Static, so the returned pointer stays valid after the call.
    static const char junk[16] = "PK\3\4";
    return junk;
}

// The fixture's SetUp still runs first and opens the screen; the test then starts a new script to
// get back to an unopened state.
class InitGraphFailure : public GraphTest, public ::testing::WithParamInterface<InitFailure> {};

TEST_P(InitGraphFailure, AnswersTheResultAndStaysClosed) {
    const InitFailure &c = GetParam();
    testing::startScript("");  // nothing registered, nothing open
    detail::failDriverRegistration(c.forcedRegistration);
    detail::failInitGraph(c.forcedInit);
    if (c.driverImage) RegisterBGIdriver(c.driverImage());
    int driver = c.driver, mode = c.mode;
    InitGraph(driver, mode, "");
    EXPECT_EQ(GraphResult(), c.expected);
    // InitGraph writes the error code over the driver argument as well as setting the result.
    EXPECT_EQ(driver, c.expected);
    EXPECT_FALSE(detail::graphicsActive());
    EXPECT_EQ(GraphResult(), grOk);  // read once, then reset
}

// A failed registration shows up later as grFileNotFound from InitGraph, whatever code the
// registration itself gave, because no driver is there to load. An unsupported driver number and
// an unsupported mode have results of their own.
INSTANTIATE_TEST_SUITE_P(
    Cases, InitGraphFailure,
    ::testing::Values(
        InitFailure{"NotRegistered", nullptr, grOk, grOk, VGA, VGAHi, grFileNotFound},
        InitFailure{"NullImage", noDriver, grOk, grOk, VGA, VGAHi, grFileNotFound},
        InitFailure{"BogusImage", bogusDriver, grOk, grOk, VGA, VGAHi, grFileNotFound},
        InitFailure{"RegistrationFails", EgaVgaDriverProc, grInvalidDriver, grOk, VGA, VGAHi,
                    grFileNotFound},
        InitFailure{"OtherDriver", EgaVgaDriverProc, grOk, grOk, 3, 0, grInvalidDriver},
        InitFailure{"OtherMode", EgaVgaDriverProc, grOk, grOk, VGA, VGALo, grInvalidMode},
        InitFailure{"ForcedNotDetected", EgaVgaDriverProc, grOk, grNotDetected, VGA, VGAHi,
                    grNotDetected}),
    [](const auto &info) { return std::string(info.param.name); });

TEST_F(GraphTest, RegisterBGIdriverRejectsWhatIsNotOurDriver) {
    EXPECT_EQ(RegisterBGIdriver(bogusDriver()), grInvalidDriver);
    EXPECT_EQ(GraphResult(), grInvalidDriver);
    EXPECT_EQ(RegisterBGIdriver(nullptr), grInvalidDriver);
    // The forced code wins even over the valid driver image, until grOk lifts it.
    detail::failDriverRegistration(grNoLoadMem);
    EXPECT_EQ(RegisterBGIdriver(EgaVgaDriverProc()), grNoLoadMem);
    EXPECT_EQ(GraphResult(), grNoLoadMem);
    detail::failDriverRegistration(grOk);
    EXPECT_GE(RegisterBGIdriver(EgaVgaDriverProc()), 0);
}

TEST_F(GraphTest, ErrorMessagesNameEveryResult) {
    std::set<std::string> texts;
    // The codes run upwards to grOk, and the set drops repeats, so two codes sharing one text
    // would bring the count below 15.
    for (int code = grInvalidFontNum; code <= grOk; ++code) texts.insert(GraphErrorMsg(code));
    EXPECT_EQ(texts.size(), 15u);
    EXPECT_EQ(GraphErrorMsg(grOk), "No error");
    EXPECT_EQ(GraphErrorMsg(grNotDetected), "Graphics hardware not detected");
    EXPECT_EQ(GraphErrorMsg(grInvalidMode), "Invalid graphics mode for selected driver");
    EXPECT_EQ(GraphErrorMsg(-99), "Graphics error #-99");
}

TEST_F(GraphTest, ForcedInitGraphFailureLastsUntilLifted) {
    detail::failInitGraph(grNotDetected);
    int driver = VGA, mode = VGAHi;
    InitGraph(driver, mode, "");
    EXPECT_EQ(GraphResult(), grNotDetected);
    // The failed call left its error code in driver, so it is set again before each attempt. In
    // C++ the assignment yields the variable itself, which can bind to the reference parameter.
    InitGraph(driver = VGA, mode, "");
    EXPECT_EQ(GraphResult(), grNotDetected);
    detail::failInitGraph(grOk);
    InitGraph(driver = VGA, mode, "");
    EXPECT_EQ(GraphResult(), grOk);
}

// A backend whose screen does not open, as a window without a display.
struct NoDisplayBackend : detail::Backend {
    // The count lives in the test because the backend is handed over to the library, and the test
    // keeps no pointer to it.
    int *closes;
    explicit NoDisplayBackend(int *closeCount) : closes(closeCount) {}
    int openScreen(std::string &reason) override {
        // This text ends up in brackets after the standard message for the code.
        reason = "no display: test";
        return grNotDetected;
    }
    void closeScreen() override { ++*closes; }
    void emptyPoll() override {}
    void delay(unsigned) override {}
    uint64_t clockMs() override { return 0; }
    bool virtualTime() const override { return true; }
};

TEST_F(GraphTest, InitGraphReportsWhyTheScreenDidNotOpen) {
    int closes = 0;
    // The fixture's screen is closed while the script backend that opened it is still in place.
    CloseGraph();
    detail::setBackend(std::make_unique<NoDisplayBackend>(&closes));
    int driver = VGA, mode = VGAHi;
    InitGraph(driver, mode, "");
    // Kept in a variable because reading the result resets it, and the message needs the code as
    // well.
    int result = GraphResult();
    EXPECT_EQ(result, grNotDetected);
    EXPECT_EQ(GraphErrorMsg(result), "Graphics hardware not detected (no display: test)");
    EXPECT_FALSE(detail::graphicsActive());
    CloseGraph();  // nothing was opened, so nothing closes
    EXPECT_EQ(closes, 0);
    // Puts a script backend back before the local counter goes out of scope, so that TearDown does
    // not close through a backend pointing to it.
    testing::startScript("");
}

TEST_F(GraphTest, SetViewPortRejectsBadCornersAndKeepsThePort) {
    SetViewPort(10, 20, 30, 40, true);
    MoveTo(3, 4);
    // The first four ports each pass one screen edge by a single pixel; the last two have their x
    // or y corners in the wrong order.
    const int bad[][4] = {{-1, 0, 10, 10}, {0, -1, 10, 10}, {0, 0, 640, 10},
                          {0, 0, 10, 480}, {20, 0, 10, 10}, {0, 20, 10, 10}};
    for (const auto &c : bad) {
        // Clipping is passed as false so that a port still clipping shows that no part of the
        // rejected call was applied.
        SetViewPort(c[0], c[1], c[2], c[3], false);
        EXPECT_EQ(GraphResult(), grError);
        ViewPortType port;
        GetViewSettings(port);
        EXPECT_EQ(port.x1, 10);
        EXPECT_EQ(port.y2, 40);
        EXPECT_TRUE(port.clip);
        EXPECT_EQ(GetX(), 3);
    }
}

TEST_F(GraphTest, ClearViewPortClearsOnlyThePortAndHomesThePosition) {
    SetFillStyle(SolidFill, Yellow);
    Bar(0, 0, 639, 479);
    SetViewPort(100, 50, 199, 149, true);
    MoveTo(20, 30);
    ClearViewPort();
    EXPECT_EQ(GetX(), 0);
    EXPECT_EQ(GetY(), 0);
    // Counts wrong pixels: black is expected within the port, its border included, and yellow
    // elsewhere.
    EXPECT_EQ(count([](int x, int y, int c) {
                  bool inPort = x >= 100 && x <= 199 && y >= 50 && y <= 149;
                  return c != (inPort ? 0 : Yellow);
              }),
              0);
}

TEST_F(GraphTest, PositionIsRelativeToTheViewportAndLineToMovesIt) {
    SetViewPort(100, 100, 300, 300, true);
    MoveTo(10, 20);
    MoveRel(5, -5);
    EXPECT_EQ(GetX(), 15);
    EXPECT_EQ(GetY(), 15);
    // The line runs from (15, 15) to (25, 15) and draws both ends, which makes 11 pixels, at
    // screen columns 115 to 125.
    LineTo(25, 15);
    EXPECT_EQ(GetX(), 25);
    EXPECT_EQ(at(115, 115), White);
    EXPECT_EQ(at(125, 115), White);
    EXPECT_EQ(inked(), 11);
}

TEST_F(GraphTest, PixelsAreViewportRelativeAndOutsideReadsZero) {
    SetViewPort(50, 60, 70, 80, true);
    PutPixel(0, 0, LightRed);
    // Port corners are inclusive: (20, 20) lands on (70, 80), the last pixel inside, and column 21
    // is the first one clipped.
    PutPixel(20, 20, Cyan);
    PutPixel(21, 0, Red);  // clipped
    PutPixel(-1, 0, Red);  // clipped
    EXPECT_EQ(at(50, 60), LightRed);
    EXPECT_EQ(at(70, 80), Cyan);
    EXPECT_EQ(GetPixel(0, 0), LightRed);
    EXPECT_EQ(inked(), 2);
    SetViewPort(0, 0, 639, 479, true);
    EXPECT_EQ(GetPixel(-1, 5), 0);
    EXPECT_EQ(GetPixel(640, 5), 0);
    EXPECT_EQ(GetPixel(5, 480), 0);
    // Extreme coordinates must answer 0 as well, instead of becoming an index into the pixel
    // memory.
    EXPECT_EQ(GetPixel(INT32_MIN, INT32_MAX), 0);
}

TEST_F(GraphTest, DefaultPaletteMapsToTheStandardColours) {
    PaletteType palette;
    GetDefaultPalette(palette);
    // Palette values are six-bit EGA colours: the low three bits give blue, green and red at 0xAA,
    // the high three add 0x55 to the same channels. Entry 6 is 20 = 16 + 4, red 0xAA with green
    // 0x55, which is brown; entries 8 to 15 use 56 to 63, with all three high bits set.
    const int8_t expected[16] = {0, 1, 2, 3, 4, 5, 20, 7, 56, 57, 58, 59, 60, 61, 62, 63};
    EXPECT_EQ(palette.size, 16);
    for (int i = 0; i < 16; ++i) {
        EXPECT_EQ(palette.colors[i], expected[i]);
        const screen::Rgb &shown = screen::colours()[i], &standard = screen::defaultColours()[i];
        EXPECT_EQ(shown.r, standard.r) << i;
        EXPECT_EQ(shown.g, standard.g) << i;
        EXPECT_EQ(shown.b, standard.b) << i;
    }
    EXPECT_EQ(screen::defaultColours()[6].r, 0xAA);
    EXPECT_EQ(screen::defaultColours()[6].g, 0x55);
    EXPECT_EQ(screen::defaultColours()[6].b, 0x00);
}

TEST_F(GraphTest, SetAllPaletteChangesShownColoursAndSkipsMinusOne) {
    // 63 sets all six bits and gives 0xFF in each channel, 4 is red at 0xAA alone, and -1 keeps
    // the entry, so GetPalette still answers 1 for it.
    PaletteType palette{16, {63, -1, 4, 20, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}};
    SetAllPalette(palette);
    EXPECT_EQ(screen::colours()[0].r, 0xFF);
    EXPECT_EQ(screen::colours()[1].b, 0xAA);  // left as it was
    EXPECT_EQ(screen::colours()[2].r, 0xAA);
    EXPECT_EQ(screen::colours()[2].g, 0x00);
    EXPECT_EQ(screen::colours()[3].g, 0x55);
    PaletteType current;
    GetPalette(current);
    EXPECT_EQ(current.colors[0], 63);
    EXPECT_EQ(current.colors[1], 1);
    GetDefaultPalette(palette);
    SetAllPalette(palette);
    EXPECT_EQ(screen::colours()[0].r, 0);
}

TEST_F(GraphTest, SetBkColorSetsPaletteEntryZero) {
    SetBkColor(Blue);
    EXPECT_EQ(GetBkColor(), Blue);
    EXPECT_EQ(screen::colours()[0].b, 0xAA);
    SetBkColor(Black);
    EXPECT_EQ(screen::colours()[0].b, 0);
    // 16 is the first value past the sixteen colours; it must set the error and leave the
    // background black.
    SetBkColor(16);
    EXPECT_EQ(GraphResult(), grError);
    EXPECT_EQ(GetBkColor(), Black);
}

TEST_F(GraphTest, DrawingMarksTheScreenChanged) {
    // takeChanged clears the mark as it reads it. The first call drops what SetUp left behind, and
    // the second proves that it was cleared.
    screen::takeChanged();
    EXPECT_FALSE(screen::takeChanged());
    PutPixel(1, 1, Red);
    EXPECT_TRUE(screen::takeChanged());
    // A new palette alone changes what is seen, so it must mark the screen without any pixel being
    // written.
    SetAllPalette(PaletteType{1, {4}});
    EXPECT_TRUE(screen::takeChanged());
}

}  // namespace
}  // namespace platform
