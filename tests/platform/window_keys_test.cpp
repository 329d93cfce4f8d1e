// The window's keys as BIOS bytes, and its text input as code page 437.
#include <SDL.h>
#include <gtest/gtest.h>

#include "platform/window/window.h"

namespace {

using platform::detail::KeyDown;

struct WindowKeyCase {
    const char *what;
    KeyDown event;
    int count;
    uint8_t first, second;
};

TEST(WindowKeys, KeyDownEventsGiveBiosBytes) {
    const WindowKeyCase cases[] = {
        {"Enter", {SDLK_RETURN, 0, false}, 1, 13, 0},
        {"pad Enter", {SDLK_KP_ENTER, 0, true}, 1, 13, 0},
        {"Backspace", {SDLK_BACKSPACE, 0, false}, 1, 8, 0},
        {"Tab", {SDLK_TAB, 0, false}, 1, 9, 0},
        {"Esc", {SDLK_ESCAPE, 0, false}, 1, 27, 0},
        {"Ctrl+A", {SDLK_a, KMOD_LCTRL, false}, 1, 1, 0},
        {"Ctrl+Z", {SDLK_z, KMOD_RCTRL, false}, 1, 26, 0},
        {"AltGr letter is text", {SDLK_q, KMOD_LCTRL | KMOD_RALT, false}, 0, 0, 0},
        {"letter is text", {SDLK_r, KMOD_LSHIFT, false}, 0, 0, 0},
        {"digit is text", {SDLK_1, 0, true}, 0, 0, 0},
        {"Up", {SDLK_UP, 0, true}, 2, 0, 0x48},
        {"Down", {SDLK_DOWN, 0, false}, 2, 0, 0x50},
        {"Left", {SDLK_LEFT, 0, false}, 2, 0, 0x4B},
        {"Right", {SDLK_RIGHT, 0, false}, 2, 0, 0x4D},
        {"Home", {SDLK_HOME, 0, false}, 2, 0, 0x47},
        {"End", {SDLK_END, 0, false}, 2, 0, 0x4F},
        {"PgUp", {SDLK_PAGEUP, 0, false}, 2, 0, 0x49},
        {"PgDn", {SDLK_PAGEDOWN, 0, false}, 2, 0, 0x51},
        {"Ins", {SDLK_INSERT, 0, false}, 2, 0, 0x52},
        {"Del", {SDLK_DELETE, 0, false}, 2, 0, 0x53},
        {"F1", {SDLK_F1, 0, false}, 2, 0, 0x3B},
        {"F10", {SDLK_F10, 0, false}, 2, 0, 0x44},
        {"pad 8, Num Lock off", {SDLK_KP_8, 0, false}, 2, 0, 0x48},
        {"pad 5, Num Lock off", {SDLK_KP_5, 0, false}, 2, 0, 0x4C},
        {"pad 0, Num Lock off", {SDLK_KP_0, 0, false}, 2, 0, 0x52},
        {"pad dot, Num Lock off", {SDLK_KP_PERIOD, 0, false}, 2, 0, 0x53},
        {"pad 3, Num Lock off", {SDLK_KP_3, 0, false}, 2, 0, 0x51},
        {"pad 8, Num Lock on is text", {SDLK_KP_8, KMOD_NUM, true}, 0, 0, 0},
        {"pad dot, Num Lock on is text", {SDLK_KP_PERIOD, KMOD_NUM, true}, 0, 0, 0},
        {"pad plus is text", {SDLK_KP_PLUS, 0, false}, 0, 0, 0},
        {"pad minus is text", {SDLK_KP_MINUS, 0, false}, 0, 0, 0},
        {"Shift alone", {SDLK_LSHIFT, KMOD_LSHIFT, false}, 0, 0, 0},
    };
    for (const WindowKeyCase &c : cases) {
        platform::detail::KeyBytes key = platform::detail::biosKeyFromSdl(c.event);
        EXPECT_EQ(key.count, c.count) << c.what;
        if (c.count >= 1) {
            EXPECT_EQ(key.bytes[0], c.first) << c.what;
        }
        if (c.count == 2) {
            EXPECT_EQ(key.bytes[1], c.second) << c.what;
        }
    }
}

TEST(WindowKeys, TextInputBecomesCodePage437) {
    using Bytes = std::vector<uint8_t>;
    EXPECT_EQ(platform::detail::cp437FromUtf8("aZ?+"), (Bytes{'a', 'Z', '?', '+'}));
    EXPECT_EQ(platform::detail::cp437FromUtf8("\xC3\xA9\xC3\xBC"), (Bytes{0x82, 0x81}));  // é ü
    EXPECT_EQ(platform::detail::cp437FromUtf8("\xE2\x82\xAC"), Bytes{});  // € has no code
    EXPECT_EQ(platform::detail::cp437FromUtf8("\xC3"), Bytes{});          // cut short
    EXPECT_EQ(platform::detail::cp437FromUtf8("\x01\x7F"), Bytes{});      // control bytes
}

}  // namespace
