// The music flag, and finding and running the FM driver program: shared by
// the game and by the drvload and drvunload tools.
#include "sound/driver_program.h"

#include <string>

#include "platform/dos/console.h"
#include "platform/dos/dos.h"

namespace sound {

bool fmMusicOn = false;
platform::Text<255> driverPath;

namespace {

constexpr const char *driverProgramName = "sbfmdrv.com";

// A hit whose full name does not fit the path text counts as no hit: a cut
// name would run some other file.
bool takeHit(const std::string &found) {
    if (found.empty() || found.size() > driverPath.capacity()) return false;
    driverPath = found;
    return true;
}

}  // namespace

bool findDriverProgram() {
    driverPath = "";
    return takeHit(platform::FSearch(driverProgramName, platform::GetEnv("Sound"))) ||
           takeHit(platform::FSearch(driverProgramName, "")) ||
           takeHit(platform::FSearch(driverProgramName, platform::GetEnv("PATH")));
}

bool findDriverProgramIn(std::string_view directories) {
    driverPath = "";
    return takeHit(platform::FSearch(driverProgramName, directories));
}

bool runDriverProgram(std::string_view parameters) {
    platform::SwapVectors();
    platform::Exec(platform::FExpand(driverPath.view()), parameters);
    platform::SwapVectors();
    if (platform::DosError == 0) return true;
    platform::WriteLn("Dos Error #" + std::to_string(platform::DosError));
    return false;
}

}  // namespace sound
