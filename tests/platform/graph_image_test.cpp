// Saved screen areas and the PNG writer.
#include <png.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <vector>

#include "graph_fixture.h"

namespace platform {
namespace {

// Checks the byte layout of saved screen areas, how they are put back, and the indexed PNG of the
// whole screen. The tests lay down known pixels, by direct writes or by drawing calls, save an
// area through grab, change the screen, put the image back and compare single pixels or a full
// copy from screenCopy. The PNG test decodes the written file with readPng and compares its
// indices and palette with the screen. The size table runs without the fixture, so ImageSize has
// to answer with no graphics screen opened by the test.
struct SizeCase {
    int x1, y1, x2, y2;
    unsigned bytes;
};

// The sizes follow 6 + 4 planes * ((width + 7) / 8) * height. An area 100 x 100 needs 13 bytes per
// plane row, so 4 * 13 * 100 + 6 = 5206, and swapped corners give the same. A full-width row takes
// 320 bytes, so 204 rows give 65286, while 205 rows would need 65606, which does not fit 16 bits
// and answers 0.
TEST(ImageSizeTest, FollowsTheSixteenColourLayout) {
    const SizeCase cases[] = {
        {0, 0, 0, 0, 10},        {0, 0, 7, 0, 10},     {0, 0, 8, 0, 14},
        {0, 0, 99, 99, 5206},    {99, 99, 0, 0, 5206}, {10, 10, 129, 109, 6006},
        {0, 0, 639, 100, 32326}, {0, 0, 639, 479, 0},  // 153606 bytes: past 16 bits
        {0, 0, 639, 203, 65286}, {0, 0, 639, 204, 0},
    };
    for (const SizeCase &c : cases)
        EXPECT_EQ(ImageSize(c.x1, c.y1, c.x2, c.y2), c.bytes)
            << c.x1 << "," << c.y1 << "-" << c.x2 << "," << c.y2;
}

// Something with every colour and odd edges.
void paintNoise() {
    // Both 7 and 13 are odd, so any 16 neighbouring pixels in a row or column hold all 16 colours,
    // and a shift by one pixel shows up as a mismatch.
    for (int y = 0; y < screen::Height; ++y)
        for (int x = 0; x < screen::Width; ++x)
            screen::pixels()[y * screen::Width + x] = static_cast<uint8_t>((x * 7 + y * 13) % 16);
}

std::vector<uint8_t> screenCopy() {
    return {screen::pixels(), screen::pixels() + screen::Width * screen::Height};
}

// The buffer gets exactly ImageSize bytes, so the area must be small enough to have a size. The
// check is an EXPECT because the fatal ASSERT macros cannot be used in a function that returns a
// value.
std::vector<uint8_t> grab(int x1, int y1, int x2, int y2) {
    std::vector<uint8_t> image(ImageSize(x1, y1, x2, y2));
    EXPECT_GT(image.size(), 0u);
    GetImage(x1, y1, x2, y2, image.data());
    return image;
}

TEST_F(GraphTest, GetImageStoresSizeAndPlanes) {
    // Plane 0 holds the lowest colour bit. Colour 0b1001 sets pixel 0 in planes 0 and 3, mask 0x80
    // of the first byte; 0b0110 sets pixel 9 in planes 1 and 2, mask 0x80 >> 1 = 0x40 of the
    // second byte.
    PutPixel(0, 0, 0b1001);
    PutPixel(9, 0, 0b0110);
    std::vector<uint8_t> image = grab(0, 0, 9, 1);
    ASSERT_EQ(image.size(), 6u + 4 * 2 * 2);
    // The header is two little-endian words holding width - 1 and height - 1, so the 10 x 2 area
    // stores 9 and 1.
    EXPECT_EQ(image[0] | image[1] << 8, 9);
    EXPECT_EQ(image[2] | image[3] << 8, 1);
    // Row 0: planes 0..3, two bytes each, leftmost pixel in the high bit.
    const uint8_t row0[8] = {0x80, 0x00, 0x00, 0x40, 0x00, 0x40, 0x80, 0x00};
    EXPECT_EQ(std::memcmp(image.data() + 4, row0, 8), 0);
}

// Every width up to two bytes and a bit, from odd places: each pixel's
// colour bit by bit in its plane, the bits past the width clear, and the
// image put elsewhere shows the same pixels and nothing beside them.
TEST_F(GraphTest, EveryPixelLandsInItsPlaneBitsAtEveryWidth) {
    for (int width = 1; width <= 17; ++width) {
        paintNoise();
        // The left edge moves with the width, from 4 to 20, so the areas start at all eight bit
        // offsets within a screen byte.
        int left = 3 + width, top = 5;
        std::vector<uint8_t> image = grab(left, top, left + width - 1, top + 2);
        int rowBytes = (width + 7) / 8;
        for (int row = 0; row < 3; ++row) {
            // Planes are interleaved by row: after the 4 header bytes each row holds its four
            // plane rows together. At width 9, rowBytes is 2 and row 1 starts at byte 4 + 8 = 12.
            const uint8_t *planes = image.data() + 4 + row * 4 * rowBytes;
            for (int plane = 0; plane < 4; ++plane) {
                for (int x = 0; x < rowBytes * 8; ++x) {
                    bool bit = planes[plane * rowBytes + x / 8] & (0x80 >> (x % 8));
                    bool want = x < width && (at(left + x, top + row) >> plane & 1);
                    ASSERT_EQ(bit, want) << "width " << width << " row " << row << " plane "
                                         << plane << " pixel " << x;
                }
            }
        }
        std::vector<uint8_t> before = screenCopy();
        SetFillStyle(SolidFill, Black);
        // The black bar is wider than the widest image, which covers columns 10 to 26, so the
        // columns on both sides of it must still be black afterwards.
        Bar(0, 100, 40, 110);
        PutImage(10, 101, image.data(), NormalPut);
        for (int row = 0; row < 3; ++row)
            for (int x = 0; x < width; ++x)
                ASSERT_EQ(at(10 + x, 101 + row), before[(top + row) * 640 + left + x])
                    << "width " << width << " row " << row << " pixel " << x;
        EXPECT_EQ(at(9, 101), Black);
        EXPECT_EQ(at(10 + width, 101), Black) << "width " << width;
    }
}

TEST_F(GraphTest, PutImageRestoresExactlyWhatWasSaved) {
    paintNoise();
    std::vector<uint8_t> before = screenCopy();
    std::vector<uint8_t> image = grab(13, 17, 113, 77);
    SetFillStyle(SolidFill, White);
    // The bar covers more than the saved area, so the pixels just outside the image must stay
    // white while those inside come back.
    Bar(0, 0, 200, 200);
    PutImage(13, 17, image.data(), NormalPut);
    std::vector<uint8_t> after = screenCopy();
    for (int y = 17; y <= 77; ++y)
        for (int x = 13; x <= 113; ++x)
            ASSERT_EQ(after[y * 640 + x], before[y * 640 + x]) << x << "," << y;
    EXPECT_EQ(at(12, 17), White);
    EXPECT_EQ(at(114, 77), White);
    EXPECT_EQ(at(13, 78), White);
}

TEST_F(GraphTest, ImagesPastTheScreenEdgeRestoreTheVisiblePart) {
    // The 60 x 40 areas hang over the right and bottom edges, the left and top edges, and the
    // right and top edges in turn.
    for (auto [x, y] : {std::pair{600, 450}, {-20, -10}, {630, -5}}) {
        paintNoise();
        std::vector<uint8_t> before = screenCopy();
        std::vector<uint8_t> image = grab(x, y, x + 59, y + 39);
        ClearDevice();
        PutImage(x, y, image.data(), NormalPut);
        std::vector<uint8_t> after = screenCopy();
        // Mismatches are summed so that a failing case gives one message instead of up to 307200.
        int wrong = 0;
        for (int sy = 0; sy < 480; ++sy)
            for (int sx = 0; sx < 640; ++sx) {
                bool covered = sx >= x && sx < x + 60 && sy >= y && sy < y + 40;
                wrong += after[sy * 640 + sx] != (covered ? before[sy * 640 + sx] : 0);
            }
        EXPECT_EQ(wrong, 0) << x << "," << y;
    }
}

TEST_F(GraphTest, PutImageIsViewportRelativeAndClippedToIt) {
    SetFillStyle(SolidFill, Yellow);
    Bar(0, 0, 19, 19);
    std::vector<uint8_t> image = grab(0, 0, 19, 19);
    ClearDevice();
    SetViewPort(100, 100, 109, 109, true);
    // The 20 x 20 image meets a 10 x 10 port, so 100 pixels appear with clipping. Without clipping
    // the same call gives 400, and the first 100 lie beneath them.
    PutImage(0, 0, image.data(), NormalPut);
    EXPECT_EQ(at(100, 100), Yellow);
    EXPECT_EQ(inked(), 100);
    SetViewPort(100, 100, 109, 109, false);
    PutImage(0, 0, image.data(), NormalPut);
    EXPECT_EQ(inked(), 400);
    EXPECT_EQ(at(119, 119), Yellow);
}

TEST_F(GraphTest, PutImageOperationsCombineWithTheScreen) {
    struct {
        int op;
        int expected;
    } cases[] = {
        {NormalPut, 0b0110}, {XORPut, 0b1100}, {OrPut, 0b1110}, {AndPut, 0b0010}, {NotPut, 0b1001}};
    for (auto c : cases) {
        // The pixel is set twice: 0b0110 is what the image holds, 0b1010 is what the screen holds
        // when the image is put. XORPut then gives 0b1100, and NotPut inverts the image's four
        // bits to 0b1001 whatever the screen held.
        PutPixel(0, 0, 0b0110);
        std::vector<uint8_t> image = grab(0, 0, 0, 0);
        PutPixel(0, 0, 0b1010);
        PutImage(0, 0, image.data(), c.op);
        EXPECT_EQ(at(0, 0), c.expected) << c.op;
    }
}

TEST_F(GraphTest, GetImageOfATooLargeAreaWritesNothing) {
    uint8_t guard[8] = {1, 2, 3, 4, 5, 6, 7, 8};
    // The full screen has no valid image size, so the call must refuse before it writes even the
    // header into this 8-byte buffer.
    GetImage(0, 0, 639, 479, guard);
    EXPECT_EQ(GraphResult(), grError);
    EXPECT_EQ(guard[0], 1);
    EXPECT_EQ(guard[7], 8);
}

// Returns no pixels and leaves the output arguments alone when the file does not open. One byte
// per pixel is enough because the image is expected to be 8-bit palette data.
std::vector<uint8_t> readPng(const std::string &path, png_uint_32 &width, png_uint_32 &height,
                             std::vector<png_color> &palette) {
    std::FILE *file = std::fopen(path.c_str(), "rb");
    if (!file) return {};
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    png_init_io(png, file);
    png_read_info(png, info);
    width = png_get_image_width(png, info);
    height = png_get_image_height(png, info);
    EXPECT_EQ(png_get_color_type(png, info), PNG_COLOR_TYPE_PALETTE);
    EXPECT_EQ(png_get_bit_depth(png, info), 8);
    png_colorp entries = nullptr;
    int count = 0;
    png_get_PLTE(png, info, &entries, &count);
    // The entries belong to the info struct, so they are copied before png_destroy_read_struct
    // frees it.
    palette.assign(entries, entries + count);
    std::vector<uint8_t> pixels(width * height);
    for (png_uint_32 y = 0; y < height; ++y) png_read_row(png, pixels.data() + y * width, nullptr);
    png_destroy_read_struct(&png, &info, nullptr);
    std::fclose(file);
    return pixels;
}

TEST_F(GraphTest, WritePngRoundTripsPixelsAndColours) {
    paintNoise();
    // A palette of size 2 changes entries 0 and 1 and leaves entry 15 white, so the file must
    // carry the current colours, not the defaults. The pixel indices stay the same.
    SetAllPalette(PaletteType{2, {63, 20}});
    std::string path = ::testing::TempDir() + "graph_roundtrip.png";
    ASSERT_TRUE(screen::writePng(path));
    png_uint_32 width = 0, height = 0;
    std::vector<png_color> palette;
    std::vector<uint8_t> pixels = readPng(path, width, height, palette);
    EXPECT_EQ(width, 640u);
    EXPECT_EQ(height, 480u);
    ASSERT_EQ(palette.size(), 16u);
    EXPECT_EQ(palette[0].red, 0xFF);
    EXPECT_EQ(palette[1].green, 0x55);
    EXPECT_EQ(palette[15].blue, 0xFF);
    EXPECT_TRUE(pixels == screenCopy());
    std::filesystem::remove(path);
}

TEST_F(GraphTest, WritePngReportsAnUnwritablePath) {
    EXPECT_FALSE(screen::writePng("/nonexistent-dir/x/screen.png"));
}

}  // namespace
}  // namespace platform
