// What every benchmark program needs: the platform on the script backend
// with the graphics screen up, and the game directory as current directory.
#pragma once

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "platform/boot/testing.h"
#include "platform/graphics/graph.h"

namespace bench {

inline void startGraphics() {
    platform::testing::startScript("");
    platform::RegisterBGIdriver(platform::EgaVgaDriverProc());
    for (auto font :
         {platform::TriplexFontProc, platform::SmallFontProc, platform::SansSerifFontProc,
          platform::GothicFontProc, platform::SimplexFontProc, platform::TriplexScrFontProc})
        platform::RegisterBGIfont(font());
    int driver = platform::VGA, mode = platform::VGAHi;
    platform::InitGraph(driver, mode, "");
}

// The game's data files are read from the current directory.
inline void enterGameDirectory() {
    if (chdir(VERBORA_GAME_DIR) != 0) {
        std::perror(VERBORA_GAME_DIR);
        std::exit(1);
    }
}

inline std::vector<uint8_t> readGameFile(const std::string &name) {
    std::ifstream in(std::string(VERBORA_GAME_DIR) + "/" + name, std::ios::binary);
    return std::vector<uint8_t>((std::istreambuf_iterator<char>(in)), {});
}

}  // namespace bench
