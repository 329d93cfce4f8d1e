#include "tools/driver_tool.h"

#include <filesystem>
#include <string>
#include <system_error>

#include "platform/dos/console.h"
#include "sound/driver_program.h"

namespace tools {

namespace {

// The directory of the running tool, so that a tool started by its full path
// from anywhere finds the driver program installed beside it.
std::string ownDirectory() {
    std::error_code error;
    std::filesystem::path program = std::filesystem::read_symlink("/proc/self/exe", error);
    return error ? std::string() : program.parent_path().string();
}

bool findDriver() {
    if (sound::findDriverProgram()) return true;
    std::string beside = ownDirectory();
    return !beside.empty() && sound::findDriverProgramIn(beside);
}

}  // namespace

int runDriverTool(std::string_view parameters) {
    if (!findDriver()) {
        platform::WriteLn("sbfmdrv.com not found");
        return 1;
    }
    return sound::runDriverProgram(parameters) ? 0 : 1;
}

}  // namespace tools
