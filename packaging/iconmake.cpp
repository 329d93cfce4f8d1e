// iconmake: the desktop icon, cut from the title picture. Reads a 640 x 480
// 16-colour PCX file, takes a square of it, blanks the columns from CLEARX and
// the rows from CLEARY on (so neighbouring letters and lines stay out),
// scales the square to SIZE x SIZE by area averaging, rounds the corners and
// writes an RGBA PNG, or, for an output ending in ".inc", the RGBA bytes as a
// C initialiser list (the window icon compiled into the game). For an output
// ending in ".svg" it writes the same square unscaled as a scalable icon of
// nominal size SIZE: the picture's own pixels as filled runs, one path per
// colour, under the same rounded corners.
//
//   iconmake PICTURE LEFT TOP SIDE CLEARX CLEARY SIZE OUTPUT.png|.inc|.svg
#include <png.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "pictures/pcx_codec.h"
#include "platform/graphics/screen.h"

namespace packaging {

constexpr int Width = platform::screen::Width;
constexpr int Height = platform::screen::Height;
constexpr int PlaneBytes = Width / 8;

struct Square {
    int left, top, side;
    int clearX, clearY;  // columns and rows from here on count as background
};

using Indices = std::vector<uint8_t>;  // Width x Height colour indices
using Rgba = std::vector<uint8_t>;     // size x size x 4 bytes

bool readFile(const std::string &path, std::vector<uint8_t> &bytes) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    return !in.bad();
}

// One decoded line holds the four planes one after the other; bit 7 of a
// plane byte is the leftmost of its eight pixels.
void unpackLine(const std::array<uint8_t, pictures::LineBufferSize> &line, uint8_t *row) {
    for (int x = 0; x < Width; ++x) {
        uint8_t index = 0;
        for (int plane = 0; plane < 4; ++plane) {
            int bit = (line[plane * PlaneBytes + x / 8] >> (7 - x % 8)) & 1;
            index |= static_cast<uint8_t>(bit << plane);
        }
        row[x] = index;
    }
}

bool decodePicture(const std::vector<uint8_t> &bytes, Indices &pixels) {
    pictures::FileBytes file{bytes.data(), bytes.size()};
    pictures::PcxHeader header = pictures::parsePcxHeader(file);
    if (header.manufacturer != 10 || header.nPlanes != 4 || header.bitsPerPixel != 1 ||
        header.bytesPerLine != PlaneBytes || header.xMax - header.xMin + 1 != Width ||
        header.yMax - header.yMin + 1 != Height) {
        return false;
    }
    pixels.assign(static_cast<std::size_t>(Width) * Height, 0);
    std::size_t position = pictures::PcxHeaderSize;
    std::array<uint8_t, pictures::LineBufferSize> line{};
    for (int y = 0; y < Height; ++y) {
        if (!pictures::decodePcxLine(file, position, 4 * PlaneBytes, line)) return false;
        unpackLine(line, pixels.data() + static_cast<std::size_t>(y) * Width);
    }
    return true;
}

// The colour index the icon shows at picture pixel (x, y).
uint8_t iconIndex(const Indices &pixels, Square from, int x, int y) {
    if (x >= from.clearX || y >= from.clearY) return 0;
    return pixels[static_cast<std::size_t>(y) * Width + x];
}

// Share of the unit cell at (x, y) that lies inside a rounded square of the
// given size and corner radius, sampled 4 x 4 for smooth edges.
double cornerCover(int x, int y, int size, double radius) {
    int inside = 0;
    for (int sy = 0; sy < 4; ++sy) {
        for (int sx = 0; sx < 4; ++sx) {
            double px = x + (sx + 0.5) / 4, py = y + (sy + 0.5) / 4;
            double cx = std::clamp(px, radius, size - radius);
            double cy = std::clamp(py, radius, size - radius);
            if (std::hypot(px - cx, py - cy) <= radius) ++inside;
        }
    }
    return inside / 16.0;
}

