// FM music through the resident driver.
#pragma once

#include <string_view>

namespace sound {

void initMusic();
void startSong(int songNumber);  // 1 voc1.cmf, 2 voc2.cmf, 3 voc3.cmf
void continueSong();
void stopSong();
bool fileExists(std::string_view name);

}  // namespace sound
