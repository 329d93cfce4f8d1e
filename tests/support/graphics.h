// The graphics screen under the script backend, for the in-process screen
// tests.
#pragma once

#include <gtest/gtest.h>

#include <initializer_list>
#include <string>
#include <vector>

#include "platform/boot/testing.h"
#include "platform/graphics/graph.h"
#include "platform/graphics/graph_internal.h"

namespace support {

using FontProc = const void *(*)();

// Every font the game registers.
inline constexpr std::initializer_list<FontProc> allFonts = {
    platform::SmallFontProc,   platform::GothicFontProc,  platform::SansSerifFontProc,
    platform::TriplexFontProc, platform::SimplexFontProc, platform::TriplexScrFontProc};

// The script backend running SCRIPT with ARGS, the font registrations of
// earlier tests cleared, the VGA driver and FONTS registered, and graphics up
// at 640 x 480.
inline void startGraphics(const std::string &script, const std::vector<std::string> &args = {},
                          std::initializer_list<FontProc> fonts = allFonts) {
    platform::testing::startScript(script, args);
    platform::detail::resetFontRegistrations();
    platform::RegisterBGIdriver(platform::EgaVgaDriverProc());
    for (FontProc font : fonts) platform::RegisterBGIfont(font());
    int driver = platform::VGA, mode = platform::VGAHi;
    platform::InitGraph(driver, mode, "");
    ASSERT_EQ(platform::GraphResult(), platform::grOk);
}

}  // namespace support