// Each output pixel averages the source pixels its cell covers, weighted by
// the covered area, in the picture's own palette colours.
Rgba scaleSquare(const Indices &pixels, Square from, int size) {
    const auto &palette = platform::screen::defaultColours();
    Rgba out(static_cast<std::size_t>(size) * size * 4, 0);
    double scale = static_cast<double>(from.side) / size;
    for (int y = 0; y < size; ++y) {
        for (int x = 0; x < size; ++x) {
            double x0 = from.left + x * scale, x1 = x0 + scale;
            double y0 = from.top + y * scale, y1 = y0 + scale;
            double sum[3] = {0, 0, 0}, weight = 0;
            for (int sy = static_cast<int>(y0); sy < std::ceil(y1); ++sy) {
                double wy = std::min<double>(sy + 1, y1) - std::max<double>(sy, y0);
                for (int sx = static_cast<int>(x0); sx < std::ceil(x1); ++sx) {
                    double w = wy * (std::min<double>(sx + 1, x1) - std::max<double>(sx, x0));
                    const auto &c = palette[iconIndex(pixels, from, sx, sy)];
                    sum[0] += w * c.r, sum[1] += w * c.g, sum[2] += w * c.b;
                    weight += w;
                }
            }
            uint8_t *p = &out[(static_cast<std::size_t>(y) * size + x) * 4];
            for (int k = 0; k < 3; ++k) p[k] = static_cast<uint8_t>(std::lround(sum[k] / weight));
            p[3] = static_cast<uint8_t>(std::lround(255 * cornerCover(x, y, size, size / 8.0)));
        }
    }
    return out;
}

struct FileCloser {
    void operator()(std::FILE *file) const { std::fclose(file); }
};

struct PngWriter {
    png_structp png = nullptr;
    png_infop info = nullptr;
    ~PngWriter() { png_destroy_write_struct(&png, info ? &info : nullptr); }
};

