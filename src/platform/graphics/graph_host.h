// What the graphics library asks of the program that hosts it: a screen to
// open for InitGraph and close for CloseGraph. The host installs the two
// calls at start-up; until it does, InitGraph opens nothing and succeeds.
#pragma once

#include <string>

namespace platform::detail {

struct ScreenHost {
    // Answers grOk, or a graphics result (grNotDetected, ...) with a human
    // REASON ("no display: ...").
    int (*open)(std::string &reason) = nullptr;
    void (*close)() = nullptr;
};
void setScreenHost(ScreenHost host);

// Everything of the graphics layer back to its state at program start:
// not initialised, driver unregistered, no forced failures, screen cleared,
// default palette, default drawing state.
void resetGraph();

}  // namespace platform::detail
