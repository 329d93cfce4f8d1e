// Full-screen PCX pictures and the display-adapter check.
#pragma once

#include <string_view>

namespace pictures {

// Adapter flags, set once by detectAdapter.
extern bool egaVgaPresent;  // the video BIOS answers as an EGA or VGA
extern bool vgaPresent;     // the graphics controller's registers read back (VGA)

// Run once before graphics start; answers whether an EGA or VGA is present.
bool detectAdapter();

// Show the named picture full screen; answers whether it was read. Without a
// VGA, or without memory for the picture object, the program ends (exit code 0).
bool showPicture(std::string_view fileName);

// The end of the program when a picture the games need cannot be shown:
// "Can not load board, aborting ...", graphics closed, exit code 1.
[[noreturn]] void boardLoadFailed();

}  // namespace pictures
