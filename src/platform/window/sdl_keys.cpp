// Window keys to BIOS bytes. Printable characters come through text input
// (case and layout as typed); key-down events give the control keys, the
// cursor block, the function keys and the pad with Num Lock off.
#include <SDL.h>

#include "platform/window/window.h"

namespace platform::detail {

namespace {

constexpr KeyBytes none() {
    return KeyBytes{};
}
constexpr KeyBytes plain(uint8_t c) {
    return KeyBytes{1, {c, 0}};
}
constexpr KeyBytes extended(uint8_t scan) {
    return KeyBytes{2, {0, scan}};
}

struct KeyCode {
    int sdlKey;
    KeyBytes key;
};

constexpr KeyCode commonKeys[] = {
    {SDLK_RETURN, plain(13)},        {SDLK_KP_ENTER, plain(13)},
    {SDLK_BACKSPACE, plain(8)},      {SDLK_TAB, plain(9)},
    {SDLK_ESCAPE, plain(27)},        {SDLK_UP, extended(0x48)},
    {SDLK_DOWN, extended(0x50)},     {SDLK_LEFT, extended(0x4B)},
    {SDLK_RIGHT, extended(0x4D)},    {SDLK_HOME, extended(0x47)},
    {SDLK_END, extended(0x4F)},      {SDLK_PAGEUP, extended(0x49)},
    {SDLK_PAGEDOWN, extended(0x51)}, {SDLK_INSERT, extended(0x52)},
    {SDLK_DELETE, extended(0x53)},   {SDLK_F1, extended(0x3B)},
    {SDLK_F2, extended(0x3C)},       {SDLK_F3, extended(0x3D)},
    {SDLK_F4, extended(0x3E)},       {SDLK_F5, extended(0x3F)},
    {SDLK_F6, extended(0x40)},       {SDLK_F7, extended(0x41)},
    {SDLK_F8, extended(0x42)},       {SDLK_F9, extended(0x43)},
    {SDLK_F10, extended(0x44)},      {SDLK_F11, extended(0x85)},
    {SDLK_F12, extended(0x86)},
};

// The pad with Num Lock off acts as the cursor block; with it on, text input
// delivers its digits and ".".
constexpr KeyCode padKeys[] = {
    {SDLK_KP_0, extended(0x52)}, {SDLK_KP_1, extended(0x4F)},      {SDLK_KP_2, extended(0x50)},
    {SDLK_KP_3, extended(0x51)}, {SDLK_KP_4, extended(0x4B)},      {SDLK_KP_5, extended(0x4C)},
    {SDLK_KP_6, extended(0x4D)}, {SDLK_KP_7, extended(0x47)},      {SDLK_KP_8, extended(0x48)},
    {SDLK_KP_9, extended(0x49)}, {SDLK_KP_PERIOD, extended(0x53)},
};

bool findKey(const KeyCode *table, std::size_t size, int sdlKey, KeyBytes &key) {
    for (std::size_t i = 0; i < size; ++i) {
        if (table[i].sdlKey == sdlKey) {
            key = table[i].key;
            return true;
        }
    }
    return false;
}

bool controlHeld(uint16_t mod) {
    return (mod & KMOD_CTRL) && !(mod & KMOD_ALT);
}

}  // namespace

KeyBytes biosKeyFromSdl(const KeyDown &event) {
    KeyBytes key;
    if (findKey(commonKeys, std::size(commonKeys), event.sdlKey, key)) return key;
    if (findKey(padKeys, std::size(padKeys), event.sdlKey, key))
        return event.numLock ? none() : key;
    if (controlHeld(event.mod) && event.sdlKey >= SDLK_a && event.sdlKey <= SDLK_z)
        return plain(static_cast<uint8_t>(event.sdlKey - SDLK_a + 1));
    return none();  // printable keys arrive as text input
}

}  // namespace platform::detail
