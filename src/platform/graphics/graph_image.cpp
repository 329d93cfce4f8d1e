// Saved screen areas in the library's 16-colour layout: two 16-bit words
// holding width - 1 and height - 1, then each row as four bit-planes of
// ceil(width / 8) bytes (plane 0 first, leftmost pixel in the high bit),
// then two spare bytes.
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "platform/graphics/graph_internal.h"
#include "platform/graphics/graph_state.h"
#include "platform/graphics/planar.h"
#include "platform/graphics/screen.h"

namespace platform {

namespace {

constexpr int headerBytes = 4;
constexpr int spareBytes = 2;
constexpr int planes = 4;

int64_t imageBytes(int64_t width, int64_t height) {
    return headerBytes + planes * ((width + 7) / 8) * height + spareBytes;
}

void storeWord(uint8_t *at, unsigned value) {
    at[0] = static_cast<uint8_t>(value & 0xFF);
    at[1] = static_cast<uint8_t>((value >> 8) & 0xFF);
}

unsigned loadWord(const uint8_t *at) {
    return at[0] | (at[1] << 8);
}

// One screen row of WIDTH pixels from screen x X, outside pixels as 0.
void readRow(int x, int y, int width, uint8_t *row) {
    std::memset(row, 0, width);
    if (y < 0 || y >= screen::Height) return;
    int from = std::max(x, 0), to = std::min(x + width - 1, screen::Width - 1);
    if (from > to) return;
    std::memcpy(row + (from - x), screen::pixels() + y * screen::Width + from, to - from + 1);
}

// ROW holds WIDTH pixels and is readable up to the next multiple of 8.
void packRow(const uint8_t *row, int width, uint8_t *out) {
    int rowBytes = (width + 7) / 8;
    for (int byte = 0; byte < rowBytes; ++byte) {
        uint64_t word = planar::load(row + byte * 8);
        int left = width - byte * 8;
        if (left < 8) word &= (uint64_t(1) << (8 * left)) - 1;
        for (int plane = 0; plane < planes; ++plane)
            out[plane * rowBytes + byte] = planar::gather(word >> plane);
    }
}

void unpackRow(const uint8_t *in, int width, uint8_t *row) {
    int rowBytes = (width + 7) / 8;
    for (int byte = 0; byte < rowBytes; ++byte) {
        uint64_t word = planar::spread(in[byte]) | planar::spread(in[rowBytes + byte]) << 1 |
                        planar::spread(in[2 * rowBytes + byte]) << 2 |
                        planar::spread(in[3 * rowBytes + byte]) << 3;
        planar::store(row + byte * 8, word, std::min(8, width - byte * 8));
    }
}

// The screen pixels AT combined with the image's, COUNT of them; a loop per
// operation, so each one vectorises.
void combineRow(uint8_t *at, const uint8_t *image, int count, int op) {
    switch (op) {
        case XORPut:
            for (int i = 0; i < count; ++i) at[i] ^= image[i];
            break;
        case OrPut:
            for (int i = 0; i < count; ++i) at[i] |= image[i];
            break;
        case AndPut:
            for (int i = 0; i < count; ++i) at[i] &= image[i];
            break;
        case NotPut:
            for (int i = 0; i < count; ++i) at[i] = ~image[i] & 15;
            break;
        default:
            std::memcpy(at, image, count);
            break;
    }
}

}  // namespace

unsigned ImageSize(int x1, int y1, int x2, int y2) {
    int64_t width = std::llabs(int64_t(x2) - x1) + 1, height = std::llabs(int64_t(y2) - y1) + 1;
    int64_t bytes = imageBytes(width, height);
    return bytes > 0xFFFF ? 0 : static_cast<unsigned>(bytes);
}

void GetImage(int x1, int y1, int x2, int y2, void *bitMap) {
    if (bitMap == nullptr || ImageSize(x1, y1, x2, y2) == 0) {
        detail::setGraphResult(grError);
        return;
    }
    int left = graphstate::toScreenX(std::min(x1, x2));
    int top = graphstate::toScreenY(std::min(y1, y2));
    int width = std::abs(x2 - x1) + 1, height = std::abs(y2 - y1) + 1;
    auto *out = static_cast<uint8_t *>(bitMap);
    storeWord(out, width - 1);
    storeWord(out + 2, height - 1);
    int rowBytes = planes * ((width + 7) / 8);
    std::vector<uint8_t> row(static_cast<std::size_t>(width + 7) / 8 * 8);
    uint8_t *data = out + headerBytes;
    for (int y = 0; y < height; ++y) {
        readRow(left, top + y, width, row.data());
        packRow(row.data(), width, data + y * rowBytes);
    }
    std::memset(data + height * rowBytes, 0, spareBytes);
}

// Placed relative to the viewport; cut at the viewport while clipping is on,
// and always at the screen edge.
void PutImage(int x, int y, const void *bitMap, int op) {
    if (bitMap == nullptr) {
        detail::setGraphResult(grError);
        return;
    }
    const auto *in = static_cast<const uint8_t *>(bitMap);
    int width = static_cast<int>(loadWord(in)) + 1, height = static_cast<int>(loadWord(in + 2)) + 1;
    int left = graphstate::toScreenX(x), top = graphstate::toScreenY(y);
    graphstate::Box box = graphstate::clipBox();
    int from = std::max(left, box.x1), to = std::min(left + width - 1, box.x2);
    if (from > to) return;
    int rowBytes = planes * ((width + 7) / 8);
    std::vector<uint8_t> row(width);
    int firstRow = std::max(0, box.y1 - top);
    int lastRow = std::min(height - 1, box.y2 - top);
    for (int r = firstRow; r <= lastRow; ++r) {
        unpackRow(in + headerBytes + r * rowBytes, width, row.data());
        uint8_t *target = screen::pixels() + (top + r) * screen::Width;
        combineRow(target + from, row.data() + (from - left), to - from + 1, op);
    }
    screen::markChanged(from, top + firstRow, to, top + lastRow);
}

}  // namespace platform
