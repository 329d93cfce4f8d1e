// The screen as an 8-bit palette PNG.
#include <png.h>

#include <cstdio>
#include <memory>

#include "platform/graphics/screen.h"

namespace platform::screen {

namespace {

// Encodes the framebuffer through libpng. writePng opens the file and creates libpng's two
// structs, writeRows sends header, palette, pixel rows and trailer, and a failure at any step
// comes back as false. Locals die in reverse order, so the structs are released before the file is
// closed.
struct FileCloser {
    void operator()(std::FILE *file) const { std::fclose(file); }
};

struct PngWriter {
    png_structp png = nullptr;
    png_infop info = nullptr;
    // Also runs after a half-finished setup: libpng ignores a null png, and info is handed over
    // only once it exists.
    ~PngWriter() { png_destroy_write_struct(&png, info ? &info : nullptr); }
};

void setPalette(PngWriter &writer) {
    png_color palette[16];
    for (int i = 0; i < 16; ++i) {
        const Rgb &colour = colours()[i];
        palette[i] = {colour.r, colour.g, colour.b};
    }
    png_set_PLTE(writer.png, writer.info, palette, 16);
}

bool writeRows(PngWriter &writer, std::FILE *file) {
    // libpng reports errors by longjmp; nothing with a destructor lives in this frame.
    if (setjmp(png_jmpbuf(writer.png))) return false;
    png_init_io(writer.png, file);
    png_set_IHDR(writer.png, writer.info, Width, Height, 8, PNG_COLOR_TYPE_PALETTE,
                 PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    setPalette(writer);
    png_write_info(writer.png, writer.info);
    // At depth 8 a row is one index per byte, exactly the framebuffer's layout, so rows need no
    // conversion.
    for (int y = 0; y < Height; ++y) png_write_row(writer.png, pixels() + y * Width);
    png_write_end(writer.png, writer.info);
    return true;
}

}  // namespace

bool writePng(const std::string &path) {
    std::unique_ptr<std::FILE, FileCloser> file(std::fopen(path.c_str(), "wb"));
    if (!file) return false;
    PngWriter writer;
    writer.png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    if (!writer.png) return false;
    writer.info = png_create_info_struct(writer.png);
    if (!writer.info) return false;
    if (!writeRows(writer, file.get())) return false;
    // Buffered bytes can still fail to be written; the deleter drops fclose's result, so the flush
    // is checked here.
    return std::fflush(file.get()) == 0 && !std::ferror(file.get());
}

}  // namespace platform::screen
