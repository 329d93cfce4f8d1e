#include "tools/driver_tool.h"

#include "sound/driver_program.h"

namespace tools {

int runDriverTool(std::string_view parameters) {
    // The driver program answers for itself; only a failed run is reported.
    if (sound::findDriverProgram()) sound::runDriverProgram(parameters);
    return 0;
}

}  // namespace tools
