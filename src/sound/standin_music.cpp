// Stand-in until the music module lands: silent.
#include "sound/music.h"

namespace sound {
void initMusic() {}
void startSong(int) {}
void continueSong() {}
void stopSong() {}
bool fileExists(std::string_view) { return false; }
}  // namespace sound
