// The DOS machine's hooks for tests: observe Halt without ending the test
// program, see the console lines and the speaker's changes, and decode into
// bare video planes.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace platform::testing {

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
