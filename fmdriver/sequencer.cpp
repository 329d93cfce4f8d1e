// CMF event sequencer driving an OPL2.
#include "fmdriver/sequencer.h"

#include <algorithm>
#include <cmath>

namespace fmdriver {

namespace {

// Operator slot offsets of the modulator of each voice; the carrier is 3 further on.
constexpr uint8_t modulatorSlot[Sequencer::voiceCount] = {0, 1, 2, 8, 9, 10, 16, 17, 18};
constexpr uint8_t carrierOffset = 3;

// Channels 11 to 15 index rhythmSlots in this order, but count as drums only while rhythm mode is
// on.
constexpr int firstRhythmChannel = 11;  // bass drum, snare, tom-tom, cymbal, hi-hat
// Register 0xBD is written whole, so each drum write must repeat this bit or the chip would leave
// rhythm mode.
constexpr uint8_t rhythmEnable = 0x20;

enum RhythmVoice { bassDrum, snareDrum, tomTom, cymbal, hiHat };

struct RhythmSlot {
    uint8_t bit;    // bit in register 0xBD
    uint8_t voice;  // voice whose frequency it uses
    uint8_t slot;   // operator slot it sounds on
};
// Slot 0x11 is the modulator of voice 7 and 0x14 its carrier. Snare and hi-hat therefore share one
// frequency, as tom-tom and cymbal share that of voice 8: the later strike sets the pitch for
// both.
constexpr RhythmSlot rhythmSlots[5] = {
    {0x10, 6, 0x10}, {0x08, 7, 0x14}, {0x04, 8, 0x12}, {0x02, 8, 0x15}, {0x01, 7, 0x11}};

// A soft electric-piano tone for channels that have no instrument of their own.
constexpr Instrument defaultInstrument = {0x01, 0x01, 0x10, 0x00, 0xF2, 0xF2,
                                          0x54, 0x56, 0x00, 0x00, 0x06, {0, 0, 0, 0, 0}};

constexpr int controllerMarker = 0x66;
constexpr int controllerRhythm = 0x67;
constexpr int controllerPitchUp = 0x68;
constexpr int controllerPitchDown = 0x69;
constexpr int controllerAllNotesOff = 0x7B;

// The low six bits are an attenuation, so more is quieter. Velocity 127 adds nothing and velocity
// 64 adds 63 / 8 = 7, turning level 0x10 into 0x17. The cap at 0x3F keeps the sum out of the top
// two bits, which pass unchanged.
uint8_t scaledLevel(uint8_t level, int velocity) {
    int attenuation = (level & 0x3F) + (127 - std::clamp(velocity, 0, 127)) / 8;
    return static_cast<uint8_t>((level & 0xC0) | std::min(attenuation, 0x3F));
}

}  // namespace

Sequencer::Sequencer(Chip &chip) : chip_(chip) {
    reset();
}

// Stopping first reports status 0 for a running song. The silence at the end also sets up the chip
// when nothing was playing.
void Sequencer::reset() {
    if (playing_) stop();
    instruments_.assign(channelCount, defaultInstrument);
    transpose_ = 0;
    silence();
}

// RECORDS must hold COUNT x instrumentSize bytes. Notes already sounding keep their old tone,
// since the chip's operators are loaded at note on; with a COUNT of 0, channels fall back to the
// default tone.
void Sequencer::setInstruments(const uint8_t *records, size_t count) {
    instruments_.clear();
    for (size_t i = 0; i < count; ++i) {
        instruments_.push_back(instrumentFromBytes(records + i * instrumentSize));
    }
    for (Voice &voice : voices_) voice.loadedInstrument = -1;
}

void Sequencer::silence() {
    chip_.write(0x01, 0x20);  // let instruments choose their wave form
    chip_.write(0x08, 0x00);
    chip_.write(0xBD, 0x00);
    for (int v = 0; v < voiceCount; ++v) {
        chip_.write(0xB0 + v, 0x00);
        // Fast release so that nothing rings on after a stop.
        chip_.write(0x80 + modulatorSlot[v], 0xFF);
        chip_.write(0x80 + modulatorSlot[v] + carrierOffset, 0xFF);
        voices_[v] = Voice{};
    }
    // Must agree with the 0 written to 0xBD above: setRhythmMode does nothing when the flag
    // already has the wanted value.
    rhythm_ = false;
    rhythmBits_ = 0;
}

// MUSIC starts at the first delta time, without the CMF header. A song that replaces a running one
// reports no 0 in between.
void Sequencer::start(std::vector<uint8_t> music) {
    silence();
    music_ = std::move(music);
    position_ = 0;
    runningStatus_ = 0;
    for (int c = 0; c < channelCount; ++c) {
        channels_[c] = ChannelState{};
        // Until a program change arrives, channel 3 plays instrument 3, wrapped to the table's
        // size by instrumentFor.
        channels_[c].program = static_cast<uint8_t>(c);
    }
    playing_ = true;
    // Reported before the first delta is read, so that for empty music the 0 from finish comes
    // last.
    setStatus(playingStatus);
    if (!readDelta(wait_)) finish();
}

void Sequencer::stop() {
    if (!playing_) return;
    playing_ = false;
    silence();
    setStatus(0);
}

void Sequencer::finish() {
    stop();
}

// Runs inside whichever call caused it. Under Player that means with its mutex held, so a handler
// must not call a Player method that locks.
void Sequencer::setStatus(uint8_t value) {
    if (onStatus) onStatus(value);
}

// Drums are counted by their bits, as rhythmNoteOn does not mark a voice as on.
int Sequencer::soundingVoices() const {
    int count = 0;
    for (const Voice &voice : voices_) count += voice.on ? 1 : 0;
    return count + __builtin_popcount(rhythmBits_);
}

// While the song plays, runDueEvents leaves wait_ above zero, so the decrement cannot wrap.
void Sequencer::tick() {
    runDueEvents();
    if (playing_) --wait_;
}

// Equals COUNT calls of tick, but jumps over idle stretches. With COUNT 10 and wait_ 4 it takes 4
// ticks, runs the event, then spends the other 6 on what follows. An event falling due exactly at
// the end waits for the next call.
void Sequencer::advance(uint64_t count) {
    while (count > 0 && playing_) {
        runDueEvents();
        if (!playing_) return;
        uint32_t idle = static_cast<uint32_t>(std::min<uint64_t>(count, wait_));
        wait_ -= idle;
        count -= idle;
    }
}

// A delta of 0 puts several events on one tick. Each pass moves position_ forward, so even a song
// made of zero deltas ends.
void Sequencer::runDueEvents() {
    while (playing_ && wait_ == 0) {
        runEvent();
        if (playing_ && !readDelta(wait_)) finish();
    }
}

bool Sequencer::readByte(uint8_t &value) {
    if (position_ >= music_.size()) return false;
    value = music_[position_++];
    return true;
}

// Seven bits per byte, highest first, with the top bit set when more follow: 0x81 0x48 gives 128 +
// 72 = 200. Event lengths use the same form. False means the music ended inside the quantity.
bool Sequencer::readDelta(uint32_t &delta) {
    delta = 0;
    for (int i = 0; i < 4; ++i) {
        uint8_t byte;
        if (!readByte(byte)) return false;
        delta = delta << 7 | (byte & 0x7F);
        if (!(byte & 0x80)) return true;
    }
    return true;  // an over-long quantity ends after four bytes
}

// Stopping at the end of the music lets the next read fail and finish the song normally.
void Sequencer::skipBytes(uint32_t count) {
    position_ = std::min(music_.size(), position_ + size_t{count});
}

void Sequencer::runEvent() {
    uint8_t status;
    if (!readByte(status)) return finish();
    if (status < 0x80) {
        if (runningStatus_ == 0) return;  // a stray data byte: skip it
        // This byte is already the event's first data byte; channelEvent has to read it again.
        --position_;
        status = runningStatus_;
    } else if (status < 0xF0) {
        // System and meta events do not touch the running status, so a channel event after them
        // may still omit its own.
        runningStatus_ = status;
    }
    if (status < 0xF0) return channelEvent(status);
    switch (status) {
        case 0xFF:
            return metaEvent();
        case 0xF0:
        case 0xF7: {
            uint32_t length;
            if (!readDelta(length)) return finish();
            return skipBytes(length);
        }
        case 0xF2:
            return skipBytes(2);
        case 0xF1:
        case 0xF3:
            return skipBytes(1);
        default:
            return;
    }
}

void Sequencer::metaEvent() {
    uint8_t type;
    uint32_t length;
    if (!readByte(type) || !readDelta(length)) return finish();
    if (type == 0x2F) return finish();
    skipBytes(length);
}

// Data bytes are read even for kinds that are ignored, or the next delta would be read from the
// wrong place.
void Sequencer::channelEvent(uint8_t status) {
    int channel = status & 0x0F;
    int kind = status & 0xF0;
    uint8_t first = 0, second = 0;
    bool twoBytes = kind != 0xC0 && kind != 0xD0;
    if (!readByte(first) || (twoBytes && !readByte(second))) return finish();
    first &= 0x7F;
    second &= 0x7F;
    switch (kind) {
        case 0x80:
            return noteOff(channel, first);
        case 0x90:
            return noteOn(channel, first, second);
        case 0xB0:
            return controller(channel, first, second);
        case 0xC0:
            channels_[channel].program = first;
            return;
        case 0xE0:
            // The 14-bit value is centred on 8192: bytes 0x00 0x40 give 0, no bend. setPitch
            // spreads the range over two semitones each way.
            channels_[channel].bend = (second << 7 | first) - 8192;
            return refreshChannelPitch(channel);
        default:
            return;  // aftertouch and channel pressure are not used
    }
}

void Sequencer::controller(int channel, int number, int value) {
    switch (number) {
        case controllerMarker:
            // The song chooses this value; even a 0 leaves it playing.
            return setStatus(static_cast<uint8_t>(value));
        case controllerRhythm:
            return setRhythmMode(value != 0);
        case controllerPitchUp:
            // Up and down share one field, so the later controller replaces the earlier. A value
            // of 64 is 64 / 128, half a semitone.
            channels_[channel].finePitch = value;
            return refreshChannelPitch(channel);
        case controllerPitchDown:
            channels_[channel].finePitch = -value;
            return refreshChannelPitch(channel);
        case controllerAllNotesOff:
            for (int v = 0; v < melodicVoices(); ++v) {
                if (voices_[v].channel == channel && voices_[v].on) {
                    noteOff(channel, voices_[v].note);
                }
            }
            return;
        default:
            return;
    }
}

// Voices 6 to 8 change between melodic and drum use, so their notes end in either direction, while
// voices 0 to 5 sound on.
void Sequencer::setRhythmMode(bool on) {
    if (on == rhythm_) return;
    for (int v = 6; v < voiceCount; ++v) {
        chip_.write(0xB0 + v, voices_[v].blockFnumHigh & ~0x20);
        voices_[v] = Voice{};
    }
    rhythm_ = on;
    rhythmBits_ = 0;
    chip_.write(0xBD, on ? rhythmEnable : 0);
}

// Program 20 with 16 instruments picks 20 % 16 = 4. The test for an empty table prevents a modulo
// by zero.
const Instrument &Sequencer::instrumentFor(int channel) const {
    if (instruments_.empty()) return defaultInstrument;
    return instruments_[channels_[channel].program % instruments_.size()];
}

// Modulator and carrier bytes alternate in the record, so `side` picks one of each pair; this
// relies on the field order of Instrument. Velocity scales an operator that is heard directly: the
// carrier, or the modulator when the connection bit is set. Scaling a modulator that feeds the
// carrier would change the tone instead of the loudness.
void Sequencer::loadOperator(uint8_t slot, const Instrument &instrument, bool carrier,
                             int velocity) {
    const uint8_t *bytes = reinterpret_cast<const uint8_t *>(&instrument);
    int side = carrier ? 1 : 0;
    bool sounding = carrier || (instrument.feedbackConnection & 1);
    uint8_t level = bytes[2 + side];
    chip_.write(0x20 + slot, bytes[0 + side]);
    chip_.write(0x40 + slot, sounding ? scaledLevel(level, velocity) : level);
    chip_.write(0x60 + slot, bytes[4 + side]);
    chip_.write(0x80 + slot, bytes[6 + side]);
    chip_.write(0xE0 + slot, bytes[8 + side] & 0x03);
}

void Sequencer::loadVoice(int voice, const Instrument &instrument, int velocity) {
    loadOperator(modulatorSlot[voice], instrument, false, velocity);
    loadOperator(modulatorSlot[voice] + carrierOffset, instrument, true, velocity);
    chip_.write(0xC0 + voice, instrument.feedbackConnection & 0x0F);
}

void Sequencer::setPitch(int voice, int channel, int note, bool keyOn) {
    const ChannelState &state = channels_[channel];
    double semitones =
        note + transpose_ + state.bend * 2.0 / 8192.0 + state.finePitch / 128.0 - 69.0;
    double frequency = 440.0 * std::pow(2.0, semitones / 12.0);
    int block = 0;
    double fnum = frequency * (1 << 20) / oplSampleRate;
    // The lowest block that fits keeps the number large and the pitch fine. At a chip rate of
    // 49716 Hz, 440 Hz gives 9280, halved four times to 580 in block 4.
    while (fnum > 1023.0 && block < 7) {
        fnum /= 2.0;
        ++block;
    }
    int number = static_cast<int>(std::lround(std::clamp(fnum, 0.0, 1023.0)));
    uint8_t high = static_cast<uint8_t>((keyOn ? 0x20 : 0) | block << 2 | number >> 8);
    chip_.write(0xA0 + voice, number & 0xFF);
    chip_.write(0xB0 + voice, high);
    // Kept so that a later key-off can clear bit 0x20 alone and the note dies away at its own
    // pitch.
    voices_[voice].blockFnumHigh = high;
}

void Sequencer::refreshChannelPitch(int channel) {
    for (int v = 0; v < melodicVoices(); ++v) {
        const Voice &voice = voices_[v];
        if (voice.channel == channel && voice.on) setPitch(v, channel, voice.note, true);
    }
}

// Prefers a free voice this channel used last, then any free one, then takes a sounding one.
// Within each group the smallest age, the oldest clock_ stamp, wins, which gives released notes
// the longest time to fade.
int Sequencer::allocateVoice(int channel) {
    int best = -1;
    auto older = [&](int v) { return best < 0 || voices_[v].age < voices_[best].age; };
    for (int v = 0; v < melodicVoices(); ++v) {
        if (!voices_[v].on && voices_[v].channel == channel && older(v)) best = v;
    }
    if (best >= 0) return best;
    for (int v = 0; v < melodicVoices(); ++v) {
        if (!voices_[v].on && older(v)) best = v;
    }
    if (best >= 0) return best;
    for (int v = 0; v < melodicVoices(); ++v) {
        if (older(v)) best = v;
    }
    // The chip starts an attack when the key bit goes from 0 to 1, so a voice taken while sounding
    // is released first.
    chip_.write(0xB0 + best, voices_[best].blockFnumHigh & ~0x20);
    return best;
}

void Sequencer::noteOn(int channel, int note, int velocity) {
    if (velocity == 0) return noteOff(channel, note);
    if (rhythm_ && channel >= firstRhythmChannel) return rhythmNoteOn(channel, note, velocity);
    int voice = -1;
    for (int v = 0; v < melodicVoices(); ++v) {
        if (voices_[v].on && voices_[v].channel == channel && voices_[v].note == note) voice = v;
    }
    if (voice >= 0) {
        chip_.write(0xB0 + voice, voices_[voice].blockFnumHigh & ~0x20);  // strike again
    } else {
        voice = allocateVoice(channel);
    }
    // The tone is loaded before setPitch sets the key bit, so the attack starts with the new
    // settings.
    loadVoice(voice, instrumentFor(channel), velocity);
    Voice &state = voices_[voice];
    state.channel = channel;
    state.note = note;
    state.on = true;
    state.loadedInstrument = channels_[channel].program;
    state.age = ++clock_;
    setPitch(voice, channel, note, true);
}

void Sequencer::noteOff(int channel, int note) {
    if (rhythm_ && channel >= firstRhythmChannel) return rhythmNoteOff(channel);
    for (int v = 0; v < melodicVoices(); ++v) {
        Voice &voice = voices_[v];
        if (voice.on && voice.channel == channel && voice.note == note) {
            chip_.write(0xB0 + v, voice.blockFnumHigh & ~0x20);
            voice.on = false;
            // A fresh stamp makes the voice released longest ago the first to be reused.
            voice.age = ++clock_;
        }
    }
}

// Rhythm voices take their single operator's settings from the modulator half
// of the instrument record; the bass drum uses both halves like a melodic voice.
void Sequencer::rhythmNoteOn(int channel, int note, int velocity) {
    const RhythmSlot &target = rhythmSlots[channel - firstRhythmChannel];
    const Instrument &instrument = instrumentFor(channel);
    if (channel - firstRhythmChannel == bassDrum) {
        loadVoice(target.voice, instrument, velocity);
    } else {
        // loadOperator reads the carrier fields and applies velocity when told it loads a carrier,
        // so the modulator half is copied there in a local record.
        Instrument single = instrument;
        single.carrierCharacteristic = instrument.modulatorCharacteristic;
        single.carrierLevel = instrument.modulatorLevel;
        single.carrierAttackDecay = instrument.modulatorAttackDecay;
        single.carrierSustainRelease = instrument.modulatorSustainRelease;
        single.carrierWave = instrument.modulatorWave;
        loadOperator(target.slot, single, true, velocity);
    }
    // The key bit stays clear because drums are struck through 0xBD.
    setPitch(target.voice, channel, note, false);
    // Writing the bit as 0 and then as 1 strikes a drum again even when it is still on; the other
    // drums' bits stay as they are.
    rhythmBits_ &= static_cast<uint8_t>(~target.bit);
    chip_.write(0xBD, rhythmEnable | rhythmBits_);
    rhythmBits_ |= target.bit;
    chip_.write(0xBD, rhythmEnable | rhythmBits_);
}

void Sequencer::rhythmNoteOff(int channel) {
    rhythmBits_ &= static_cast<uint8_t>(~rhythmSlots[channel - firstRhythmChannel].bit);
    chip_.write(0xBD, rhythmEnable | rhythmBits_);
}

}  // namespace fmdriver
