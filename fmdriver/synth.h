// The emulated chip and the sequencer on one sample clock: events run at the
// driver clock rate (1193180 / divisor ticks per second) between rendered samples.
#pragma once

#include <cstdint>

#include "fmdriver/chip.h"
#include "fmdriver/sequencer.h"

namespace fmdriver {

constexpr uint16_t defaultClockDivisor = 12428;  // 96 ticks per second

class Synth {
public:
    explicit Synth(int sampleRate = oplSampleRate, OplEmulator emulator = OplEmulator::nuked);
    int sampleRate() const { return sampleRate_; }
    Sequencer &sequencer() { return sequencer_; }
    void setClockDivisor(uint16_t divisor);
    uint16_t clockDivisor() const { return divisor_; }

    // Renders interleaved stereo frames; with no buffer only time (and the
    // music) moves on, the chip is not computed.
    void render(int16_t *stereo, int frames);

private:
    int64_t framesUntilNextTick() const;

    int sampleRate_;
    EmulatedChip chip_;
    Sequencer sequencer_;
    uint16_t divisor_ = defaultClockDivisor;
    int64_t baseFrame_ = 0;  // frame and tick counted from the last clock change
    int64_t frame_ = 0;
    int64_t tick_ = 0;
};

}  // namespace fmdriver
