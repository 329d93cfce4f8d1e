// The speaker tunes: notes played back to back with Sound and Delay, each
// tune ending in silence.
#include "sound/tunes.h"

#include "platform/dos/console.h"

namespace sound {

namespace {

// The note table, in Hz.
constexpr unsigned noteCSharp5 = 554;
constexpr unsigned noteD5 = 587;
constexpr unsigned noteF5 = 698;
constexpr unsigned noteG5 = 784;
constexpr unsigned noteA5 = 880;
constexpr unsigned noteC6 = 1046;
constexpr unsigned noteC3 = 130;

void silence(unsigned milliseconds) {
    platform::NoSound();
    platform::Delay(milliseconds);
}

}  // namespace

void tone(unsigned frequency, unsigned milliseconds) {
    platform::Sound(frequency);
    platform::Delay(milliseconds);
}

void stepSound() {
    tone(noteD5, 50);
    tone(noteF5, 50);
    tone(noteA5, 50);
    platform::NoSound();
}

void dieSound() {
    tone(noteCSharp5, 50);
    platform::NoSound();
}

void rightAnswerSound() {
    tone(noteC6, 50);
    silence(50);
    tone(noteC6, 50);
    silence(50);
    tone(noteC6, 50);
    platform::NoSound();
}

void wrongAnswerSound() {
    tone(noteC3, 350);
    platform::NoSound();
}

void fanfare() {
    tone(noteF5, 120);
    tone(noteG5, 120);
    tone(noteA5, 120);
    tone(noteC6, 300);
    tone(noteA5, 160);
    tone(noteC6, 300);
    platform::NoSound();
}

}  // namespace sound
