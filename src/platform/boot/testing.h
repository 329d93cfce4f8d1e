// In-process hooks for tests: run code under the script backend without a
// window, and observe Halt without ending the test program.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "platform/dos/test_hooks.h"

namespace platform::testing {

// Reset the whole platform (graphics state, screen, palette, keyboard, mouse,
// virtual clock, exit procedures, registrations) and start the script backend
// on SCRIPT, a text in the script format. ARGS become ParamStr(1..).
void startScript(std::string_view script, const std::vector<std::string> &args = {});

// Append more script lines to the running script.
void appendScript(std::string_view script);

}  // namespace platform::testing
