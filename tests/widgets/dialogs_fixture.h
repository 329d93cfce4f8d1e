// Screen tests of the dialogs and the text entry: graphics on the script
// backend, the pointer through the script's mouse, and snapshots read back.
#pragma once

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "game/state.h"
#include "platform/boot/testing.h"
#include "platform/graphics/graph.h"
#include "platform/graphics/graph_internal.h"
#include "platform/graphics/screen.h"
#include "pointer/pointer.h"
#include "support/graphics.h"
#include "support/snapshot.h"
#include "widgets/imagebuffer.h"

namespace dialogs_test {

using support::readSnapshot;
using support::Snapshot;

inline std::vector<uint8_t> screenCopy() {
    const uint8_t *p = platform::screen::pixels();
    return {p, p + platform::screen::Width * platform::screen::Height};
}

// Something other than a flat colour, so a wrong restore shows.
inline void paintStripes() {
    for (int y = 0; y < 480; ++y)
        for (int x = 0; x < 640; ++x) platform::PutPixel(x, y, (x / 3 + y) % 16);
}

struct Ink {
    int left = 10000, top = 10000, right = -1, bottom = -1;
    bool empty() const { return right < 0; }
};

// Where COLOUR shows in the snapshot inside (x1, y1)-(x2, y2), inclusive.
inline Ink inkIn(const Snapshot &snap, int colour, int x1, int y1, int x2, int y2) {
    Ink ink;
    for (int y = y1; y <= y2; ++y)
        for (int x = x1; x <= x2; ++x) {
            if (snap.at(x, y) != colour) continue;
            ink.left = std::min(ink.left, x);
            ink.right = std::max(ink.right, x);
            ink.top = std::min(ink.top, y);
            ink.bottom = std::max(ink.bottom, y);
        }
    return ink;
}

class ScreenTest : public ::testing::Test {
protected:
    // Graphics up, every font registered, the mouse found; SCRIPT drives it.
    // The pointer is read once more after the last event, so a few empty
    // commands follow; a screen that keeps waiting runs out of input.
    void start(const std::string &script) {
        platform::testing::setHaltThrows(true);
        support::startGraphics(script + "\nwait 1\nwait 1\nwait 1\n");
        if (HasFatalFailure()) return;
        ASSERT_TRUE(pointer::pointerDevice.initialise());
        pointer::pointerDevice.hideCursor();
        game::gameSettings = game::GameSettings();
    }
    void TearDown() override {
        widgets::detail::setImageHeapExhausted(false);
        platform::testing::setHaltThrows(false);
        platform::CloseGraph();
        if (std::getenv("VERBORA_KEEP_SNAPS") != nullptr) return;  // to look at them
        for (const std::string &file : snaps_) std::remove(file.c_str());
    }
    // A snapshot file name for the script; removed after the test.
    std::string snapFile(const std::string &name) {
        std::string file = ::testing::TempDir() + "dialogs_" + name + ".png";
        snaps_.push_back(file);
        return file;
    }
    // Runs CALL; answers the exit status it ended the program with, or -1.
    template <typename Call>
    static int haltStatus(Call call) {
        try {
            call();
        } catch (const platform::testing::HaltCalled &halt) {
            return halt.exitCode;
        }
        return -1;
    }

private:
    std::vector<std::string> snaps_;
};

}  // namespace dialogs_test
