// The browser page's keys as BIOS bytes: the same codes the window gives.
#include <gtest/gtest.h>

#include "platform/backend/backend.h"

namespace {

struct PageKeyCase {
    const char *key;
    bool ctrl, alt;
    int count;
    uint8_t first, second;
};

TEST(PageKeys, KeyValuesGiveBiosBytes) {
    const PageKeyCase cases[] = {
        {"Enter", false, false, 1, 13, 0},
        {"Backspace", false, false, 1, 8, 0},
        {"Escape", false, false, 1, 27, 0},
        {"Tab", false, false, 1, 9, 0},
        {"ArrowUp", false, false, 2, 0, 0x48},
        {"ArrowLeft", false, false, 2, 0, 0x4B},
        {"PageDown", false, false, 2, 0, 0x51},
        {"Clear", false, false, 2, 0, 0x4C},    // pad 5 with Num Lock off
        {"Insert", false, false, 2, 0, 0x52},   // pad 0 with Num Lock off
        {"Delete", false, false, 2, 0, 0x53},   // pad . with Num Lock off
        {"F1", false, false, 2, 0, 0x3B},
        {"F10", false, false, 2, 0, 0x44},
        {"r", false, false, 1, 'r', 0},
        {"R", false, false, 1, 'R', 0},
        {"4", false, false, 1, '4', 0},          // pad 4 with Num Lock on
        {"+", false, false, 1, '+', 0},
        {" ", false, false, 1, ' ', 0},
        {"\xC3\xA9", false, false, 1, 0x82, 0},  // é
        {"a", true, false, 1, 1, 0},
        {"Z", true, false, 1, 26, 0},
        {"a", true, true, 0, 0, 0},              // AltGr and Ctrl+Alt: no code
        {"r", false, true, 0, 0, 0},
        {"Shift", false, false, 0, 0, 0},
        {"Dead", false, false, 0, 0, 0},
        {"Unidentified", false, false, 0, 0, 0},
        {"\xE2\x82\xAC", false, false, 0, 0, 0},  // € has no code page 437 byte
        {"", false, false, 0, 0, 0},
    };
    for (const PageKeyCase &c : cases) {
        platform::detail::KeyBytes key = platform::detail::biosKeyFromDom({c.key, c.ctrl, c.alt});
        EXPECT_EQ(key.count, c.count) << c.key;
        if (c.count >= 1) {
            EXPECT_EQ(key.bytes[0], c.first) << c.key;
        }
        if (c.count == 2) {
            EXPECT_EQ(key.bytes[1], c.second) << c.key;
        }
    }
}

}  // namespace
