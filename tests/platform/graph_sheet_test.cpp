// A sheet of every primitive, written next to the game directory for a
// person to look at; the test checks the sheet was written and read back.
#include <filesystem>

#include "graph_fixture.h"

namespace platform {
namespace {

// Draws lines, circles, pies, fills, clipped shapes and board pieces into separate parts of one
// screen and saves it as a PNG for viewing. The drawing functions share the library's colour,
// fill, line style and viewport. Each sets the colours and fills it needs but counts on a thin
// solid line and the full-screen viewport, so a function that changes either puts it back at its
// end.
void drawLines() {
    SetColor(White);
    for (int i = 0; i < 8; ++i) Line(10, 10, 10 + i * 12, 90 - i * 10);
    SetLineStyle(SolidLn, 0, ThickWidth);
    SetColor(Yellow);
    Line(110, 10, 190, 40);
    Line(110, 20, 130, 90);
    Rectangle(140, 50, 190, 90);
    SetLineStyle(DottedLn, 0, NormWidth);
    SetColor(LightCyan);
    Line(110, 95, 190, 95);
    SetLineStyle(SolidLn, 0, NormWidth);
    SetColor(LightGreen);
    Rectangle(200, 10, 260, 90);
}

void drawCircles() {
    SetColor(White);
    for (int r : {2, 5, 10, 20, 30}) Circle(320, 50, r);
    SetLineStyle(SolidLn, 0, ThickWidth);
    SetColor(LightRed);
    Circle(400, 50, 15);
    SetLineStyle(SolidLn, 0, NormWidth);
}

void drawPies() {
    const int colours[5] = {LightRed, LightBlue, Yellow, LightGreen, LightMagenta};
    for (int i = 0; i < 5; ++i) {
        SetFillStyle(SolidFill, colours[i]);
        SetColor(colours[i]);
        // Five slices of 72 degrees close the full circle. The left pie has outlines in its fill
        // colour, the right one black outlines that show the slice borders.
        PieSlice(480, 50, i * 72, (i + 1) * 72, 40);
        SetColor(Black);
        PieSlice(580, 50, i * 72, (i + 1) * 72, 40);
    }
}

void drawFills() {
    SetColor(White);
    SetFillStyle(SolidFill, Blue);
    FillEllipse(60, 150, 50, 25);
    SetFillStyle(CloseDotFill, LightMagenta);
    FillEllipse(170, 150, 25, 40);
    const PointType quad[4] = {{220, 110}, {300, 130}, {280, 190}, {230, 170}};
    SetFillStyle(SolidFill, Green);
    FillPoly(4, quad);
    for (int p = 0; p < 12; ++p) {
        SetFillStyle(p, LightGray);
        // Each bar is 25 pixels wide and the step is 27, which leaves a gap of 2. The last bar
        // ends at 310 + 297 + 24 = 631, still on the screen.
        Bar(310 + p * 27, 110, 310 + p * 27 + 24, 190);
    }
}

void drawClipping() {
    SetFillStyle(SolidFill, DarkGray);
    Bar(20, 220, 220, 340);
    SetViewPort(40, 240, 200, 320, true);
    SetColor(Yellow);
    // The centre is the port's own corner, so clipping leaves about a quarter of the circle.
    Circle(0, 0, 60);
    Line(-100, 40, 400, 40);
    SetFillStyle(SolidFill, Red);
    PieSlice(160, 80, 0, 360, 30);
    // This port does not clip, so the rectangle drawn next shows 10 pixels outside it on each
    // side.
    SetViewPort(260, 240, 400, 320, false);
    SetColor(LightCyan);
    Rectangle(-10, -10, 150, 90);
    SetViewPort(0, 0, 639, 479, true);
}

// A score pie, a token and a die as the board draws them.
void drawBoardPieces() {
    SetColor(LightBlue);
    Circle(470, 280, 25);
    SetFillStyle(CloseDotFill, LightBlue);
    for (int j = 1; j <= 5; ++j) PieSlice(470, 280, 72 * (j - 1), 72 * j, 25);
    SetFillStyle(SolidFill, Yellow);
    // 144 to 216 degrees is the third of the five dotted slices, painted over in solid yellow.
    PieSlice(470, 280, 144, 216, 25);
    SetColor(Yellow);
    SetFillStyle(SolidFill, LightRed);
    FillEllipse(540, 280, 15, 15);
    SetFillStyle(SolidFill, White);
    Bar(580, 264, 612, 296);
    SetFillStyle(SolidFill, Brown);
    SetColor(Brown);
    for (auto [x, y] : {std::pair{587, 271}, {596, 280}, {605, 289}}) FillEllipse(x, y, 3, 3);
}

TEST_F(GraphTest, PrimitiveSheet) {
    drawBoardPieces();
    drawLines();
    drawCircles();
    drawPies();
    drawFills();
    drawClipping();
    std::string path = std::string(VERBORA_GAME_DIR) + "/../graph_sheet.png";
    ASSERT_TRUE(screen::writePng(path));
    // The size limit merely catches an empty or cut-off file; the drawing itself is judged by eye.
    EXPECT_GT(std::filesystem::file_size(path), 1000u);
}

}  // namespace
}  // namespace platform