bool writeRows(PngWriter &writer, std::FILE *file, const Rgba &image, int size) {
    // libpng reports errors by longjmp; nothing with a destructor lives in this frame.
    if (setjmp(png_jmpbuf(writer.png))) return false;
    png_init_io(writer.png, file);
    png_set_IHDR(writer.png, writer.info, size, size, 8, PNG_COLOR_TYPE_RGBA, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(writer.png, writer.info);
    for (int y = 0; y < size; ++y) {
        png_write_row(writer.png, image.data() + static_cast<std::size_t>(y) * size * 4);
    }
    png_write_end(writer.png, writer.info);
    return true;
}

bool writePng(const std::string &path, const Rgba &image, int size) {
    std::unique_ptr<std::FILE, FileCloser> file(std::fopen(path.c_str(), "wb"));
    if (!file) return false;
    PngWriter writer;
    writer.png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    if (!writer.png) return false;
    writer.info = png_create_info_struct(writer.png);
    if (!writer.info) return false;
    if (!writeRows(writer, file.get(), image, size)) return false;
    return std::fflush(file.get()) == 0 && !std::ferror(file.get());
}

// The bytes as "0x12," lines of sixteen, for an array initialiser.
bool writeInitialiser(const std::string &path, const Rgba &image) {
    std::unique_ptr<std::FILE, FileCloser> file(std::fopen(path.c_str(), "w"));
    if (!file) return false;
    for (std::size_t i = 0; i < image.size(); ++i) {
        std::fprintf(file.get(), "0x%02x,%s", image[i], i % 16 == 15 ? "\n" : "");
    }
    return std::fflush(file.get()) == 0 && !std::ferror(file.get());
}

// The square in picture pixels (viewBox 0 0 side side): the ground in colour 0
// as the rounded square, then for every other colour one path of its
// horizontal runs, each run a one-pixel-high rectangle. Unscaled, the rounded
// square has the PNG's corner radius, an eighth of the side.
bool writeSvg(const std::string &path, const Indices &pixels, Square from, int size) {
    std::unique_ptr<std::FILE, FileCloser> file(std::fopen(path.c_str(), "w"));
    if (!file) return false;
    const auto &palette = platform::screen::defaultColours();
    std::FILE *out = file.get();
    double radius = from.side / 8.0;
    std::fprintf(out,
                 "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                 "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"%d\" height=\"%d\" "
                 "viewBox=\"0 0 %d %d\">\n"
                 "<title>Verbora</title>\n"
                 "<clipPath id=\"corners\"><rect width=\"%d\" height=\"%d\" rx=\"%g\"/>"
                 "</clipPath>\n"
                 "<g clip-path=\"url(#corners)\">\n"
                 "<rect width=\"%d\" height=\"%d\" fill=\"#%02x%02x%02x\"/>\n",
                 size, size, from.side, from.side, from.side, from.side, radius, from.side,
                 from.side, palette[0].r, palette[0].g, palette[0].b);
    for (int colour = 1; colour < static_cast<int>(palette.size()); ++colour) {
        std::string runs;
        for (int y = 0; y < from.side; ++y) {
            int x = 0;
            while (x < from.side) {
                if (iconIndex(pixels, from, from.left + x, from.top + y) != colour) {
                    ++x;
                    continue;
                }
                int start = x;
                while (x < from.side &&
                       iconIndex(pixels, from, from.left + x, from.top + y) == colour) {
                    ++x;
                }
                runs += "M" + std::to_string(start) + " " + std::to_string(y) + "h" +
                        std::to_string(x - start) + "v1h-" + std::to_string(x - start) + "z";
            }
        }
        if (runs.empty()) continue;
        const auto &c = palette[colour];
        std::fprintf(out, "<path fill=\"#%02x%02x%02x\" d=\"%s\"/>\n", c.r, c.g, c.b, runs.c_str());
    }
    std::fprintf(out, "</g>\n</svg>\n");
    return std::fflush(out) == 0 && !std::ferror(out);
}

bool endsWith(const std::string &text, const std::string &tail) {
    return text.size() >= tail.size() &&
           text.compare(text.size() - tail.size(), tail.size(), tail) == 0;
}

bool parseNumber(const char *text, int low, int high, int &value) {
    char *end = nullptr;
    long number = std::strtol(text, &end, 10);
    if (end == text || *end != '\0' || number < low || number > high) return false;
    value = static_cast<int>(number);
    return true;
}

int run(int argc, char **argv) {
    Square from{};
    int size = 0;
    if (argc != 9 || !parseNumber(argv[2], 0, Width - 1, from.left) ||
        !parseNumber(argv[3], 0, Height - 1, from.top) ||
        !parseNumber(argv[4], 1, Height, from.side) ||
        !parseNumber(argv[5], 0, Width, from.clearX) ||
        !parseNumber(argv[6], 0, Height, from.clearY) || !parseNumber(argv[7], 1, 1024, size) ||
        from.left + from.side > Width || from.top + from.side > Height) {
        std::fprintf(stderr,
                     "usage: iconmake PICTURE LEFT TOP SIDE CLEARX CLEARY SIZE "
                     "OUTPUT.png|.inc|.svg\n");
        return 2;
    }
    std::vector<uint8_t> bytes;
    Indices pixels;
    if (!readFile(argv[1], bytes) || !decodePicture(bytes, pixels)) {
        std::fprintf(stderr, "iconmake: %s is not a 640 x 480 16-colour PCX picture\n", argv[1]);
        return 1;
    }
    std::string output = argv[8];
    bool written = false;
    if (endsWith(output, ".svg")) {
        written = writeSvg(output, pixels, from, size);
    } else {
        Rgba image = scaleSquare(pixels, from, size);
        written = endsWith(output, ".inc") ? writeInitialiser(output, image)
                                           : writePng(output, image, size);
    }
    if (!written) {
        std::fprintf(stderr, "iconmake: cannot write %s\n", output.c_str());
        return 1;
    }
    return 0;
}

}  // namespace packaging

int main(int argc, char **argv) {
    return packaging::run(argc, argv);
}
