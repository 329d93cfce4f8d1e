// showPicture on the script backend: the planes written, the columns and rows
// left alone, the files refused, broken files, and netpbm's files and ours.
// Each test works in a scratch directory and names its files as the game
// does, without a directory.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <filesystem>

#include "pcx_helpers.h"
#include "pictures/pcx_codec.h"
#include "pictures/pcx_picture.h"
#include "pictures/pictures.h"
#include "platform/boot/testing.h"
#include "platform/graphics/graph.h"
#include "platform/graphics/screen.h"

namespace pictures {
namespace {

using platform::screen::pixels;

constexpr uint8_t Before = 6;  // what the screen shows before a picture

// Gives each test a started VGA screen filled with Before and an empty current directory, so a
// pixel that still holds 6 in an otherwise white or black picture was not drawn.
class ShowPicture : public ::testing::Test {
protected:
    void SetUp() override {
        platform::testing::startScript("");
        platform::RegisterBGIdriver(platform::EgaVgaDriverProc());
        int driver = platform::VGA, mode = platform::VGAHi;
        platform::InitGraph(driver, mode, "");
        ASSERT_EQ(platform::GraphResult(), platform::grOk);
        ASSERT_TRUE(detectAdapter());
        ASSERT_TRUE(vgaPresent);
        std::memset(pixels(), Before, 640 * 480);
        // mkdtemp writes the final name over the X characters, so this has to be a writable array
        // and not a pointer to a literal.
        char pattern[] = "/tmp/verbora-show-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        scratch = pattern;
        // Set only once the scratch directory exists. If an assertion ends SetUp earlier, home
        // stays empty and TearDown leaves the directories alone.
        home = std::filesystem::current_path();
        std::filesystem::current_path(scratch);
    }
    void TearDown() override {
        platform::CloseGraph();
        if (home.empty()) return;
        // Step out of the scratch directory before deleting it, or the process would be left
        // without a valid current directory.
        std::filesystem::current_path(home);
        std::filesystem::remove_all(scratch);
    }
    // Writes BYTES to the file NAME of the scratch directory; answers NAME.
    static std::string file(const std::string &name, const std::vector<uint8_t> &bytes) {
        testhelp::writeBytes(name, bytes);
        return name;
    }
    // The screen is one byte a pixel, row after row, 640 to the row.
    static uint8_t at(int x, int y) { return pixels()[y * 640 + x]; }
    std::filesystem::path scratch, home;
};

// Blocks of all 16 colours, and ten rows whose colour changes every 3 pixels,
// small enough as PCX to stay under the size limit.
uint8_t patternColour(int x, int y) {
    // Pixel (5, 7) gets (1 + 7) % 16 = 8. Below row 10 the blocks are 40 by 30, so (631, 479) gets
    // (15 + 15) % 16 = 14.
    if (y < 10) return static_cast<uint8_t>((x / 3 + y) % 16);
    return static_cast<uint8_t>((x / 40 + y / 30) % 16);
}

std::vector<uint8_t> pattern() {
    std::vector<uint8_t> p(640 * 480);
    for (int y = 0; y < 480; ++y)
        for (int x = 0; x < 640; ++x) p[y * 640 + x] = patternColour(x, y);
    return p;
}

// Stores the low byte first: 600, which is 0x0258, becomes 0x58 0x02.
void setWord(std::vector<uint8_t> &bytes, std::size_t at, uint16_t value) {
    bytes[at] = value & 0xFF;
    bytes[at + 1] = value >> 8;
}

// A header and LINES lines of NPLANES x BYTESPERLINE bytes of VALUE, each plane
// row in runs of at most 63.
std::vector<uint8_t> rawPicture(int yMin, int yMax, int nPlanes, int bytesPerLine, int lines,
                                uint8_t value) {
    std::vector<uint8_t> bytes(128, 0);
    bytes[0] = 10;
    bytes[1] = 5;
    bytes[2] = 1;
    bytes[3] = 1;
    setWord(bytes, 6, static_cast<uint16_t>(yMin));
    setWord(bytes, 10, static_cast<uint16_t>(yMax));
    bytes[65] = static_cast<uint8_t>(nPlanes);
    setWord(bytes, 66, static_cast<uint16_t>(bytesPerLine));
    for (int i = 0; i < lines * nPlanes; ++i) {
        // 80 bytes become a run of 63 and a run of 17, FF v D1 v. A plane row thus takes 4 bytes
        // and a line of four planes 16, which the truncation test counts on.
        for (int left = bytesPerLine; left > 0; left -= 63) {
            bytes.push_back(static_cast<uint8_t>(0xC0 + std::min(left, 63)));
            bytes.push_back(value);
        }
    }
    return bytes;
}

TEST_F(ShowPicture, FourPlanesFillColumns0To631AndKeepTheRest) {
    std::vector<uint8_t> p = pattern();
    EXPECT_TRUE(showPicture(file("pattern.pcx", encodePcx(p.data(), 640, 480))));
    for (int y = 0; y < 480; ++y) {
        for (int x = 0; x < 632; ++x) ASSERT_EQ(at(x, y), p[y * 640 + x]) << x << "," << y;
        // The last byte of each 80-byte plane row is not drawn: 79 bytes of 8 pixels end at column
        // 631.
        for (int x = 632; x < 640; ++x) ASSERT_EQ(at(x, y), Before) << x << "," << y;
    }
}

TEST_F(ShowPicture, YmaxBeyondTheScreenStopsAtRow479) {
    // All 601 lines are really in the file, so the drawing has to stop because of the screen's
    // height and not for want of data.
    std::vector<uint8_t> bytes = rawPicture(0, 600, 4, 80, 601, 0xFF);
    EXPECT_TRUE(showPicture(file("tall.pcx", bytes)));
    EXPECT_EQ(at(0, 0), 15);
    EXPECT_EQ(at(631, 479), 15);
}

TEST_F(ShowPicture, YminPlacesTheFirstLineWhateverXmin) {
    std::vector<uint8_t> bytes = rawPicture(100, 120, 4, 80, 21, 0xFF);
    setWord(bytes, 4, 200);  // Xmin is not used
    EXPECT_TRUE(showPicture(file("low.pcx", bytes)));
    EXPECT_EQ(at(0, 99), Before);
    EXPECT_EQ(at(0, 100), 15);
    EXPECT_EQ(at(0, 120), 15);
    EXPECT_EQ(at(0, 121), Before);
}

TEST_F(ShowPicture, OnePlaneIsWhiteOnBlack) {
    // 0xF0 sets four pixels and clears four. Set bits must come out as 15, not as colour 1, and
    // clear bits must overwrite Before with 0.
    std::vector<uint8_t> bytes = rawPicture(0, 0, 1, 80, 1, 0xF0);
    EXPECT_TRUE(showPicture(file("mono.pcx", bytes)));
    EXPECT_EQ(at(0, 0), 15);
    EXPECT_EQ(at(3, 0), 15);
    EXPECT_EQ(at(4, 0), 0);
    EXPECT_EQ(at(7, 0), 0);
    EXPECT_EQ(at(0, 1), Before);
}

TEST_F(ShowPicture, FilesOf65536BytesAreRefusedAnd65535Shown) {
    std::vector<uint8_t> bytes = rawPicture(0, 0, 4, 80, 1, 0xFF);
    // The picture data ends long before the zero padding, so nothing but the file's size decides
    // between the two calls.
    bytes.resize(65536, 0);
    EXPECT_FALSE(showPicture(file("big.pcx", bytes)));
    EXPECT_EQ(at(0, 0), Before);
    bytes.resize(65535);
    EXPECT_TRUE(showPicture(file("limit.pcx", bytes)));
    EXPECT_EQ(at(0, 0), 15);
}

TEST_F(ShowPicture, MissingFileLeavesTheScreenAndResetsThePalette) {
    // Spoils one palette entry, so that the comparison below shows the default was put back even
    // though no file was found.
    platform::screen::colours()[1] = {1, 2, 3};
    EXPECT_FALSE(showPicture("no-such.pcx"));
    EXPECT_EQ(at(100, 100), Before);
    EXPECT_EQ(platform::screen::colours()[1].b, platform::screen::defaultColours()[1].b);
}

TEST_F(ShowPicture, OnlyTheFirst50CharactersOfTheNameCount) {
    // 46 letters and the extension make exactly 50 characters. The suffix added in the call starts
    // at the 51st, and no file exists under the longer name.
    std::string path = std::string(46, 'n') + ".pcx";
    ASSERT_EQ(path.size(), 50u);
    testhelp::writeBytes(path, rawPicture(0, 0, 4, 80, 1, 0xFF));
    EXPECT_TRUE(showPicture(path + "-not-read"));
    EXPECT_EQ(at(0, 0), 15);
}

TEST_F(ShowPicture, ADirectoryIsNotAPicture) {
    // On Linux a directory can be opened for reading and fails only when read, so a successful
    // open does not prove there is a picture.
    std::filesystem::create_directory("folder.pcx");
    EXPECT_FALSE(showPicture("folder.pcx"));
    EXPECT_EQ(at(0, 0), Before);
}

TEST_F(ShowPicture, TruncatedFileDrawsItsCompleteRowsOnly) {
    std::vector<uint8_t> bytes = rawPicture(0, 479, 4, 80, 480, 0xFF);
    // Row 10 keeps 7 of its 16 bytes: one whole plane row and part of the next. It must stay
    // undrawn, yet the call still answers true.
    bytes.resize(128 + 16 * 10 + 7);  // ten lines and a bit
    EXPECT_TRUE(showPicture(file("cut.pcx", bytes)));
    EXPECT_EQ(at(0, 9), 15);
    EXPECT_EQ(at(0, 10), Before);
    EXPECT_EQ(at(0, 479), Before);
}

TEST_F(ShowPicture, OversizedAndEmptyLinesStayInsideTheirBuffers) {
    struct Shape {
        int planes, bytesPerLine;
    };
    // 4 x 200, 1 x 400 and 9 x 40 bytes exceed a line of 320 bytes, the zero shapes give lines
    // that use up no data, and the last holds the largest values its header fields can take.
    for (Shape s : {Shape{4, 200}, Shape{1, 400}, Shape{9, 40}, Shape{0, 0}, Shape{4, 0},
                    Shape{255, 65535}}) {
        std::vector<uint8_t> bytes = rawPicture(0, 479, s.planes, s.bytesPerLine, 0, 0);
        // The bytes repeat as C1 FF, FF C1, FF FF, which are runs of 1, 63 and 63, so runs cross
        // the ends of planes and lines. With the header the file has 60128 bytes and stays under
        // the size limit.
        for (int i = 0; i < 60000; ++i) bytes.push_back(i % 3 ? 0xFF : 0xC1);
        SCOPED_TRACE(testing::Message() << s.planes << " x " << s.bytesPerLine);
        EXPECT_TRUE(showPicture(file("odd.pcx", bytes)));
    }
    std::vector<uint8_t> headerOnly = rawPicture(0, 479, 4, 80, 0, 0);
    EXPECT_TRUE(showPicture(file("header.pcx", headerOnly)));
    // The shapes above may have drawn anything, so the screen is filled again before checking that
    // a file shorter than a header draws nothing.
    std::memset(pixels(), Before, 640 * 480);
    EXPECT_TRUE(showPicture(file("tiny.pcx", {10, 5, 1})));
    EXPECT_EQ(at(0, 0), Before);
}

// Six planes of 60 bytes pass the 320-byte line buffer: planes 4 and 5 land
// on planes 0 and 1, and plane 5, which starts 20 bytes before the end of
// the buffer, still draws those 20 bytes.
TEST_F(ShowPicture, PlanesPastTheFourthWrapAroundUpToTheLineBufferEnd) {
    std::vector<uint8_t> bytes = rawPicture(0, 0, 6, 60, 0, 0);
    for (int plane = 0; plane < 4; ++plane) bytes.insert(bytes.end(), {0xC0 + 60, 0x00});
    bytes.insert(bytes.end(), {0xC0 + 60, 0xFF});              // plane 4, bytes 240-299
    bytes.insert(bytes.end(), {0xC0 + 20, 0xFF, 0xC0 + 40, 0xFF});  // plane 5, to byte 319
    EXPECT_TRUE(showPicture(file("six.pcx", bytes)));
    // Plane 4 gives bit 0 and plane 5 gives bit 1, so 20 bytes, or 160 pixels, show 3 and the rest
    // show 1. Of each 60-byte row the last byte is not drawn, which ends the line at 59 * 8 - 1 =
    // 471.
    EXPECT_EQ(at(0, 0), 3);
    EXPECT_EQ(at(159, 0), 3);
    EXPECT_EQ(at(160, 0), 1);
    EXPECT_EQ(at(471, 0), 1);
    EXPECT_EQ(at(472, 0), Before);
    EXPECT_EQ(at(0, 1), Before);
}

TEST_F(ShowPicture, RunLengthZeroStoresNothing) {
    std::vector<uint8_t> bytes = rawPicture(0, 0, 1, 2, 0, 0);
    // If the 0x00 after 0xC0 were taken as data, it would fill the first eight pixels with black
    // and push 0xFF to the second byte.
    bytes.insert(bytes.end(), {0xC0, 0x00, 0xC1, 0xFF, 0x00});
    EXPECT_TRUE(showPicture(file("zero.pcx", bytes)));
    EXPECT_EQ(at(0, 0), 15);  // the zero run's value byte is skipped, 0xFF lands first
}

TEST_F(ShowPicture, SaveWritesTheScreenBack) {
    std::vector<uint8_t> p = pattern();
    std::memcpy(pixels(), p.data(), p.size());
    auto picture = PcxPicture::construct();
    ASSERT_TRUE(picture);
    std::string path = "saved.pcx";
    ASSERT_TRUE(picture->save(path));
    // Wiping the screen makes sure the pixels compared below come from the saved file. They should
    // be 8 and 14, both different from Before.
    std::memset(pixels(), Before, 640 * 480);
    EXPECT_TRUE(showPicture(path));
    EXPECT_EQ(at(5, 7), p[7 * 640 + 5]);
    EXPECT_EQ(at(631, 479), p[479 * 640 + 631]);
}

TEST_F(ShowPicture, NetpbmPictureShowsTheSamePixels) {
    if (!testhelp::haveProgram("ppmtopcx")) GTEST_SKIP() << "ppmtopcx not installed";
    // netpbm's standard palette differs from ours only in colour 6.
    const uint8_t rgb[16][3] = {{0, 0, 0},     {0, 0, 170},    {0, 170, 0},    {0, 170, 170},
                                {170, 0, 0},   {170, 0, 170},  {170, 170, 0},  {170, 170, 170},
                                {85, 85, 85},  {85, 85, 255},  {85, 255, 85},  {85, 255, 255},
                                {255, 85, 85}, {255, 85, 255}, {255, 255, 85}, {255, 255, 255}};
    testhelp::Ppm image;
    image.width = 640;
    image.height = 480;
    std::vector<uint8_t> expected(640 * 480);
    for (int i = 0; i < 640 * 480; ++i) {
        int x = i % 640, y = i / 640;
        int c = patternColour(x, y);
        // Colour 6 is replaced in the picture and in the expected pixels alike. As Before is also
        // 6, no expected pixel can match by having been left undrawn.
        if (c == 6) c = 14;
        expected[i] = static_cast<uint8_t>(c);
        image.rgb.insert(image.rgb.end(), rgb[c], rgb[c] + 3);
    }
    std::string ppm = "in.ppm", pcx = "netpbm.pcx";
    testhelp::writePpm(ppm, image);
    ASSERT_EQ(testhelp::run("ppmtopcx -planes 4 -stdpalette " + ppm + " > " + pcx), 0);
    EXPECT_TRUE(showPicture(pcx));
    for (int y = 0; y < 480; ++y)
        for (int x = 0; x < 632; ++x) ASSERT_EQ(at(x, y), expected[y * 640 + x]) << x << "," << y;
}

TEST_F(ShowPicture, WithoutAVgaTheProgramEndsWithCode0) {
    // Takes away the adapter that SetUp found. A missing file alone would just answer false, so
    // code 0 can only come from the halt.
    vgaPresent = false;
    platform::testing::setHaltThrows(true);
    // Stays -1 if showPicture returns without halting, which then fails the check for 0.
    int code = -1;
    try {
        showPicture("x.pcx");
    } catch (const platform::testing::HaltCalled &halt) {
        code = halt.exitCode;
    }
    platform::testing::setHaltThrows(false);
    vgaPresent = true;
    EXPECT_EQ(code, 0);
}

}  // namespace
}  // namespace pictures
