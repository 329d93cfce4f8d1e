// Reading the script backend's PNG snapshots back as colour indices.
#pragma once

#include <png.h>

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

namespace solitaire::testsupport {

// PIXELS stays empty unless READ is true, so callers check READ before using at(), which tests no
// bounds. Rows are 640 bytes long: at(2, 1) is pixels[642].
struct Snapshot {
    bool read = false;
    std::vector<uint8_t> pixels;
    int at(int x, int y) const { return pixels[y * 640 + x]; }
};

inline Snapshot readSnapshot(const std::string &path) {
    Snapshot snap;
    FILE *file = std::fopen(path.c_str(), "rb");
    if (!file) return snap;
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    // libpng reports errors by jumping back to here, and the file then counts as unread.
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_read_struct(&png, &info, nullptr);
        std::fclose(file);
        return snap;
    }
    png_init_io(png, file);
    png_read_info(png, info);
    if (png_get_image_width(png, info) == 640 && png_get_image_height(png, info) == 480 &&
        png_get_color_type(png, info) == PNG_COLOR_TYPE_PALETTE) {
        // Spreads indices of fewer than 8 bits to one byte each, which the 640-byte rows rely on.
        png_set_packing(png);
        snap.pixels.resize(640 * 480);
        std::vector<png_bytep> rows(480);
        // Each row points into PIXELS, so libpng decodes straight into the result.
        for (int y = 0; y < 480; ++y) rows[y] = snap.pixels.data() + y * 640;
        png_read_image(png, rows.data());
        snap.read = true;
    }
    png_destroy_read_struct(&png, &info, nullptr);
    std::fclose(file);
    return snap;
}

}  // namespace solitaire::testsupport
