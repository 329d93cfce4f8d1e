// In-process hooks for tests: run code under the script backend without a
// window, and observe Halt without ending the test program.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace platform::testing {

// Reset the whole platform (graphics state, screen, palette, keyboard, mouse,
// virtual clock, exit procedures, registrations) and start the script backend
// on SCRIPT, a text in the script format. ARGS become ParamStr(1..).
void startScript(std::string_view script, const std::vector<std::string> &args = {});

// Append more script lines to the running script.
void appendScript(std::string_view script);

// Thrown by Halt (after the exit procedures ran) while tests ask for it, so a
// test can catch the exit status instead of losing the process.
struct HaltCalled {
    int exitCode;
};
void setHaltThrows(bool throws);

// Video memory as four bare planes of 80 bytes a row and 480 rows: while
// set, WriteVideoMemory stores the bytes into every plane the map mask
// enables and leaves the screen alone; nullptr (and startScript) puts the
// screen back. For code that only decodes into video memory.
inline constexpr std::size_t BarePlaneBytes = 80 * 480;
using BarePlanes = std::array<std::array<uint8_t, BarePlaneBytes>, 4>;
void useBarePlanes(BarePlanes *planes);

// Console lines written by WriteLn and the run-time error report since start.
const std::vector<std::string> &consoleLines();

// Speaker changes since start: (virtual milliseconds, hertz; 0 = silence).
struct SoundEvent {
    unsigned long long ms;
    unsigned hertz;
};
const std::vector<SoundEvent> &soundEvents();

}  // namespace platform::testing
