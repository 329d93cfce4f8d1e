// What the graphics library asks of the program that hosts it: a screen to
// open for InitGraph and close for CloseGraph. The host installs the two
// calls at start-up; until it does, InitGraph opens nothing and succeeds.
#pragma once

#include <string>
#include <string_view>

namespace platform::detail {

struct ScreenHost {
    // Answers grOk, or a graphics result (grNotDetected, ...) with a human
    // REASON ("no display: ...").
    int (*open)(std::string &reason) = nullptr;
    void (*close)() = nullptr;
};
void setScreenHost(ScreenHost host);

// Hears every text OutText and OutTextXY draw, in drawing order (the page
// repeats them for a screen reader); nullptr: nobody listens.
using TextListener = void (*)(std::string_view text);
void setTextListener(TextListener listener);

// Everything of the graphics layer back to its state at program start:
// not initialised, driver unregistered, no forced failures, screen cleared,
// default palette, default drawing state.
void resetGraph();

}  // namespace platform::detail
