// The settings-file step: only the presence of "xvoc.ini" counts.
#include "setup/settings_file.h"

#include <string>

#include "game/state.h"
#include "platform/dos.h"

namespace setup {

namespace {

void applyDefaults() {
    game::GameSettings &settings = game::gameSettings;
    settings.soundOn = true;
    settings.trueOrFalse = false;
    settings.playerCount = 0;
    for (int player = 1; player <= game::maxPlayers; ++player) {
        settings.playerNames[player] = "Player " + std::to_string(player);
    }
}

// The file holds nothing the program reads: the options stay as they are.
void loadSettings() {}

}  // namespace

void initBoardSettings() {
    if (platform::FSearch(settingsFileName, "").empty()) {
        applyDefaults();
    } else {
        loadSettings();
    }
}

}  // namespace setup
