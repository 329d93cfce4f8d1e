// Page keys to BIOS bytes for the browser build. The page's key value already
// tells the pad with Num Lock off ("ArrowLeft", "Clear", "Insert") from the
// pad with it on ("4", "."), so one table serves the cursor block and the pad.
#include <algorithm>
#include <iterator>

#include "platform/backend/backend.h"

namespace platform::detail {

namespace {

constexpr KeyBytes plain(uint8_t c) {
    return KeyBytes{1, {c, 0}};
}
constexpr KeyBytes extended(uint8_t scan) {
    return KeyBytes{2, {0, scan}};
}

struct NamedKey {
    std::string_view name;
    KeyBytes key;
};

constexpr NamedKey namedKeys[] = {
    {"Enter", plain(13)},          {"Backspace", plain(8)},      {"Tab", plain(9)},
    {"Escape", plain(27)},         {"ArrowUp", extended(0x48)},  {"ArrowDown", extended(0x50)},
    {"ArrowLeft", extended(0x4B)}, {"ArrowRight", extended(0x4D)}, {"Home", extended(0x47)},
    {"End", extended(0x4F)},       {"PageUp", extended(0x49)},   {"PageDown", extended(0x51)},
    {"Insert", extended(0x52)},    {"Delete", extended(0x53)},   {"Clear", extended(0x4C)},
    {"F1", extended(0x3B)},        {"F2", extended(0x3C)},       {"F3", extended(0x3D)},
    {"F4", extended(0x3E)},        {"F5", extended(0x3F)},       {"F6", extended(0x40)},
    {"F7", extended(0x41)},        {"F8", extended(0x42)},       {"F9", extended(0x43)},
    {"F10", extended(0x44)},       {"F11", extended(0x85)},
};

bool singleLetter(std::string_view key, char &letter) {
    if (key.size() != 1) return false;
    char c = key[0];
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    if (c < 'a' || c > 'z') return false;
    letter = c;
    return true;
}

}  // namespace

KeyBytes biosKeyFromDom(const DomKeyDown &event) {
    auto named = std::find_if(std::begin(namedKeys), std::end(namedKeys),
                              [&](const NamedKey &entry) { return entry.name == event.key; });
    if (named != std::end(namedKeys)) return named->key;
    char letter = 0;
    if (event.ctrl && !event.alt && singleLetter(event.key, letter))
        return plain(static_cast<uint8_t>(letter - 'a' + 1));
    if (event.ctrl || event.alt) return KeyBytes{};
    // A printable character: one code point that code page 437 has.
    std::vector<uint8_t> bytes = cp437FromUtf8(event.key);
    if (bytes.size() != 1) return KeyBytes{};
    return plain(bytes[0]);
}

}  // namespace platform::detail
