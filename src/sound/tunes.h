// Speaker tunes. Each blocks until its last note has ended; callers play them
// only when the speaker effects are on.
#pragma once

namespace sound {

void tone(unsigned frequency, unsigned milliseconds);

void stepSound();
void dieSound();
void rightAnswerSound();
void wrongAnswerSound();
void fanfare();

}  // namespace sound
