// Start-up of the machine: the room that puts the ground floor together. It
// picks the backend for this process (the script backend when VERBORA_SCRIPT
// names a file, else the build's window or page), hands the graphics library
// its screen, and starts the DOS machine's console; for tests it does the
// same in-process under a script (testing.h). It may use every room of the
// ground floor; the game's programs call StartPlatform first thing in main.
#pragma once

namespace platform {

// Start the platform for this process: remembers the command line and picks
// the backend (the script backend when VERBORA_SCRIPT names a file, else the
// window). Call once, first thing in main.
void StartPlatform(int argc, char **argv);

}  // namespace platform
