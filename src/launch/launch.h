// Starting the FM driver program at start-up, after asking the user.
#pragma once

namespace launch {

// Decides on FM music: the "+" / "-" words of the command line, the driver
// program and the songs present, the user's answer; runs the driver program
// and sets up the music module when music is wanted (sound::fmMusicOn).
void launchSoundDriver();

// The last command-line word starting with "+" or "-" decides; without one
// music is asked for.
bool musicRequested();

}  // namespace launch
