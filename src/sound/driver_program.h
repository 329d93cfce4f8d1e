// The FM music flag, and finding and running the FM driver program: shared
// by the start-up launch and by the drvload and drvunload tools.
#pragma once

#include <string_view>

#include "platform/dos/text.h"

namespace sound {

// Set when the game plays FM music; the music calls are made only then.
extern bool fmMusicOn;

// Where "sbfmdrv.com" was found by the last search; empty when not found.
extern platform::Text<255> driverPath;

// Looks for "sbfmdrv.com": the current directory and then the directories of
// "Sound", the current directory alone, then the directories of "PATH".
// Sets driverPath and answers whether the program was found.
bool findDriverProgram();

// Looks for "sbfmdrv.com" in the current directory and then in the
// directories of DIRECTORIES. Sets driverPath and answers whether it was found.
bool findDriverProgramIn(std::string_view directories);

// Runs the program at driverPath with PARAMETERS and writes "Dos Error #"
// and the number when it could not be run. Answers whether it ran.
bool runDriverProgram(std::string_view parameters);

}  // namespace sound
