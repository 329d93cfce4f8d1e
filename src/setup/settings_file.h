// The settings-file step at the start of every board game.
#pragma once

#include <string_view>

namespace setup {

constexpr std::string_view settingsFileName = "xvoc.ini";

// Reset the board game's options to their defaults unless "xvoc.ini" is in
// the current directory; when it is, the options keep their values.
void initBoardSettings();

}  // namespace setup
