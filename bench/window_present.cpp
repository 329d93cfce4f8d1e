// Whole-process benchmark of the window's presentation: opens the window
// backend (run it under an X server with VERBORA_BENCH_LOG and VERBORA_SCALE
// set), then changes the screen COUNT times and polls once after each change,
// so every change is one present. "small" repaints a die-sized square, "full"
// repaints the whole screen in another colour each time.
//   window_present small|full COUNT
#include <cstdlib>
#include <cstring>

#include "platform/boot/boot.h"
#include "platform/dos/console.h"
#include "platform/graphics/graph.h"

namespace {

void smallChange(int round) {
    platform::SetFillStyle(platform::SolidFill, 1 + round % 15);
    platform::Bar(300, 220, 339, 259);
}

void fullChange(int round) {
    platform::SetFillStyle(platform::SolidFill, 1 + round % 15);
    platform::Bar(0, 0, 639, 479);
}

}  // namespace

int main(int argc, char **argv) {
    platform::StartPlatform(argc, argv);
    bool full = argc > 1 && std::strcmp(argv[1], "full") == 0;
    int count = argc > 2 ? std::atoi(argv[2]) : 120;
    platform::RegisterBGIdriver(platform::EgaVgaDriverProc());
    int driver = platform::VGA, mode = platform::VGAHi;
    platform::InitGraph(driver, mode, "");
    if (platform::GraphResult() != platform::grOk) {
        platform::WriteLn("no graphics");
        platform::Halt(1);
    }
    platform::Delay(200);  // the window is mapped and shown before the first change
    for (int round = 0; round < count; ++round) {
        if (full) {
            fullChange(round);
        } else {
            smallChange(round);
        }
        platform::KeyPressed();
        platform::Delay(2);
    }
    platform::CloseGraph();
    platform::Halt(0);
}
