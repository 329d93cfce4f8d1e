/*
 * Converts between PCX files and pixels held one byte each, of which the low four bits are stored
 * as four bit planes. Writing goes from the header to the rows, where each plane of a row is
 * packed into bits and then run-length encoded on its own. Reading is left in pieces: one function
 * picks the header apart, another expands a single line. The caller of the line decoder carries
 * the file position from one call to the next, since nothing is remembered here.
 */
#include "pictures/pcx_codec.h"

#include <cstdio>
#include <cstring>

namespace pictures {

namespace {

// The EGA/VGA default colours, as the header's colormap carries them.
constexpr uint8_t DefaultColormap[48] = {
    0x00, 0x00, 0x00, 0x00, 0x00, 0xAA, 0x00, 0xAA, 0x00, 0x00, 0xAA, 0xAA, 0xAA, 0x00, 0x00, 0xAA,
    0x00, 0xAA, 0xAA, 0x55, 0x00, 0xAA, 0xAA, 0xAA, 0x55, 0x55, 0x55, 0x55, 0x55, 0xFF, 0x55, 0xFF,
    0x55, 0x55, 0xFF, 0xFF, 0xFF, 0x55, 0x55, 0xFF, 0x55, 0xFF, 0xFF, 0xFF, 0x55, 0xFF, 0xFF, 0xFF,
};

constexpr uint8_t RunFlag = 0xC0;
// The two top bits mark a count byte, which leaves six bits for the count.
constexpr int MaxRun = 63;
constexpr int Planes = 4;

// Low byte first, as PCX stores its words; the buffer must already reach past at + 1.
void putWord(std::vector<uint8_t> &out, std::size_t at, uint16_t value) {
    out[at] = static_cast<uint8_t>(value & 0xFF);
    out[at + 1] = static_cast<uint8_t>(value >> 8);
}

void writeHeader(std::vector<uint8_t> &out, int width, int height, int bytesPerLine) {
    out.assign(PcxHeaderSize, 0);
    out[0] = 10;  // ZSoft
    out[1] = 5;   // version 5
    out[2] = 1;   // run-length encoding
    out[3] = 1;   // one bit per pixel per plane
    // The header holds the last column and row, not the size: a width of 640 is stored as 639. The
    // first column and row stay 0 from the assign.
    putWord(out, 8, static_cast<uint16_t>(width - 1));
    putWord(out, 10, static_cast<uint16_t>(height - 1));
    putWord(out, 12, static_cast<uint16_t>(width));
    putWord(out, 14, static_cast<uint16_t>(height));
    std::memcpy(out.data() + 16, DefaultColormap, sizeof DefaultColormap);
    out[65] = Planes;
    putWord(out, 66, static_cast<uint16_t>(bytesPerLine));
    putWord(out, 68, 1);  // colour palette
}

// One plane of one row: 8 pixels a byte, leftmost pixel in the top bit.
void packPlaneRow(const uint8_t *row, int width, int plane, std::vector<uint8_t> &packed) {
    // The buffer is reused for each plane, and the loop below only sets bits, so old ones must be
    // cleared.
    std::fill(packed.begin(), packed.end(), 0);
    for (int x = 0; x < width; ++x) {
        // Pixel 10 goes to byte 1 with mask 0x80 >> 2 = 0x20.
        if ((row[x] >> plane) & 1) packed[x / 8] |= static_cast<uint8_t>(0x80 >> (x % 8));
    }
}

// Runs never reach past the plane row, so every reader decodes it alike.
void encodeRun(const std::vector<uint8_t> &bytes, std::vector<uint8_t> &out) {
    std::size_t i = 0;
    while (i < bytes.size()) {
        uint8_t value = bytes[i];
        std::size_t run = 1;
        while (i + run < bytes.size() && bytes[i + run] == value && run < MaxRun) ++run;
        // A lone byte of 0xC0 or more needs a count of one in front, or a reader would take it for
        // a count. Eighty zero bytes become FF 00 D1 00, runs of 63 and 17.
        if (run > 1 || value >= RunFlag) out.push_back(static_cast<uint8_t>(RunFlag | run));
        out.push_back(value);
        i += run;
    }
}

}  // namespace

PcxHeader parsePcxHeader(const FileBytes &file) {
    PcxHeader h{};
    h.manufacturer = file.byte(0);
    h.version = file.byte(1);
    h.encoding = file.byte(2);
    h.bitsPerPixel = file.byte(3);
    h.xMin = file.word(4);
    h.yMin = file.word(6);
    h.xMax = file.word(8);
    h.yMax = file.word(10);
    h.hDpi = file.word(12);
    h.vDpi = file.word(14);
    for (std::size_t i = 0; i < sizeof h.colormap; ++i) h.colormap[i] = file.byte(16 + i);
    h.nPlanes = file.byte(65);
    h.bytesPerLine = file.word(66);
    h.paletteInfo = file.word(68);
    return h;
}

// Returns false when the file ends before the line is full. A run may carry on past lineLength;
// its surplus lands in the buffer but is not handed to the next line.
bool decodePcxLine(const FileBytes &file, std::size_t &position, std::size_t lineLength,
                   std::array<uint8_t, LineBufferSize> &buffer) {
    std::size_t n = 0;
    while (n < lineLength) {
        if (position >= file.size) return false;
        uint8_t b = file.byte(position);
        if (b >= RunFlag) {
            std::size_t run = b - RunFlag;
            ++position;
            if (position >= file.size) return false;
            // The position is left on the value byte, so the next call starts reading there.
            if (n + run > LineBufferSize) return true;  // the line ends on the run's value
            std::fill_n(buffer.begin() + n, run, file.byte(position));
            n += run;
        } else {
            // Bytes beyond the buffer are counted but not stored, which keeps the position in step
            // with the file.
            if (n < LineBufferSize) buffer[n] = b;
            ++n;
        }
        ++position;
    }
    return true;
}

std::vector<uint8_t> encodePcx(const uint8_t *pixels, int width, int height) {
    // Rounds up to whole 16-pixel units of two bytes: width 640 gives 80 bytes, width 17 gives 4.
    int bytesPerLine = ((width + 15) / 16) * 2;  // PCX lines hold an even number of bytes
    std::vector<uint8_t> out;
    writeHeader(out, width, height, bytesPerLine);
    std::vector<uint8_t> packed(static_cast<std::size_t>(bytesPerLine));
    for (int y = 0; y < height; ++y) {
        for (int plane = 0; plane < Planes; ++plane) {
            packPlaneRow(pixels + static_cast<std::size_t>(y) * width, width, plane, packed);
            encodeRun(packed, out);
        }
    }
    return out;
}

bool writePcxFile(const std::string &path, const uint8_t *pixels, int width, int height) {
    std::vector<uint8_t> bytes = encodePcx(pixels, width, height);
    std::FILE *f = std::fopen(path.c_str(), "wb");
    if (!f) return false;
    bool written = std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
    // fclose comes first in the condition so that the file is closed even after a short write. It
    // also flushes buffered bytes, so a full disk may show up only here.
    return std::fclose(f) == 0 && written;
}

}  // namespace pictures
