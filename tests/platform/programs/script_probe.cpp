// A small program for whole-process tests of the platform: it opens graphics,
// paints a yellow square where the left button is pressed, beeps on "b",
// writes a console line on "w", halts with 5 on "q" and runs an exit
// procedure on every way out.
#include <cstdio>

#include "platform/boot/boot.h"
#include "platform/dos/console.h"
#include "platform/dos/dos.h"
#include "platform/graphics/graph.h"

namespace {

platform::Registers mouseCall(uint16_t function, uint16_t bx = 0) {
    platform::Registers regs;
    regs.ax = function;
    regs.bx = bx;
    platform::Intr(0x33, regs);
    return regs;
}

void handleKey(char key) {
    if (key == 'b') {
        platform::Sound(440);
        platform::Delay(50);
        platform::NoSound();
    } else if (key == 'w') {
        platform::WriteLn("probe line");
    } else if (key == 'q') {
        platform::Halt(5);
    }
}

}  // namespace

int main(int argc, char **argv) {
    platform::StartPlatform(argc, argv);
    platform::AddExitProc([] { std::fprintf(stderr, "exit procedure ran\n"); });
    platform::RegisterBGIdriver(platform::EgaVgaDriverProc());
    int driver = platform::VGA, mode = platform::VGAHi;
    platform::InitGraph(driver, mode, "");
    if (platform::GraphResult() != platform::grOk) {
        platform::WriteLn("no graphics");
        platform::Halt(1);
    }
    mouseCall(0);
    mouseCall(1);
    platform::SetFillStyle(platform::SolidFill, platform::Yellow);
    for (;;) {
        if (platform::KeyPressed()) handleKey(platform::ReadKey());
        platform::Registers press = mouseCall(5, 0);
        if (press.bx == 0) continue;
        mouseCall(2);
        platform::Bar(press.cx, press.dx, press.cx + 9, press.dx + 9);
        mouseCall(1);
    }
}
