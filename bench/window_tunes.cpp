// Whole-process measurement of the speaker's timing: opens the window
// backend and plays the five tunes one after another, 300 ms apart (run it
// under an X server with SDL_AUDIODRIVER=disk and SDL_DISKAUDIOFILE set;
// run-bench reads the notes back from the samples).
#include "platform/boot/boot.h"
#include "platform/dos/console.h"
#include "platform/graphics/graph.h"
#include "sound/tunes.h"

int main(int argc, char **argv) {
    platform::StartPlatform(argc, argv);
    platform::RegisterBGIdriver(platform::EgaVgaDriverProc());
    int driver = platform::VGA, mode = platform::VGAHi;
    platform::InitGraph(driver, mode, "");
    if (platform::GraphResult() != platform::grOk) {
        platform::WriteLn("no graphics");
        platform::Halt(1);
    }
    for (void (*tune)() : {sound::stepSound, sound::dieSound, sound::rightAnswerSound,
                           sound::wrongAnswerSound, sound::fanfare}) {
        platform::Delay(300);
        tune();
    }
    platform::Delay(300);
    platform::CloseGraph();
    platform::Halt(0);
}
