/*
 * Moves test pictures between memory, disk and the shell. Byte files are written and read back
 * whole, shell commands run with their error output dropped, and binary PPM images are parsed into
 * a Ppm or written from one. A line stored as four bit planes can also be turned back into colour
 * indices, one pixel at a time. The functions keep no state between calls.
 */
#include "pcx_helpers.h"

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <sstream>

namespace pictures::testhelp {

// Short paths: the picture module reads at most 50 characters of a name.
std::string tempPath(const std::string &name) {
    return "/tmp/vp" + std::to_string(getpid()) + "-" + name;
}

void writeBytes(const std::string &path, const std::vector<uint8_t> &bytes) {
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char *>(bytes.data()), static_cast<long>(bytes.size()));
}

std::vector<uint8_t> readBytes(const std::string &path) {
    std::ifstream in(path, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {});
}

bool haveProgram(const std::string &name) {
    return std::system(("command -v " + name + " >/dev/null 2>&1").c_str()) == 0;
}

int run(const std::string &command) {
    return std::system((command + " 2>/dev/null").c_str());
}

namespace {
void skipBlanksAndComments(std::istream &in) {
    while (true) {
        int c = in.peek();
        if (c == '#') {
            std::string line;
            std::getline(in, line);
        } else if (c == ' ' || c == '\n' || c == '\r' || c == '\t') {
            in.get();
        } else {
            return;
        }
    }
}
}  // namespace

bool readPpm(const std::string &path, Ppm &out) {
    std::ifstream in(path, std::ios::binary);
    std::string magic;
    int maxValue = 0;
    in >> magic;
    skipBlanksAndComments(in);
    in >> out.width;
    skipBlanksAndComments(in);
    in >> out.height;
    skipBlanksAndComments(in);
    in >> maxValue;
    // Exactly one byte parts 255 from the pixels. Skipping more blanks here could eat a first
    // pixel byte that happens to be 10 or 32.
    in.get();
    if (magic != "P6" || maxValue != 255 || out.width <= 0 || out.height <= 0) return false;
    out.rgb.resize(static_cast<std::size_t>(out.width) * out.height * 3);
    in.read(reinterpret_cast<char *>(out.rgb.data()), static_cast<long>(out.rgb.size()));
    // A file cut short gives fewer bytes than the header promises and is refused, though OUT has
    // been filled in by then.
    return static_cast<std::size_t>(in.gcount()) == out.rgb.size();
}

void writePpm(const std::string &path, const Ppm &image) {
    std::ofstream out(path, std::ios::binary);
    out << "P6\n" << image.width << " " << image.height << "\n255\n";
    out.write(reinterpret_cast<const char *>(image.rgb.data()),
              static_cast<long>(image.rgb.size()));
}

int pixelOfLine(const uint8_t *line, int bytesPerLine, int x) {
    int colour = 0;
    for (int plane = 0; plane < 4; ++plane) {
        // For x = 10 this tests byte 1 of each plane with mask 0x20; plane 0 gives bit 0 of the
        // colour, plane 3 bit 3.
        if (line[plane * bytesPerLine + x / 8] & (0x80 >> (x % 8))) colour |= 1 << plane;
    }
    return colour;
}

}  // namespace pictures::testhelp
