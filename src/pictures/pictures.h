// Full-screen PCX pictures and the display-adapter check.
#pragma once

#include <string_view>

namespace pictures {

// Run once before graphics start; answers whether an EGA or VGA is present.
bool detectAdapter();

// Show the named picture full screen; answers whether it was read.
bool showPicture(std::string_view fileName);

}  // namespace pictures
