// Any bytes as a picture file: read from a file, decoded and shown on the
// 640 x 480 screen the way the game shows its pictures.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>

#include "pictures/pictures.h"
#include "platform/graph.h"
#include "platform/screen.h"
#include "platform/testing.h"

namespace {

const std::string &picturePath() {
    static const std::string path = "/tmp/vfz" + std::to_string(getpid()) + ".pcx";
    return path;
}

void startGraphics() {
    platform::testing::startScript("");
    platform::RegisterBGIdriver(platform::EgaVgaDriverProc());
    int driver = platform::VGA, mode = platform::VGAHi;
    platform::InitGraph(driver, mode, "");
    if (!pictures::detectAdapter()) __builtin_trap();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    static bool started = (startGraphics(), true);
    (void)started;
    const std::string &path = picturePath();
    std::FILE *file = std::fopen(path.c_str(), "wb");
    if (!file) return 0;
    std::fwrite(data, 1, size, file);
    std::fclose(file);
    pictures::showPicture(path);
    std::remove(path.c_str());
    // Whatever the file held, the screen is left in the default colours.
    const auto &colours = platform::screen::colours();
    const auto &defaults = platform::screen::defaultColours();
    for (std::size_t i = 0; i < colours.size(); ++i) {
        bool same = colours[i].r == defaults[i].r && colours[i].g == defaults[i].g &&
                    colours[i].b == defaults[i].b;
        if (!same) __builtin_trap();
    }
    return 0;
}
