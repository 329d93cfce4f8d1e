// The PCX format as the game reads and writes it: the 128-byte header, the
// run-length decoding of one line, and the encoder for 16-colour screens.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace pictures {

// The file's header, fields at the same offsets as in the file.
struct PcxHeader {
    uint8_t manufacturer;
    uint8_t version;
    uint8_t encoding;
    uint8_t bitsPerPixel;
    uint16_t xMin;
    uint16_t yMin;
    uint16_t xMax;
    uint16_t yMax;
    uint16_t hDpi;
    uint16_t vDpi;
    uint8_t colormap[48];
    uint8_t reserved;
    uint8_t nPlanes;
    uint16_t bytesPerLine;
    uint16_t paletteInfo;
    uint8_t filler[58];
};
static_assert(sizeof(PcxHeader) == 128, "the PCX header is 128 bytes");

constexpr std::size_t PcxHeaderSize = 128;
constexpr std::size_t LineBufferSize = 320;  // one line of all planes: 4 x 80 bytes
constexpr std::size_t MaxPictureFileSize = 65535;

// The bytes of a file; reading past the end answers nothing.
struct FileBytes {
    const uint8_t *data = nullptr;
    std::size_t size = 0;

    uint8_t byte(std::size_t i) const { return i < size ? data[i] : 0; }
    uint16_t word(std::size_t i) const {
        return static_cast<uint16_t>(byte(i) + 256 * byte(i + 1));
    }
};

// Header fields read from the file's first 128 bytes (missing bytes read as 0).
PcxHeader parsePcxHeader(const FileBytes &file);

// Decode one line of LINELENGTH bytes starting at POSITION into BUFFER, as the
// game does: a run that would pass the 320-byte buffer ends the line, bytes past
// the buffer are dropped, POSITION stands after the last byte used. Answers
// false when the file's data ended before the line was complete.
bool decodePcxLine(const FileBytes &file, std::size_t &position, std::size_t lineLength,
                   std::array<uint8_t, LineBufferSize> &buffer);

// A 640 x 480 picture of colour indices 0-15 (row-major) as a PCX file:
// version 5, run-length encoded, 4 planes of 80 bytes, the default palette.
std::vector<uint8_t> encodePcx(const uint8_t *pixels, int width, int height);

// Write encodePcx's bytes to PATH; answers whether every byte was written.
bool writePcxFile(const std::string &path, const uint8_t *pixels, int width, int height);

}  // namespace pictures
