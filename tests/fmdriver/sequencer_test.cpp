// The CMF sequencer on tiny event streams, watched through the chip's registers.
#include "fmdriver/sequencer.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <random>
#include <vector>

namespace fmdriver {
namespace {

// Feeds hand-written CMF event bytes to the sequencer, ticks it a counted number of times and
// reads what the chip was told. The fixture wires the sequencer to a chip that keeps the last
// value written to each register, so key-on bits and pitches can be worked out afterwards, and it
// collects the status values the sequencer reports. An event with delta d fires on tick d + 1,
// because a delta of 0 already fires on the first tick after start; the tick counts in the tests
// rest on this. The last test runs two sequencers side by side on chips that log whole write
// sequences.
class RegisterChip : public Chip {
public:
    void write(uint8_t reg, uint8_t value) override { registers[reg] = value; }
    std::array<uint8_t, 256> registers{};
    // Bit 0x20 of register 0xB0 + voice is the key-on bit; the lower bits of the same register
    // hold the block and the top of the pitch number.
    bool keyOn(int voice) const { return registers[0xB0 + voice] & 0x20; }
    int keysOn() const {
        int count = 0;
        for (int v = 0; v < 9; ++v) count += keyOn(v) ? 1 : 0;
        return count;
    }
    // The pitch number has ten bits, eight in 0xA0 + voice and two in 0xB0 + voice, and the block
    // shifts it by octaves. Number 580 in block 4 gives 580 * 49716 / 65536, about 440 Hz. One
    // step there is about 0.76 Hz, which is why the tests compare with a tolerance.
    double frequency(int voice) const {
        int fnum = registers[0xA0 + voice] | (registers[0xB0 + voice] & 3) << 8;
        int block = (registers[0xB0 + voice] >> 2) & 7;
        return fnum * 49716.0 / std::pow(2.0, 20 - block);
    }
};

class SequencerTest : public ::testing::Test {
protected:
    // The callback is set in the body, when all members exist, so it can append to statuses
    // although that is declared last.
    SequencerTest() : sequencer(chip) {
        sequencer.onStatus = [this](uint8_t value) { statuses.push_back(value); };
    }
    void play(std::vector<uint8_t> music) { sequencer.start(std::move(music)); }
    void ticks(int count) {
        for (int i = 0; i < count; ++i) sequencer.tick();
    }
    // Must stay declared before the sequencer, since members are built in declaration order and
    // the sequencer is constructed on this chip.
    RegisterChip chip;
    Sequencer sequencer;
    std::vector<uint8_t> statuses;
};

TEST_F(SequencerTest, DeltaTimesPlaceEventsOnTheirTicks) {
    // Note on after 2 ticks, off 0x81 0x00 = 128 ticks later, end 1 tick after that.
    play({0x02, 0x90, 60, 100, 0x81, 0x00, 0x80, 60, 0, 0x01, 0xFF, 0x2F, 0x00});
    // Delta 2 means the note is due on the third tick, so two ticks must leave the chip silent.
    // The note-off is then due on tick 3 + 128 = 131 and the end on tick 132.
    ticks(2);
    EXPECT_EQ(chip.keysOn(), 0);
    ticks(1);
    EXPECT_EQ(chip.keysOn(), 1);
    ticks(127);
    EXPECT_EQ(chip.keysOn(), 1);
    ticks(1);
    EXPECT_EQ(chip.keysOn(), 0);
    EXPECT_TRUE(sequencer.playing());
    ticks(1);
    EXPECT_FALSE(sequencer.playing());
    // Starting reports 0xFF and ending reports 0, with nothing in between for plain notes.
    EXPECT_EQ(statuses, (std::vector<uint8_t>{0xFF, 0}));
}

TEST_F(SequencerTest, RunningStatusAndZeroVelocityNoteOff) {
    // The status byte 0x90 is given once; 64 and 67 follow their deltas directly and reuse it. The
    // last note event has velocity 0, so on tick 11 it releases note 64 and leaves two of the
    // three keys down.
    play({0x00, 0x90, 60, 100, 0x00, 64, 100, 0x00, 67, 100, 0x0A, 64, 0, 0x0A, 0xFF, 0x2F, 0});
    ticks(1);
    EXPECT_EQ(chip.keysOn(), 3);
    ticks(10);
    EXPECT_EQ(chip.keysOn(), 2);
}

TEST_F(SequencerTest, NoteSoundsAtItsPitch) {
    play({0x00, 0x90, 69, 100, 0x10, 0xFF, 0x2F, 0});
    ticks(1);
    // The first note of a song is expected on voice 0, and the pitch check below reads that voice.
    int voice = chip.keyOn(0) ? 0 : -1;
    ASSERT_EQ(voice, 0);
    EXPECT_NEAR(chip.frequency(0), 440.0, 1.0);
}

TEST_F(SequencerTest, TransposeAndPitchBendMoveTheNote) {
    // The transpose is set before start and must survive it. Note 69 + 12 = 81 gives 880 Hz, and
    // the bend bytes 0x7F 0x7F form the largest 14-bit value, two semitones up, about 988 Hz.
    sequencer.setTranspose(12);
    // A4 plus an octave, then bent up a whole tone (full range).
    play({0x00, 0x90, 69, 100, 0x05, 0xE0, 0x7F, 0x7F, 0x05, 0xFF, 0x2F, 0});
    ticks(1);
    EXPECT_NEAR(chip.frequency(0), 880.0, 2.0);
    ticks(5);
    EXPECT_NEAR(chip.frequency(0), 880.0 * std::pow(2.0, 2.0 / 12), 3.0);
}

TEST_F(SequencerTest, ExtremeTransposeStaysOnTheChip) {
    // Pinned to the chip's lowest and highest pitch.
    sequencer.setTranspose(-32768);
    play({0x00, 0x90, 60, 100, 0x05, 0xFF, 0x2F, 0});
    ticks(1);
    EXPECT_EQ(chip.keysOn(), 1);
    // In block 0 one pitch step is about 0.05 Hz, so staying under 1 Hz needs the lowest block and
    // a pitch number of at most 21.
    EXPECT_LT(chip.frequency(0), 1.0);
    sequencer.setTranspose(32767);
    // The first song is still playing here. A single key on afterwards also shows that a new start
    // drops the old note.
    play({0x00, 0x90, 60, 100, 0x05, 0xFF, 0x2F, 0});
    ticks(1);
    EXPECT_EQ(chip.keysOn(), 1);
    // The top of the chip is 1023 * 49716 / 8192, about 6208 Hz, so only block 7 with a pitch
    // number near its maximum passes.
    EXPECT_GT(chip.frequency(0), 6000.0);
}

TEST_F(SequencerTest, EndOfTrackEndsTheSongAndSilences) {
    // The end event is due on tick 4. The note bytes behind it must stay unread, and the note
    // still held must be released by the end itself, as no note-off is given.
    play({0x00, 0x90, 60, 100, 0x03, 0xFF, 0x2F, 0x00, 0x00, 0x90, 62, 100});
    ticks(3);
    EXPECT_TRUE(sequencer.playing());
    ticks(1);
    EXPECT_FALSE(sequencer.playing());
    EXPECT_EQ(chip.keysOn(), 0);
    ticks(10);
    EXPECT_EQ(chip.keysOn(), 0);  // nothing after the end is played
}

TEST_F(SequencerTest, MusicRunningOutEndsTheSong) {
    // The note-on lacks its velocity byte, so it must end the song instead of reading past the
    // data.
    play({0x00, 0x90, 60});  // truncated event
    ticks(1);
    EXPECT_FALSE(sequencer.playing());
    EXPECT_EQ(statuses.back(), 0);
}

TEST_F(SequencerTest, ProgramChangeSelectsTheInstrument) {
    // Instruments take 16 bytes each. Byte 0 of an instrument reaches register 0x20 and byte 10
    // reaches 0xC0 when it plays on voice 0.
    std::vector<uint8_t> table(3 * 16, 0);
    table[2 * 16 + 0] = 0x2A;  // instrument 2, modulator characteristic
    table[2 * 16 + 10] = 0x0B;
    sequencer.setInstruments(table.data(), 3);
    // 0xC1 takes a single data byte, so the next 0x00 is already a delta. The note on channel 1
    // then loads instrument 2 on the same tick.
    play({0x00, 0xC1, 0x02, 0x00, 0x91, 60, 100, 0x05, 0xFF, 0x2F, 0});
    ticks(1);
    EXPECT_EQ(sequencer.channelProgram(1), 2);
    EXPECT_EQ(chip.registers[0x20], 0x2A);
    EXPECT_EQ(chip.registers[0xC0], 0x0B);
}

TEST_F(SequencerTest, EachChannelStartsWithItsOwnInstrument) {
    std::vector<uint8_t> table(4 * 16, 0);
    for (int i = 0; i < 4; ++i) table[i * 16] = static_cast<uint8_t>(0x10 + i);
    sequencer.setInstruments(table.data(), 4);
    // Channel 3 plays without a program change, so it must use instrument 3, whose first byte is
    // 0x13.
    play({0x00, 0x93, 60, 100, 0x05, 0xFF, 0x2F, 0});
    ticks(1);
    EXPECT_EQ(chip.registers[0x20], 0x13);
}

TEST_F(SequencerTest, RhythmModeStrikesPercussion) {
    // Rhythm on, bass drum (channel 11) and hi-hat (channel 15), then off again.
    play({0x00, 0xB0, 0x67, 0x01, 0x00, 0x9B, 36,   100,  0x00, 0x9F, 36,   100,
          0x04, 0x9B, 36,   0,    0x04, 0xB0, 0x67, 0x00, 0x04, 0xFF, 0x2F, 0});
    ticks(1);
    EXPECT_TRUE(sequencer.rhythmMode());
    // 0x20 switches rhythm mode on, 0x10 strikes the bass drum and 0x01 the hi-hat. Four ticks
    // later the velocity 0 event clears 0x10 alone.
    EXPECT_EQ(chip.registers[0xBD], 0x20 | 0x10 | 0x01);
    ticks(4);
    EXPECT_EQ(chip.registers[0xBD], 0x20 | 0x01);
    ticks(4);
    EXPECT_FALSE(sequencer.rhythmMode());
    EXPECT_EQ(chip.registers[0xBD] & 0x20, 0);
}

TEST_F(SequencerTest, RhythmModeLeavesSixMelodicVoices) {
    std::vector<uint8_t> music = {0x00, 0xB0, 0x67, 0x01};
    // Nine notes fall on the same tick. Voices 6 to 8 make the drum sounds in rhythm mode, so the
    // key count must stop at six and those three must not be keyed.
    for (int n = 0; n < 9; ++n) music.insert(music.end(), {0x00, 0x90, uint8_t(60 + n), 100});
    music.insert(music.end(), {0x05, 0xFF, 0x2F, 0});
    play(music);
    ticks(1);
    EXPECT_EQ(chip.keysOn(), 6);
    for (int v = 6; v < 9; ++v) EXPECT_FALSE(chip.keyOn(v)) << v;
}

TEST_F(SequencerTest, TenthNoteStealsTheOldestVoice) {
    std::vector<uint8_t> music;
    for (int n = 0; n < 10; ++n) music.insert(music.end(), {0x01, 0x90, uint8_t(50 + n), 100});
    music.insert(music.end(), {0x05, 0xFF, 0x2F, 0});
    play(music);
    // The notes have delta 1 each, so the first sounds on tick 2 and the tenth on tick 11.
    ticks(11);
    EXPECT_EQ(chip.keysOn(), 9);
    // The first note (D3, ~147 Hz) has gone; the last (B3, ~247 Hz) sounds.
    bool lowest = false, newest = false;
    for (int v = 0; v < 9; ++v) {
        // Looks at the pitch whether or not the key is down, so the stolen voice has to be
        // retuned. Neighbouring notes are over 8 Hz away and can't be mistaken for these two.
        if (std::abs(chip.frequency(v) - 146.8) < 1.0) lowest = true;
        if (std::abs(chip.frequency(v) - 246.9) < 1.0) newest = chip.keyOn(v);
    }
    EXPECT_FALSE(lowest);
    EXPECT_TRUE(newest);
}

TEST_F(SequencerTest, MarkerControllerReachesTheStatus) {
    play({0x00, 0xB0, 0x66, 0x07, 0x02, 0xFF, 0x2F, 0});
    ticks(3);
    EXPECT_EQ(statuses, (std::vector<uint8_t>{0xFF, 0x07, 0}));
}

TEST_F(SequencerTest, SysexAndMetaEventsAreSkipped) {
    // The sysex event carries its length, 3, and the text event its length, 2. A wrong skip would
    // take payload such as 'h' for a delta, and the note would not sound on the first tick.
    play({0x00, 0xF0, 0x03, 1,    2,  0xF7, 0x00, 0xFF, 0x01, 0x02,
          'h',  'i',  0x00, 0x90, 60, 100,  0x02, 0xFF, 0x2F, 0});
    ticks(1);
    EXPECT_EQ(chip.keysOn(), 1);
    EXPECT_TRUE(sequencer.playing());
}

TEST_F(SequencerTest, StopAndResetSilence) {
    // The end is 127 ticks away, so the silence comes from stop, and in the second half from
    // reset.
    play({0x00, 0x90, 60, 100, 0x7F, 0xFF, 0x2F, 0});
    ticks(1);
    sequencer.stop();
    EXPECT_FALSE(sequencer.playing());
    EXPECT_EQ(chip.keysOn(), 0);
    EXPECT_EQ(statuses.back(), 0);
    play({0x00, 0x90, 60, 100, 0x7F, 0xFF, 0x2F, 0});
    ticks(1);
    sequencer.reset();
    EXPECT_EQ(chip.keysOn(), 0);
}

TEST_F(SequencerTest, RandomBytesNeverHangOrCrash) {
    // A fixed seed makes a failing round repeatable. The sequencer is shared by all rounds, so
    // each song starts from whatever state the previous bytes left, and the length may be 0.
    std::mt19937 random(1234);
    for (int round = 0; round < 300; ++round) {
        std::vector<uint8_t> music(random() % 200);
        for (uint8_t &byte : music) byte = static_cast<uint8_t>(random());
        // Small delta times so that the stream is used up quickly.
        for (size_t i = 0; i < music.size(); i += 5) music[i] &= 0x03;
        play(music);
        // The tick limit bounds a round whose bytes still form long deltas.
        for (int t = 0; t < 5000 && sequencer.playing(); ++t) sequencer.tick();
        EXPECT_LE(chip.keysOn(), 9);
    }
}

// Every register write in order, to compare two runs of the same music.
class LoggingChip : public Chip {
public:
    // Packs register and value into one number, so 0x2A written to 0x20 is logged as 0x202A.
    void write(uint8_t reg, uint8_t value) override { writes.push_back(reg << 8 | value); }
    std::vector<int> writes;
};

// Advancing by many ticks at once must leave the same trace as ticking one
// by one: at each stop the same writes, statuses and playing state.
TEST(SequencerAdvance, ManyTicksAtOnceMatchSingleTicks) {
    std::mt19937 random(99);
    // Seven bits per byte, high byte first: 0x81 0x9C 0x20 is 1 * 16384 + 28 * 128 + 32 = 20000.
    std::vector<std::vector<uint8_t>> songs = {
        // Deltas of 0, 1, 127, 128 (two bytes) and 20000 (three bytes).
        {0x00, 0x90, 60, 100, 0x01, 0x80, 60, 0, 0x7F, 0x90, 62, 90, 0x81, 0x00, 0xB0, 0x66, 3,
         0x81, 0x9C, 0x20, 0x90, 64, 80, 0x00, 0xFF, 0x2F, 0x00},
        // Ends without an end-of-track event, in the middle of a delta.
        {0x05, 0x90, 60, 100, 0x83},
    };
    for (int round = 0; round < 40; ++round) {
        std::vector<uint8_t> music(random() % 300);
        for (uint8_t &byte : music) byte = static_cast<uint8_t>(random());
        songs.push_back(music);
    }
    for (size_t s = 0; s < songs.size(); ++s) {
        LoggingChip oneChip, manyChip;
        Sequencer one(oneChip), many(manyChip);
        std::vector<uint8_t> oneStatus, manyStatus;
        one.onStatus = [&](uint8_t value) { oneStatus.push_back(value); };
        many.onStatus = [&](uint8_t value) { manyStatus.push_back(value); };
        one.start(songs[s]);
        many.start(songs[s]);
        for (int stop = 0; stop < 60 && one.playing(); ++stop) {
            // Every third stop advances by 0 to 3 ticks, to land close to single events and to try
            // a count of 0. The others go up to 29999 ticks and can cross many events, or the end
            // of the song, in one call.
            uint32_t count = stop % 3 == 0 ? random() % 4 : random() % 30000;
            for (uint32_t t = 0; t < count; ++t) one.tick();
            many.advance(count);
            // The logs hold the whole run so far, so the comparison covers order as well as
            // values. It is fatal because every later stop would differ too.
            ASSERT_EQ(manyChip.writes, oneChip.writes) << "song " << s << " stop " << stop;
            ASSERT_EQ(manyStatus, oneStatus) << "song " << s << " stop " << stop;
            ASSERT_EQ(many.playing(), one.playing()) << "song " << s << " stop " << stop;
        }
    }
}

}  // namespace
}  // namespace fmdriver
