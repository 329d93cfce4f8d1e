// The PCX header, the run-length decoding of one line and the encoder.
#include "pictures/pcx_codec.h"

#include <gtest/gtest.h>

#include <cstring>

#include "pcx_helpers.h"

namespace pictures {
namespace {

using testhelp::pixelOfLine;

// A line buffer with guard bytes behind it, to see writes past its end.
struct GuardedLine {
    std::array<uint8_t, LineBufferSize> buffer{};
    // Members are laid out in the order they are declared, so this has to stay behind buffer to
    // catch a write that runs past its end.
    std::array<uint8_t, 64> guard{};

    GuardedLine() {
        // 0xEE marks bytes the decoder has not written. The cases end their expected bytes with it
        // to show where writing stopped.
        buffer.fill(0xEE);
        guard.fill(0x5A);
    }
    // Notices only writes that change a guard byte, so test data should not contain 0x5A.
    bool guardIntact() const {
        for (uint8_t g : guard)
            if (g != 0x5A) return false;
        return true;
    }
};

struct LineCase {
    const char *what;
    std::vector<uint8_t> data;
    // Counts decoded bytes, not bytes of input: a run of three adds three to the line but takes
    // two from the file.
    std::size_t lineLength;
    // The expected answer of the decoder: false where the data runs out before the line is full.
    bool complete;
    // Index of the first byte left unread, where the next line would begin.
    std::size_t endPosition;
    std::vector<uint8_t> expectStart;  // first bytes of the buffer afterwards
};

class DecodeLine : public ::testing::TestWithParam<LineCase> {};

// In the case "run", 0xC3 has its top two bits set, so its low six bits give a count of 3 and the
// following 7 is stored three times. The literal 9 then fills the line of four, and the position
// ends at 3.
TEST_P(DecodeLine, FillsTheBufferAndStopsWhereTheLineEnds) {
    const LineCase &c = GetParam();
    GuardedLine line;
    FileBytes file{c.data.data(), c.data.size()};
    std::size_t position = 0;
    EXPECT_EQ(decodePcxLine(file, position, c.lineLength, line.buffer), c.complete);
    EXPECT_EQ(position, c.endPosition);
    // Only as many bytes as the case lists are compared; the rest of the buffer is not looked at.
    for (std::size_t i = 0; i < c.expectStart.size(); ++i)
        EXPECT_EQ(line.buffer[i], c.expectStart[i]) << "index " << i;
    EXPECT_TRUE(line.guardIntact());
}

INSTANTIATE_TEST_SUITE_P(
    Cases, DecodeLine,
    ::testing::Values(
        LineCase{"literals", {1, 2, 3}, 3, true, 3, {1, 2, 3, 0xEE}},
        LineCase{"run", {0xC3, 7, 9}, 4, true, 3, {7, 7, 7, 9, 0xEE}},
        // A run of length 0 stores nothing and consumes its value byte.
        LineCase{"zero run", {0xC0, 7, 5}, 1, true, 3, {5, 0xEE}},
        // A run reaching past the line lands in the spare rest; the line ends after it.
        LineCase{"run past line", {0xC5, 4, 8}, 2, true, 2, {4, 4, 4, 4, 4, 0xEE}},
        LineCase{"truncated literal", {1, 2}, 4, false, 2, {1, 2, 0xEE}},
        LineCase{"truncated run", {1, 0xC4}, 4, false, 2, {1, 0xEE}},
        LineCase{"empty file", {}, 4, false, 0, {0xEE}},
        LineCase{"zero length line", {1, 2}, 0, true, 0, {0xEE}}),
    [](const auto &info) {
        // Test names may not hold spaces, so "zero run" becomes "zero_run". The names must also
        // differ from each other within the suite.
        std::string name = info.param.what;
        for (char &ch : name)
            if (ch == ' ') ch = '_';
        return name;
    });

// The line length of 400 is out of reach, so it is the buffer that ends the line, and the answer
// is still true. The five runs take input bytes 0 to 9, the count byte 0xC6 is at 10 and its value
// at 11, where the position stays.
TEST(DecodeLine, RunPassingTheBufferEndsTheLineOnItsValueByte) {
    // 5 runs of 63 = 315 bytes, then a run of 6 would reach index 321.
    std::vector<uint8_t> data;
    for (int i = 0; i < 5; ++i) data.insert(data.end(), {0xFF, 0x11});
    data.insert(data.end(), {0xC6, 0x22, 0x33});
    GuardedLine line;
    std::size_t position = 0;
    FileBytes file{data.data(), data.size()};
    EXPECT_TRUE(decodePcxLine(file, position, 400, line.buffer));
    EXPECT_EQ(position, 11u);  // on the run's value byte: the next line starts there
    EXPECT_EQ(line.buffer[314], 0x11);
    // The run that does not fit is dropped whole: not even its first byte is stored behind the 315
    // already there.
    EXPECT_EQ(line.buffer[315], 0xEE);
    EXPECT_TRUE(line.guardIntact());
}

// 0x3C is below 0xC0 and so stands for itself. Unlike a run that does not fit, literals beyond the
// buffer are still read and counted, only not stored, so the position reaches 1000 and the next
// line would start in the right place.
TEST(DecodeLine, LiteralsOfAnOversizedLineNeverPassTheBuffer) {
    std::vector<uint8_t> data(1000, 0x3C);
    GuardedLine line;
    std::size_t position = 0;
    FileBytes file{data.data(), data.size()};
    EXPECT_TRUE(decodePcxLine(file, position, 1000, line.buffer));
    EXPECT_EQ(position, 1000u);
    EXPECT_EQ(line.buffer[319], 0x3C);
    EXPECT_TRUE(line.guardIntact());
}

TEST(ParseHeader, ReadsFieldsLittleEndianAtTheirOffsets) {
    // All other bytes stay zero and the fields get values of their own, so a field read from a
    // wrong offset shows up.
    std::vector<uint8_t> bytes(128, 0);
    bytes[0] = 10;
    bytes[1] = 5;
    bytes[6] = 100;    // Ymin
    bytes[10] = 0xDF;  // Ymax 0x01DF = 479
    bytes[11] = 0x01;
    bytes[16] = 0xAB;  // first colormap byte
    bytes[63] = 0xCD;  // last colormap byte
    bytes[65] = 4;
    bytes[66] = 80;
    FileBytes file{bytes.data(), bytes.size()};
    PcxHeader h = parsePcxHeader(file);
    EXPECT_EQ(h.manufacturer, 10);
    EXPECT_EQ(h.version, 5);
    EXPECT_EQ(h.yMin, 100);
    EXPECT_EQ(h.yMax, 479);
    EXPECT_EQ(h.colormap[0], 0xAB);
    EXPECT_EQ(h.colormap[47], 0xCD);
    EXPECT_EQ(h.nPlanes, 4);
    EXPECT_EQ(h.bytesPerLine, 80);
    // Parsed values alone would not show padding inside the struct, so its layout is pinned to the
    // offsets of the file as well.
    EXPECT_EQ(offsetof(PcxHeader, nPlanes), 65u);
    EXPECT_EQ(offsetof(PcxHeader, bytesPerLine), 66u);
}

// The seven bytes stop in the middle of yMin: its low byte at offset 6 is there and its high byte
// is not, which gives 7 + 0 * 256 = 7.
TEST(ParseHeader, ShortFileReadsMissingBytesAsZero) {
    std::vector<uint8_t> bytes = {10, 5, 1, 1, 0, 0, 7};
    FileBytes file{bytes.data(), bytes.size()};
    PcxHeader h = parsePcxHeader(file);
    EXPECT_EQ(h.yMin, 7);
    EXPECT_EQ(h.nPlanes, 0);
    EXPECT_EQ(h.bytesPerLine, 0);
}

// The colour steps every 7 pixels across and every 5 rows down, so (14, 5) gets 2 + 1 = 3. As 7
// does not divide evenly into the 8 pixels of a plane byte, the edges fall on changing bits. All
// 16 colours occur.
std::vector<uint8_t> stripedPicture() {
    std::vector<uint8_t> pixels(640 * 480);
    for (int y = 0; y < 480; ++y)
        for (int x = 0; x < 640; ++x)
            pixels[y * 640 + x] = static_cast<uint8_t>((x / 7 + y / 5) % 16);
    return pixels;
}

TEST(EncodePcx, HeaderDescribesA16ColourPlanarPicture) {
    std::vector<uint8_t> pixels(640 * 480, 0);
    std::vector<uint8_t> bytes = encodePcx(pixels.data(), 640, 480);
    FileBytes file{bytes.data(), bytes.size()};
    PcxHeader h = parsePcxHeader(file);
    EXPECT_EQ(h.manufacturer, 10);
    EXPECT_EQ(h.version, 5);
    EXPECT_EQ(h.encoding, 1);
    EXPECT_EQ(h.bitsPerPixel, 1);
    EXPECT_EQ(h.xMax, 639);
    EXPECT_EQ(h.yMax, 479);
    EXPECT_EQ(h.nPlanes, 4);
    // One bit per pixel and plane makes 640 / 8 = 80 bytes.
    EXPECT_EQ(h.bytesPerLine, 80);
    // The colormap has three bytes per colour, so colour 12 starts at byte 36.
    const uint8_t lightRed[3] = {0xFF, 0x55, 0x55};
    EXPECT_EQ(std::memcmp(h.colormap + 36, lightRed, 3), 0);
    // A black screen: 4 planes x 480 rows, one run of 63 and one of 17 each.
    EXPECT_EQ(bytes.size(), 128u + 480 * 4 * 4);
}

TEST(EncodePcx, DecodesBackToTheSamePixels) {
    std::vector<uint8_t> pixels = stripedPicture();
    pixels[5] = 15;  // bytes 0xC0 and above must go out as runs
    std::vector<uint8_t> bytes = encodePcx(pixels.data(), 640, 480);
    FileBytes file{bytes.data(), bytes.size()};
    std::array<uint8_t, LineBufferSize> line{};
    // The position starts behind the header and is carried from row to row without being set
    // again, so an encoded run that crossed the end of a row would upset the rows after it.
    std::size_t position = PcxHeaderSize;
    for (int y = 0; y < 480; ++y) {
        // A row is its four planes one after another, 4 * 80 = 320 decoded bytes.
        ASSERT_TRUE(decodePcxLine(file, position, 320, line));
        for (int x = 0; x < 640; ++x)
            ASSERT_EQ(pixelOfLine(line.data(), 80, x), pixels[y * 640 + x]) << x << "," << y;
    }
    // The encoder must leave nothing behind the last row.
    EXPECT_EQ(position, bytes.size());
}

TEST(EncodePcx, NetpbmReadsItWithTheDefaultColours) {
    if (!testhelp::haveProgram("pcxtoppm")) GTEST_SKIP() << "pcxtoppm not installed";
    std::vector<uint8_t> pixels = stripedPicture();
    std::string pcx = testhelp::tempPath("enc.pcx"), ppm = testhelp::tempPath("enc.ppm");
    ASSERT_TRUE(writePcxFile(pcx, pixels.data(), 640, 480));
    ASSERT_EQ(testhelp::run("pcxtoppm " + pcx + " > " + ppm), 0);
    testhelp::Ppm image;
    ASSERT_TRUE(testhelp::readPpm(ppm, image));
    ASSERT_EQ(image.width, 640);
    ASSERT_EQ(image.height, 480);
    // Indexed by pixel value. Bits 0, 1 and 2 add 170 to blue, green and red, and bit 3 adds 85 to
    // all three; only entry 6 departs from this, with its green at 85, which makes it brown.
    const uint8_t defaults[16][3] = {
        {0, 0, 0},     {0, 0, 170},    {0, 170, 0},    {0, 170, 170},
        {170, 0, 0},   {170, 0, 170},  {170, 85, 0},   {170, 170, 170},
        {85, 85, 85},  {85, 85, 255},  {85, 255, 85},  {85, 255, 255},
        {255, 85, 85}, {255, 85, 255}, {255, 255, 85}, {255, 255, 255}};
    // Both arrays run row by row from the top left, so one index serves both, times three for the
    // bytes of the PPM.
    for (int i = 0; i < 640 * 480; ++i)
        ASSERT_EQ(std::memcmp(&image.rgb[3 * i], defaults[pixels[i]], 3), 0) << "pixel " << i;
    std::remove(pcx.c_str());
    std::remove(ppm.c_str());
}

TEST(WritePcxFile, UnwritablePathAnswersFalse) {
    std::vector<uint8_t> pixels(640 * 480, 0);
    EXPECT_FALSE(writePcxFile("/nonexistent-dir/x.pcx", pixels.data(), 640, 480));
}

}  // namespace
}  // namespace pictures
