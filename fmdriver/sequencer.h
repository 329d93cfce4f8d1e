// Plays CMF music data (MIDI-like events with variable-length delta times) on
// an OPL2: nine melodic voices, or six plus five rhythm voices.
#pragma once

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <vector>

#include "fmdriver/chip.h"
#include "fmdriver/cmf.h"

namespace fmdriver {

class Sequencer {
public:
    static constexpr int channelCount = 16;
    static constexpr int voiceCount = 9;
    static constexpr uint8_t playingStatus = 0xFF;

    explicit Sequencer(Chip &chip);

    // Silences the chip and puts the default instruments back.
    void reset();
    void setInstruments(const uint8_t *records, size_t count);
    // Beyond ten octaves either way nothing is left to hear.
    void setTranspose(int semitones) { transpose_ = std::clamp(semitones, -120, 120); }

    // Starts the music data from its first delta time; the status becomes 0xFF.
    void start(std::vector<uint8_t> music);
    // Ends the music and releases every voice; the status becomes 0.
    void stop();
    bool playing() const { return playing_; }

    // One clock tick: runs the events due now and counts down to the next.
    void tick();
    // COUNT clock ticks at once, the same as COUNT calls of tick(), with the
    // ticks between events counted off in one step.
    void advance(uint64_t count);

    // Called with each new status value (0xFF playing, marker values, 0 ended).
    std::function<void(uint8_t)> onStatus;

    // What the tests look at.
    bool rhythmMode() const { return rhythm_; }
    uint8_t channelProgram(int channel) const { return channels_[channel].program; }
    int soundingVoices() const;

private:
    struct ChannelState {
        uint8_t program = 0;
        int bend = 0;       // -8192..8191
        int finePitch = 0;  // 1/128 semitones
    };
    struct Voice {
        int channel = -1;
        int note = -1;
        bool on = false;
        int loadedInstrument = -1;
        uint64_t age = 0;
        uint8_t blockFnumHigh = 0;
    };

    void runDueEvents();
    bool readByte(uint8_t &value);
    bool readDelta(uint32_t &delta);
    void runEvent();
    void channelEvent(uint8_t status);
    void metaEvent();
    void skipBytes(uint32_t count);
    void finish();
    void setStatus(uint8_t value);

    void noteOn(int channel, int note, int velocity);
    void noteOff(int channel, int note);
    void controller(int channel, int number, int value);
    void setRhythmMode(bool on);
    void rhythmNoteOn(int channel, int note, int velocity);
    void rhythmNoteOff(int channel);
    int allocateVoice(int channel);
    int melodicVoices() const { return rhythm_ ? 6 : voiceCount; }

    const Instrument &instrumentFor(int channel) const;
    void loadVoice(int voice, const Instrument &instrument, int velocity);
    void loadOperator(uint8_t slot, const Instrument &instrument, bool carrier, int velocity);
    void setPitch(int voice, int channel, int note, bool keyOn);
    void refreshChannelPitch(int channel);
    void silence();

    Chip &chip_;
    std::vector<Instrument> instruments_;
    std::array<ChannelState, channelCount> channels_{};
    std::array<Voice, voiceCount> voices_{};
    std::vector<uint8_t> music_;
    size_t position_ = 0;
    uint32_t wait_ = 0;
    uint8_t runningStatus_ = 0;
    bool playing_ = false;
    bool rhythm_ = false;
    uint8_t rhythmBits_ = 0;
    int transpose_ = 0;
    uint64_t clock_ = 0;
};

}  // namespace fmdriver
