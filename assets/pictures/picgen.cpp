// picgen: draws the game's four pictures with the graph layer and writes them
// as PCX files into the game directory given on the command line.
#include <cstdio>
#include <string>
#include <vector>

#include "pictures/pcx_codec.h"
#include "platform/boot/testing.h"
#include "platform/graphics/graph.h"
#include "platform/graphics/screen.h"

using namespace platform;

namespace {

// Paints each picture in turn on one shared 640 x 480 screen, then encodes and writes those pixels
// before the next picture covers them. main walks a table that pairs file names with draw
// functions and hands each finished screen to writePicture. Later shapes cover earlier ones, so
// the order of calls is the layering. Colour, fill, line style, font and justification are state
// of the graph layer that outlives each helper, so a caller must set whatever its helpers don't.
void bar(int x1, int y1, int x2, int y2, int colour) {
    SetFillStyle(SolidFill, colour);
    Bar(x1, y1, x2, y2);
}

void frame(int x1, int y1, int x2, int y2, int colour) {
    SetColor(colour);
    SetLineStyle(SolidLn, 0, NormWidth);
    Rectangle(x1, y1, x2, y2);
}

// A raised tile: flat face, light top and left edges, dark bottom and right.
void tile(int x1, int y1, int x2, int y2, int face, int light, int dark) {
    bar(x1, y1, x2, y2, face);
    SetColor(light);
    Line(x1 + 1, y1 + 1, x2 - 1, y1 + 1);
    Line(x1 + 1, y1 + 1, x1 + 1, y2 - 1);
    SetColor(dark);
    Line(x1 + 1, y2 - 1, x2 - 1, y2 - 1);
    Line(x2 - 1, y1 + 1, x2 - 1, y2 - 1);
    frame(x1, y1, x2, y2, Black);
}

// Text drawn once at each offset within RADIUS: strokes grow thick and glow.
void textGlow(int x, int y, const char *text, int radius, int colour) {
    SetColor(colour);
    // The extra 1 rounds out the disc: radius 0 draws once, radius 1 keeps its diagonals (1 + 1 <=
    // 2) for nine draws, and radius 2 drops only its corners (4 + 4 > 5) for twenty-one.
    for (int dy = -radius; dy <= radius; ++dy)
        for (int dx = -radius; dx <= radius; ++dx)
            if (dx * dx + dy * dy <= radius * radius + 1) OutTextXY(x + dx, y + dy, text);
}

// Neon lettering: a dark halo, a bright tube and a white-hot core.
void neonText(int x, int y, const char *text, int halo, int tube) {
    // Widest first: each narrower pass covers the middle of the one before and leaves its rim
    // showing. Font and justification are the caller's.
    textGlow(x, y, text, 4, halo);
    textGlow(x, y, text, 2, tube);
    textGlow(x, y, text, 0, White);
}

// Draws 2 * radius + 1 parallel lines, shifted sideways if vertical, else up and down. The ends
// are not lengthened: radius 3 gives a band seven pixels thick, no longer than the line.
void lineGlow(int x1, int y1, int x2, int y2, int radius, int colour) {
    SetColor(colour);
    for (int d = -radius; d <= radius; ++d) {
        if (x1 == x2)
            Line(x1 + d, y1, x2 + d, y2);
        else
            Line(x1, y1 + d, x2, y2 + d);
    }
}

// A neon tube along a horizontal or vertical line.
void neonLine(int x1, int y1, int x2, int y2, int halo, int tube) {
    lineGlow(x1, y1, x2, y2, 3, halo);
    lineGlow(x1, y1, x2, y2, 1, tube);
    lineGlow(x1, y1, x2, y2, 0, White);
}

void neonFrame(int x1, int y1, int x2, int y2, int halo, int tube) {
    neonLine(x1, y1, x2, y1, halo, tube);
    neonLine(x1, y2, x2, y2, halo, tube);
    neonLine(x1, y1, x1, y2, halo, tube);
    neonLine(x2, y1, x2, y2, halo, tube);
}

// The same seed gives the same stars on every run. x2 must exceed x1 and y2 exceed y1, as the
// differences are divisors; x2 and y2 themselves are never hit.
void stars(int count, int x1, int y1, int x2, int y2, unsigned seed) {
    for (int i = 0; i < count; ++i) {
        seed = seed * 1103515245u + 12345u;
        // The shift drops the low bits, which repeat in short cycles in such a generator. With
        // 32-bit unsigned, seed 7 steps to 3429651764, shifts to 13397077, and modulo 616 leaves
        // 309: the title's first star is at x = 317.
        int x = x1 + static_cast<int>((seed >> 8) % static_cast<unsigned>(x2 - x1));
        seed = seed * 1103515245u + 12345u;
        int y = y1 + static_cast<int>((seed >> 8) % static_cast<unsigned>(y2 - y1));
        int colour = (i % 3 == 0) ? White : (i % 3 == 1 ? LightGray : DarkGray);
        PutPixel(x, y, colour);
        if (i % 7 == 0) {
            PutPixel(x - 1, y, DarkGray);
            PutPixel(x + 1, y, DarkGray);
            PutPixel(x, y - 1, DarkGray);
            PutPixel(x, y + 1, DarkGray);
        }
    }
}

// ---- the title: "Verbora" in neon -------------------------------------------

// A neon tile outline with its letter, as in a crossword of lights.
void neonTile(int x, int y, char letter, int halo, int tube) {
    neonFrame(x, y, x + 40, y + 40, halo, tube);
    char text[2] = {letter, 0};
    SetTextStyle(SansSerifFont, HorizDir, 3);
    neonText(x + 21, y + 17, text, halo, tube);
}

void drawTitle() {
    bar(0, 0, 639, 479, Black);
    stars(140, 8, 8, 624, 470, 7);
    neonFrame(20, 16, 611, 440, Blue, LightBlue);
    // Holds for all the text below, the letters in neonTile included; only the font changes from
    // here on.
    SetTextJustify(CenterText, CenterText);
    SetTextStyle(TriplexScrFont, HorizDir, 10);
    neonText(316, 130, "Verbora", Magenta, LightMagenta);
    neonLine(150, 222, 482, 222, Cyan, LightCyan);
    SetTextStyle(SansSerifFont, HorizDir, 2);
    neonText(316, 256, "THE CROSSWORD GAME", Red, LightRed);
    const char *word = "WORDS";
    for (int i = 0; i < 5; ++i) neonTile(206 + i * 44, 294, word[i], Green, LightGreen);
}

// ---- the main menu: a crossword around the name -------------------------------

struct GridWord {
    const char *letters;
    int column, row;
    bool down;
};

// Column and row place a word's first letter, and crossing words must agree on the shared one:
// PLAY starts at row 0, so its A meets the last A of VERBORA on row 2.
constexpr GridWord MenuWords[] = {
    {"VERBORA", 0, 2, false}, {"OVAL", 0, 1, true}, {"ARE", 2, 1, true},
    {"WORD", 4, 1, true},     {"PLAY", 6, 0, true},
};

constexpr int MenuCell = 48;
constexpr int MenuLeft = 148, MenuTop = 118;

void letterSquare(int column, int row, char letter, int face) {
    int x = MenuLeft + column * MenuCell, y = MenuTop + row * MenuCell;
    tile(x, y, x + MenuCell - 2, y + MenuCell - 2, face, White, LightGray);
    char text[2] = {letter, 0};
    SetColor(Black);
    SetTextJustify(CenterText, CenterText);
    SetTextStyle(SansSerifFont, HorizDir, 4);
    OutTextXY(x + MenuCell / 2 - 1, y + MenuCell / 2 - 4, text);
    OutTextXY(x + MenuCell / 2, y + MenuCell / 2 - 4, text);
}

void drawMenu() {
    bar(0, 0, 639, 479, Blue);
    bar(0, 392, 639, 479, Cyan);
    SetColor(LightCyan);
    Line(0, 392, 639, 392);
    SetColor(Black);
    Line(0, 393, 639, 393);
    // VERBORA comes first, so the down words repaint the cells they share with it and the
    // crossings end up white.
    for (const GridWord &w : MenuWords) {
        for (int i = 0; w.letters[i]; ++i) {
            int column = w.column + (w.down ? 0 : i), row = w.row + (w.down ? i : 0);
            letterSquare(column, row, w.letters[i], w.down ? White : Yellow);
        }
    }
    SetTextJustify(CenterText, CenterText);
    SetTextStyle(TriplexScrFont, HorizDir, 6);
    textGlow(316, 62, "Verbora", 2, Black);
    textGlow(316, 60, "Verbora", 1, Yellow);
    SetTextStyle(SmallFont, HorizDir, 6);
    SetColor(White);
    OutTextXY(316, 372, "A crossword word game for one to four players");
}

// ---- the board: the ring of 22 spaces ----------------------------------------

constexpr int SlotColour[6] = {LightGray, LightRed, LightBlue, Yellow, LightGreen, LightMagenta};
// Spaces count from 1, so entry 0 only fills the index. Values 0 to 5 pick from SlotColour; 6 lies
// past its end, so drawSpace must catch it before the lookup.
constexpr int SpaceSlot[23] = {0, 6, 3, 2, 1, 5, 4, 2, 3, 1, 5, 4, 0, 2, 1, 5, 3, 4, 1, 5, 3, 2, 4};

struct Box {
    int x1, y1, x2, y2;
};

// Each space holds the four 31 x 31 token squares centred on its token points.
Box spaceBox(int space) {
    // The ring runs clockwise from the top left: 1 to 7 rightwards, 8 to 11 down, 12 to 18
    // leftwards, 19 to 22 up. Space 12 gives x = 30 + 90 * 6 = 570, a box from 550 to 630,
    // straight below space 7.
    if (space <= 7) {
        int x = 30 + 90 * (space - 1);
        return {x - 20, 2, x + 60, 78};
    }
    if (space <= 11) {
        int y = 100 + 80 * (space - 8);
        return {550, y - 17, 630, y + 57};
    }
    if (space <= 18) {
        int x = 30 + 90 * (18 - space);
        return {x - 20, 401, x + 60, 474};
    }
    int y = 100 + 80 * (22 - space);
    return {10, y - 17, 80, y + 57};
}

void drawSpace(int space) {
    Box b = spaceBox(space);
    int slot = SpaceSlot[space];
    bar(b.x1 + 3, b.y1 + 3, b.x2 + 3, b.y2 + 3, Black);  // shadow
    if (slot == 6) {
        // Five stripes in slot colours 1 to 5. A box 81 pixels wide gives stripes of 16, and the
        // last runs to the box edge to take up the odd pixel.
        int width = (b.x2 - b.x1 + 1) / 5;
        for (int k = 0; k < 5; ++k) {
            int x2 = k == 4 ? b.x2 : b.x1 + (k + 1) * width - 1;
            bar(b.x1 + k * width, b.y1, x2, b.y2, SlotColour[k + 1]);
        }
        frame(b.x1, b.y1, b.x2, b.y2, White);
        frame(b.x1 - 1, b.y1 - 1, b.x2 + 1, b.y2 + 1, Black);
        return;
    }
    // Slot 0 has a light gray face, on which a light gray edge would vanish, so it gets a darker
    // one.
    tile(b.x1, b.y1, b.x2, b.y2, SlotColour[slot], White, slot == 0 ? DarkGray : LightGray);
}

void drawBoard() {
    bar(0, 0, 639, 479, Blue);
    bar(89, 136, 549, 400, Black);
    frame(90, 137, 549, 399, LightGray);
    for (int space = 1; space <= 22; ++space) drawSpace(space);
    SetTextJustify(CenterText, CenterText);
    SetTextStyle(TriplexScrFont, HorizDir, 4);
    textGlow(320, 106, "Verbora", 1, Yellow);
}

// ---- the Questions screen: a crossword grid around a paper card ---------------

constexpr int CrossCell = 32;
// 332: ten whole rows and the top 12 pixels of an eleventh, whose rest drawCrossword covers with
// the blue ground.
constexpr int GridBottom = 10 * CrossCell + 12;

struct GridLetters {
    const char *letters;
    int column, row;
    bool down;
};

// Words must keep clear of the card and its shadow, x 96 to 552 and y 118 to 374, which are
// painted over them: these stay in rows 0 to 2 or in column 1.
constexpr GridLetters CrossWords[] = {
    {"CLUES", 1, 1, false}, {"CROSS", 1, 1, true}, {"WORD", 14, 0, false},
    {"WIT", 14, 0, true},   {"DUE", 17, 0, true},
};

// Depends on position alone, so the pattern never varies. Column 3, row 0 gives h = 39, no
// multiple of 5, but 3 % 6 == 3 makes it a block.
bool crossBlock(int column, int row) {
    unsigned h = static_cast<unsigned>(row * 7 + column * 13 + row * column);
    return (h % 5 == 0) || ((row + column) % 6 == 3);
}

void crossCell(int column, int row, int face) {
    int x = column * CrossCell, y = row * CrossCell;
    bar(x, y, x + CrossCell - 1, y + CrossCell - 1, face);
}

void crossLetters() {
    SetTextJustify(CenterText, CenterText);
    SetTextStyle(SansSerifFont, HorizDir, 2);
    SetColor(Black);
    for (const GridLetters &w : CrossWords) {
        for (int i = 0; w.letters[i]; ++i) {
            int column = w.column + (w.down ? 0 : i), row = w.row + (w.down ? i : 0);
            // Covers the pattern first, so no letter lands on a black block. The fill leaves the
            // drawing colour alone, so the text stays black.
            crossCell(column, row, White);
            char text[2] = {w.letters[i], 0};
            OutTextXY(column * CrossCell + 16, row * CrossCell + 13, text);
        }
    }
}

// Unlike the others, this picture has no full-screen fill to start with: 20 columns of 32 pixels
// and the blue ground below them cover whatever the previous picture left.
void drawCrossword() {
    for (int row = 0; row * CrossCell < GridBottom; ++row)
        for (int column = 0; column * CrossCell < 640; ++column)
            crossCell(column, row, crossBlock(column, row) ? Black : LightGray);
    crossLetters();
    SetColor(Black);
    for (int x = 0; x < 640; x += CrossCell) Line(x, 0, x, GridBottom - 1);
    for (int y = 0; y < GridBottom; y += CrossCell) Line(0, y, 639, y);
    bar(0, GridBottom, 639, 479, Blue);  // ground of the tallies, the answer and the commands
    SetColor(LightCyan);
    Line(0, GridBottom, 639, GridBottom);
    bar(104, 126, 552, 374, DarkGray);  // shadow
    bar(96, 118, 544, 366, Yellow);     // card rim
    frame(96, 118, 544, 366, Black);
    bar(102, 124, 538, 360, White);  // card face
    frame(102, 124, 538, 360, Brown);
    // The answer plaque: cyan like the fill the game lays over the answer
    // field once a word is in, so the black prompt reads and the fill blends.
    tile(166, 376, 462, 431, Cyan, LightCyan, DarkGray);
}

bool writePicture(const std::string &dir, const char *name) {
    std::string path = dir + "/" + name;
    // Encoded here for its size, which is checked before the write, so an oversized picture is
    // reported and not written.
    std::vector<uint8_t> bytes =
        pictures::encodePcx(screen::pixels(), screen::Width, screen::Height);
    std::printf("picgen: %s %zu bytes\n", name, bytes.size());
    if (bytes.size() > pictures::MaxPictureFileSize) {
        std::fprintf(stderr, "picgen: %s is %zu bytes, more than 65535\n", name, bytes.size());
        return false;
    }
    if (!pictures::writePcxFile(path, screen::pixels(), screen::Width, screen::Height)) {
        std::fprintf(stderr, "picgen: cannot write %s\n", path.c_str());
        return false;
    }
    return true;
}

bool startGraphics() {
    testing::startScript("");
    RegisterBGIdriver(EgaVgaDriverProc());
    RegisterBGIfont(TriplexFontProc());
    RegisterBGIfont(SmallFontProc());
    RegisterBGIfont(SansSerifFontProc());
    RegisterBGIfont(GothicFontProc());
    RegisterBGIfont(SimplexFontProc());
    RegisterBGIfont(TriplexScrFontProc());
    int driver = VGA, mode = VGAHi;
    InitGraph(driver, mode, "");
    return GraphResult() == grOk;
}

}  // namespace

int main(int argc, char **argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: picgen GAME-DIRECTORY\n");
        return 2;
    }
    if (!startGraphics()) {
        std::fprintf(stderr, "picgen: graphics did not start\n");
        return 1;
    }
    struct Picture {
        const char *name;
        void (*draw)();
    };
    const Picture all[] = {{"neon2.pic", drawTitle},
                           {"voc0.pic", drawMenu},
                           {"voc1.pic", drawBoard},
                           {"cross.pcx", drawCrossword}};
    bool ok = true;
    for (const Picture &p : all) {
        SetViewPort(0, 0, 639, 479, true);
        p.draw();
        // writePicture stands left of &&, so it runs for each picture even after one has failed.
        ok = writePicture(argv[1], p.name) && ok;
    }
    CloseGraph();
    return ok ? 0 : 1;
}
