// Eight pixels at a time between the framebuffer (one colour index a byte)
// and bit-planes (one bit a pixel, the leftmost pixel in the high bit): a
// 64-bit word holds eight colour indices, the leftmost pixel in its lowest
// byte.
#pragma once

#include <bit>
#include <cstdint>
#include <cstring>

namespace platform::planar {

inline constexpr uint64_t lowBits = 0x0101010101010101ULL;

// ONES[b]: the byte of each pixel whose bit is set in the plane byte B at 1,
// the others at 0.
struct PlaneTable {
    uint64_t ones[256];
    constexpr PlaneTable() : ones() {
        for (int b = 0; b < 256; ++b) {
            uint64_t word = 0;
            for (int k = 0; k < 8; ++k)
                if (b & (0x80 >> k)) word |= uint64_t(1) << (8 * k);
            ones[b] = word;
        }
    }
};
inline constexpr PlaneTable planeTable;

// The plane byte B as a word: 1 in the byte of each pixel it sets.
inline uint64_t spread(uint8_t b) {
    return planeTable.ones[b];
}

// Bit 0 of each byte of WORD gathered into one plane byte, the lowest byte
// into the high bit. Each bit's product lands on a bit of its own, so
// nothing carries into the top byte.
inline uint8_t gather(uint64_t word) {
    return static_cast<uint8_t>(((word & lowBits) * 0x8040201008040201ULL) >> 56);
}

inline uint64_t load(const uint8_t *at) {
    uint64_t word = 0;
    if constexpr (std::endian::native == std::endian::little) {
        std::memcpy(&word, at, 8);
    } else {
        for (int k = 7; k >= 0; --k) word = (word << 8) | at[k];
    }
    return word;
}

// The first COUNT (up to 8) pixels of WORD to AT.
inline void store(uint8_t *at, uint64_t word, int count = 8) {
    if (std::endian::native == std::endian::little && count == 8) {
        std::memcpy(at, &word, 8);
        return;
    }
    for (int k = 0; k < count; ++k, word >>= 8) at[k] = static_cast<uint8_t>(word);
}

}  // namespace platform::planar
