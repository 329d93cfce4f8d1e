// A graphics screen in 640 x 480 mode under the script backend, and pixel
// helpers for the graphics tests.
#pragma once

#include <gtest/gtest.h>

#include <functional>

#include "platform/boot/testing.h"
#include "platform/graphics/graph.h"
#include "platform/graphics/graph_internal.h"
#include "platform/graphics/screen.h"

namespace platform {

class GraphTest : public ::testing::Test {
protected:
    void SetUp() override {
        testing::startScript("");
        ASSERT_EQ(RegisterBGIdriver(EgaVgaDriverProc()), VGA);
        int driver = VGA, mode = VGAHi;
        InitGraph(driver, mode, "");
        ASSERT_EQ(GraphResult(), grOk);
    }
    void TearDown() override { CloseGraph(); }

    static int at(int x, int y) { return screen::pixels()[y * screen::Width + x]; }

    // How many screen pixels answer true.
    static int count(const std::function<bool(int x, int y, int colour)> &test) {
        int n = 0;
        for (int y = 0; y < screen::Height; ++y)
            for (int x = 0; x < screen::Width; ++x) n += test(x, y, at(x, y)) ? 1 : 0;
        return n;
    }

    static int inked() {
        return count([](int, int, int c) { return c != 0; });
    }
};

}  // namespace platform
