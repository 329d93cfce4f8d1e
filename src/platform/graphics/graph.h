// The graphics library room: a software BGI, the library the game draws
// with, on a 640 x 480 framebuffer of colour indices 0-15 (screen.h, with
// the palette and PNG output). Names and semantics follow the library; text
// is stroked from the font tables built into the program. It uses nothing of
// the rest of the platform: the program that hosts it hands it a screen to
// open (graph_host.h).
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace platform {

// Drivers, modes and results.
constexpr int Detect = 0;
constexpr int VGA = 9;
constexpr int VGALo = 0, VGAMed = 1, VGAHi = 2;

constexpr int grOk = 0;
constexpr int grNoInitGraph = -1;
constexpr int grNotDetected = -2;
constexpr int grFileNotFound = -3;
constexpr int grInvalidDriver = -4;
constexpr int grNoLoadMem = -5;
constexpr int grNoScanMem = -6;
constexpr int grNoFloodMem = -7;
constexpr int grFontNotFound = -8;
constexpr int grNoFontMem = -9;
constexpr int grInvalidMode = -10;
constexpr int grError = -11;
constexpr int grIOerror = -12;
constexpr int grInvalidFont = -13;
constexpr int grInvalidFontNum = -14;

// Colours.
constexpr int Black = 0, Blue = 1, Green = 2, Cyan = 3, Red = 4, Magenta = 5, Brown = 6,
              LightGray = 7, DarkGray = 8, LightBlue = 9, LightGreen = 10, LightCyan = 11,
              LightRed = 12, LightMagenta = 13, Yellow = 14, White = 15;

// Line styles and widths.
constexpr int SolidLn = 0, DottedLn = 1, CenterLn = 2, DashedLn = 3, UserBitLn = 4;
constexpr int NormWidth = 1, ThickWidth = 3;

// Fill patterns.
constexpr int EmptyFill = 0, SolidFill = 1, LineFill = 2, LtSlashFill = 3, SlashFill = 4,
              BkSlashFill = 5, LtBkSlashFill = 6, HatchFill = 7, XHatchFill = 8,
              InterleaveFill = 9, WideDotFill = 10, CloseDotFill = 11, UserFill = 12;

// Fonts, direction, justification.
constexpr int DefaultFont = 0, TriplexFont = 1, SmallFont = 2, SansSerifFont = 3,
              GothicFont = 4, SimplexFont = 6, TriplexScrFont = 7;
constexpr int HorizDir = 0, VertDir = 1;
constexpr int UserCharSize = 0;
constexpr int LeftText = 0, CenterText = 1, RightText = 2;
constexpr int BottomText = 0, TopText = 2;

// PutImage operations (the game uses NormalPut only).
constexpr int NormalPut = 0, CopyPut = 0, XORPut = 1, OrPut = 2, AndPut = 3, NotPut = 4;

constexpr int MaxColors = 15;

struct ViewPortType {
    int16_t x1, y1, x2, y2;
    bool clip;
};

struct FillSettingsType {
    int16_t pattern;
    int16_t color;
};

struct PaletteType {
    uint8_t size;
    int8_t colors[MaxColors + 1];
};

struct PointType {
    int16_t x, y;
};

// The display driver and the stroked fonts held in the program image. Each
// returns the address the registration functions take.
const void *EgaVgaDriverProc();
const void *TriplexFontProc();
const void *SmallFontProc();
const void *SansSerifFontProc();
const void *GothicFontProc();
const void *SimplexFontProc();
const void *TriplexScrFontProc();

// Register a driver or font image; answer its number, or a negative graphics
// result when the image is not one (GraphResult is set as well).
int RegisterBGIdriver(const void *driver);
int RegisterBGIfont(const void *font);

void InitGraph(int &driver, int &mode, std::string_view pathToDriver);
void CloseGraph();
int GraphResult();  // answers the last result and resets it to grOk
std::string GraphErrorMsg(int errorCode);

int GetMaxX();
int GetMaxY();
int GetMaxColor();
int GetGraphMode();

void SetViewPort(int x1, int y1, int x2, int y2, bool clip);
void GetViewSettings(ViewPortType &viewPort);
void ClearViewPort();
void ClearDevice();

void MoveTo(int x, int y);
void MoveRel(int dx, int dy);
int GetX();
int GetY();

void SetColor(int color);
int GetColor();
void SetBkColor(int color);
int GetBkColor();

void SetLineStyle(int lineStyle, unsigned pattern, int thickness);
void SetFillStyle(int pattern, int color);
void GetFillSettings(FillSettingsType &fillInfo);

void PutPixel(int x, int y, int color);
int GetPixel(int x, int y);
void Line(int x1, int y1, int x2, int y2);
void LineTo(int x, int y);
void Rectangle(int x1, int y1, int x2, int y2);
void Circle(int x, int y, int radius);
void PieSlice(int x, int y, int startAngle, int endAngle, int radius);
void FillEllipse(int x, int y, int xRadius, int yRadius);
void FillPoly(int numPoints, const PointType *polyPoints);
void Bar(int x1, int y1, int x2, int y2);

// Image buffers: 6 + 4 * ceil(width / 8) * height bytes in 16-colour modes.
unsigned ImageSize(int x1, int y1, int x2, int y2);
void GetImage(int x1, int y1, int x2, int y2, void *bitMap);
void PutImage(int x, int y, const void *bitMap, int op);

void SetAllPalette(const PaletteType &palette);
void GetDefaultPalette(PaletteType &palette);
void GetPalette(PaletteType &palette);

void SetTextStyle(int font, int direction, int charSize);
void SetUserCharSize(int multX, int divX, int multY, int divY);
void SetTextJustify(int horiz, int vert);
void OutTextXY(int x, int y, std::string_view text);
void OutText(std::string_view text);
int TextWidth(std::string_view text);
int TextHeight(std::string_view text);

}  // namespace platform
