// The whole of drvload and drvunload: find "sbfmdrv.com" and run it.
#pragma once

#include <string_view>

namespace tools {

// Finds the driver program as the game does and runs it with PARAMETERS;
// nothing is run when it is not found. Answers the exit status, always 0.
int runDriverTool(std::string_view parameters);

}  // namespace tools
