// Stand-in until the tunes land.
#include "sound/tunes.h"

namespace sound {
void tone(unsigned, unsigned) {}
void stepSound() {}
void dieSound() {}
void rightAnswerSound() {}
void wrongAnswerSound() {}
void fanfare() {}
}  // namespace sound
