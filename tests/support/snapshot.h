// Reading the script backend's PNG snapshots back as colour indices.
#pragma once

#include <png.h>

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <vector>

namespace support {

// An 8-bit palette snapshot of the 640 x 480 screen as colour indices; no
// pixels (and at() -1) when the file is missing, damaged or of another kind.
struct Snapshot {
    bool read = false;
    std::vector<uint8_t> pixels;
    int at(int x, int y) const { return pixels.empty() ? -1 : pixels[y * 640 + x]; }
};

namespace detail {

// Reads an open PNG file into SNAP. libpng reports errors by a long jump
// back here, so everything it touches lives outside this frame or before
// the jump point.
inline void readPalettePng(FILE *file, Snapshot &snap, std::vector<png_bytep> &rows) {
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_read_struct(&png, &info, nullptr);
        snap.pixels.clear();
        snap.read = false;
        return;
    }
    png_init_io(png, file);
    png_read_info(png, info);
    if (png_get_image_width(png, info) == 640 && png_get_image_height(png, info) == 480 &&
        png_get_color_type(png, info) == PNG_COLOR_TYPE_PALETTE) {
        png_set_packing(png);
        snap.pixels.resize(640 * 480);
        rows.resize(480);
        for (int y = 0; y < 480; ++y) rows[y] = snap.pixels.data() + y * 640;
        png_read_image(png, rows.data());
        snap.read = true;
    }
    png_destroy_read_struct(&png, &info, nullptr);
}

}  // namespace detail

inline Snapshot readSnapshot(const std::filesystem::path &path) {
    Snapshot snap;
    FILE *file = std::fopen(path.c_str(), "rb");
    if (!file) return snap;
    std::vector<png_bytep> rows;
    detail::readPalettePng(file, snap, rows);
    std::fclose(file);
    return snap;
}

}  // namespace support
