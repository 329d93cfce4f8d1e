// Typed text (UTF-8) as code page 437 bytes, for the backends that receive
// text input.
#include <string_view>
#include <vector>

#include "platform/backend/backend.h"

namespace platform::detail {

namespace {

// Latin-1 letters and signs that code page 437 has.
struct Cp437 {
    uint16_t unicode;
    uint8_t byte;
};
// The table is searched from front to back, so its order is free, but each code point must appear
// once or it would yield two bytes.
constexpr Cp437 cp437Table[] = {
    {0xC7, 0x80}, {0xFC, 0x81}, {0xE9, 0x82}, {0xE2, 0x83}, {0xE4, 0x84}, {0xE0, 0x85},
    {0xE5, 0x86}, {0xE7, 0x87}, {0xEA, 0x88}, {0xEB, 0x89}, {0xE8, 0x8A}, {0xEF, 0x8B},
    {0xEE, 0x8C}, {0xEC, 0x8D}, {0xC4, 0x8E}, {0xC5, 0x8F}, {0xC9, 0x90}, {0xE6, 0x91},
    {0xC6, 0x92}, {0xF4, 0x93}, {0xF6, 0x94}, {0xF2, 0x95}, {0xFB, 0x96}, {0xF9, 0x97},
    {0xFF, 0x98}, {0xD6, 0x99}, {0xDC, 0x9A}, {0xA2, 0x9B}, {0xA3, 0x9C}, {0xA5, 0x9D},
    {0xE1, 0xA0}, {0xED, 0xA1}, {0xF3, 0xA2}, {0xFA, 0xA3}, {0xF1, 0xA4}, {0xD1, 0xA5},
    {0xAA, 0xA6}, {0xBA, 0xA7}, {0xBF, 0xA8}, {0xAC, 0xAA}, {0xBD, 0xAB}, {0xBC, 0xAC},
    {0xA1, 0xAD}, {0xAB, 0xAE}, {0xBB, 0xAF}, {0xDF, 0xE1}, {0xB5, 0xE6}, {0xB1, 0xF1},
    {0xF7, 0xF6}, {0xB0, 0xF8}, {0xB7, 0xFA}, {0xB2, 0xFD},
};

// One code point from UTF-8 at TEXT[I]; I moves past it. Malformed bytes give 0xFFFD.
uint32_t nextCodePoint(std::string_view text, std::size_t &i) {
    uint8_t lead = static_cast<uint8_t>(text[i++]);
    // The lead byte's high bits tell how many continuation bytes follow; a stray continuation byte
    // matches no pattern and gives -1.
    int more = lead < 0x80         ? 0
               : (lead >> 5) == 6  ? 1
               : (lead >> 4) == 14 ? 2
               : (lead >> 3) == 30 ? 3
                                   : -1;
    if (more < 0) return 0xFFFD;
    // The mask strips the length bits. For 0xC3 0xA9, more is 1 and the mask 0x1F, leaving 3; the
    // loop then makes (3 << 6) | 0x29 = 0xE9, which the table turns into 0x82.
    uint32_t code = more == 0 ? lead : lead & (0x3F >> more);
    for (int k = 0; k < more; ++k) {
        // The offending byte is not consumed, so decoding resumes at it and a valid character
        // after a truncated one survives.
        if (i >= text.size() || (static_cast<uint8_t>(text[i]) & 0xC0) != 0x80) return 0xFFFD;
        code = (code << 6) | (static_cast<uint8_t>(text[i++]) & 0x3F);
    }
    return code;
}

}  // namespace

std::vector<uint8_t> cp437FromUtf8(std::string_view text) {
    std::vector<uint8_t> bytes;
    std::size_t i = 0;
    while (i < text.size()) {
        uint32_t code = nextCodePoint(text, i);
        if (code >= 0x20 && code < 0x7F) {
            bytes.push_back(static_cast<uint8_t>(code));
            continue;
        }
        // A code point without an entry adds nothing: control characters, DEL and the 0xFFFD of
        // malformed input are dropped silently.
        for (const Cp437 &entry : cp437Table) {
            if (entry.unicode == code) bytes.push_back(entry.byte);
        }
    }
    return bytes;
}

}  // namespace platform::detail
