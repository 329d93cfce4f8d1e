// Sample-accurate event timing.
#include "fmdriver/synth.h"

#include <algorithm>

namespace fmdriver {

// Keeps the sequencer and the chip on one frame count: render() runs the ticks that are due, then
// computes samples up to the next.
Synth::Synth(int sampleRate, OplEmulator emulator)
    : sampleRate_(sampleRate), chip_(sampleRate, emulator), sequencer_(chip_) {}

void Synth::setClockDivisor(uint16_t divisor) {
    divisor_ = divisor == 0 ? defaultClockDivisor : divisor;
    baseFrame_ = frame_;
    tick_ = 0;
}

int64_t Synth::framesUntilNextTick() const {
    // Counted from the last clock change instead of summed per tick, so rounding never
    // accumulates.
    int64_t due = baseFrame_ + tick_ * divisor_ * sampleRate_ / timerFrequency;
    return due - frame_;
}

void Synth::render(int16_t *stereo, int frames) {
    while (frames > 0) {
        // Several ticks can fall on one frame; afterwards count is at least 1.
        while (framesUntilNextTick() <= 0) {
            sequencer_.tick();
            ++tick_;
        }
        int count = static_cast<int>(std::min<int64_t>(frames, framesUntilNextTick()));
        if (stereo) {
            chip_.render(stereo, count);
            stereo += 2 * count;
        }
        frame_ += count;
        frames -= count;
    }
}

}  // namespace fmdriver
