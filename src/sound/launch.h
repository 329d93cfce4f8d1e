// Starting the FM driver program at start-up.
#pragma once

namespace sound {

// Set when the game plays FM music; the music calls are made only then.
extern bool fmMusicOn;

void launchSoundDriver();

}  // namespace sound
