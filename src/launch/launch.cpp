// The start-up decision on FM music: asked for on the command line, driver
// program and songs present, and the user's yes.
#include "launch/launch.h"

#include <cstdint>
#include <string>

#include "platform/dos/console.h"
#include "sound/driver_program.h"
#include "sound/music.h"
#include "widgets/dialogs.h"

namespace launch {

namespace {

bool songFilesPresent() {
    return sound::fileExists("voc1.cmf") && sound::fileExists("voc2.cmf") &&
           sound::fileExists("voc3.cmf");
}

bool userWantsSoundBlaster() {
    uint8_t answer = 0;
    widgets::askYesNo(140, 200, answer, "Do you want to use Sound Blaster?");
    return answer != 0;
}

}  // namespace

bool musicRequested() {
    bool requested = true;
    for (int i = 1; i <= platform::ParamCount(); ++i) {
        std::string word = platform::ParamStr(i);
        if (word.empty()) continue;
        if (word[0] == '+') requested = true;
        if (word[0] == '-') requested = false;
    }
    return requested;
}

void launchSoundDriver() {
    if (!musicRequested()) {
        sound::fmMusicOn = false;
        return;
    }
    if (!sound::findDriverProgram() || !songFilesPresent()) return;
    sound::fmMusicOn = userWantsSoundBlaster();
    if (!sound::fmMusicOn) return;
    // A driver program that failed to run is reported and the game goes
    // on: no driver answers then, so the music stays silent.
    sound::runDriverProgram("");
    sound::fmMusicOn = true;
    sound::initMusic();
}

}  // namespace launch
