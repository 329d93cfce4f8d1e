// Stand-in until the driver launch lands: no music.
#include "sound/launch.h"

namespace sound {
bool fmMusicOn = false;
void launchSoundDriver() {}
}  // namespace sound
