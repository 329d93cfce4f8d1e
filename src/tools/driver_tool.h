// The whole of drvload and drvunload: find "sbfmdrv.com" and run it.
#pragma once

#include <string_view>

namespace tools {

// Finds the driver program as the game does, then beside the tool's own
// program, and runs it with PARAMETERS. A driver program not found, or one
// that cannot be run, is reported on one line. Answers the exit status: 0
// whenever the driver program ran (it answers for itself), 1 otherwise.
int runDriverTool(std::string_view parameters);

}  // namespace tools
