// The song compiler, the shipped songs and the WAV rendering of CMF files.
#include "fmdriver/songs.h"

#include <gtest/gtest.h>
#include <sys/wait.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "fmdriver/cmf.h"
#include "fmdriver/render.h"
#include "fmdriver/sequencer.h"

namespace fmdriver {
namespace {

// Compiles song text to CMF bytes, counts how long CMF music runs, and renders files to WAV to
// measure the result. Durations of compiled and shipped songs come from ticking a sequencer on
// this chip, which drops all writes because only time and voice use matter there. The rendering
// tests instead write a WAV file to the temporary directory, read it back and judge it by rate,
// length, loudness and peak, since exact samples would tie them to the synthesis.
class NullChip : public Chip {
public:
    void write(uint8_t, uint8_t) override {}
};

// A file that can't be opened gives an empty vector, which the callers notice through a failed
// header check or an all-zero WavInfo.
std::vector<uint8_t> readFile(const std::string &path) {
    std::ifstream in(path, std::ios::binary);
    return std::vector<uint8_t>((std::istreambuf_iterator<char>(in)), {});
}

// Plays a whole file through the sequencer; the number of ticks until its end.
long ticksUntilEnd(const std::vector<uint8_t> &file, int *maxVoices = nullptr) {
    CmfHeader header;
    if (!parseCmfHeader(file, header)) return -1;
    NullChip chip;
    Sequencer sequencer(chip);
    sequencer.setInstruments(file.data() + header.instrumentOffset, header.instrumentCount);
    // The music has no length of its own here; it runs from its offset to the end of the file.
    sequencer.start(std::vector<uint8_t>(file.begin() + header.musicOffset, file.end()));
    long ticks = 0;
    // The limit lets a song that never ends return a huge count instead of hanging the test.
    for (; sequencer.playing() && ticks < 10'000'000; ++ticks) {
        sequencer.tick();
        if (maxVoices) *maxVoices = std::max(*maxVoices, sequencer.soundingVoices());
    }
    return ticks;
}

// The note d4 has no length and takes over the 4 of the note before, so channel 0 has 1/4 + 1/4 +
// 1/2, one bar. That equals the whole-note chord on channel 2, as the channels of a part must be
// equally long.
const char *smallSong = R"(# a test song
title Test
tempo 120
ticks 96
instrument piano 01 01 1a 08 f2 f3 54 54 00 00 06
channel 0 piano
channel 2 piano
part a
0: c4/4 d4 e4/2      # a comment
2: c3+g3/1
end
song a a
)";

TEST(SongCompiler, WritesAPlayableCmf) {
    std::vector<uint8_t> cmf;
    std::string error;
    ASSERT_TRUE(compileSong(smallSong, cmf, error)) << error;
    CmfHeader header;
    ASSERT_TRUE(parseCmfHeader(cmf, header));
    EXPECT_EQ(header.ticksPerSecond, 96);
    // 120 beats a minute are 2 a second, and 96 ticks a second shared by 2 beats give 48 per
    // quarter.
    EXPECT_EQ(header.ticksPerQuarter, 48);
    EXPECT_EQ(header.instrumentCount, 1);
    // The table has one byte per channel from offset 20. Channel 1 has no notes in the song and
    // must stay 0.
    EXPECT_EQ(cmf[20 + 0], 1);  // channels in use
    EXPECT_EQ(cmf[20 + 1], 0);
    // The two bars are 8 quarters of 48 ticks; the extra 1 is the tick that reads the end event.
    EXPECT_EQ(cmf[20 + 2], 1);
    // Two bars of 4/4 at 120 beats a minute: 4 seconds, 384 ticks.
    EXPECT_EQ(ticksUntilEnd(cmf), 384 + 1);
}

TEST(SongCompiler, RefusesBadText) {
    struct Case {
        const char *text;
        const char *error;
    };
    // Each text holds one mistake and is paired with a fragment of the message it must cause. In
    // the first, channel 0 lasts a quarter and channel 1 a half.
    const Case cases[] = {
        {"part a\n0: c4/4\n1: c4/2\nend\nsong a\n", "channel 1 of part a"},
        {"part a\n0: h4/4\nend\nsong a\n", "bad note h4"},
        {"part a\n0: c4/5\nend\nsong a\n", "bad length 5"},
        {"channel 0 organ\n", "unknown instrument organ"},
        {"instrument x 01 02\n", "11 bytes"},
        {"part a\n0: c4\n", "has no end"},
        {"song b\n", "unknown part b"},
        {"0: c4\n", "outside a part"},
        {"tempo 0\n", "bad tempo"},
        {"fanfare\n", "unknown word"},
    };
    for (const Case &c : cases) {
        std::vector<uint8_t> cmf;
        std::string error;
        EXPECT_FALSE(compileSong(c.text, cmf, error)) << c.text;
        // Looks for the fragment anywhere in the message, so wording around it may change freely.
        EXPECT_NE(error.find(c.error), std::string::npos) << c.text << " -> " << error;
    }
}

TEST(ShippedSongs, LongEnoughAndWithinTheVoices) {
    for (const char *name : {"voc1.cmf", "voc2.cmf", "voc3.cmf"}) {
        std::vector<uint8_t> file = readFile(std::string(VERBORA_GAME_DIR) + "/" + name);
        CmfHeader header;
        ASSERT_TRUE(parseCmfHeader(file, header)) << name;
        EXPECT_LE(header.instrumentCount, 128);
        // Reset for each file, because ticksUntilEnd keeps the larger of the old and new value.
        int voices = 0;
        double seconds = double(ticksUntilEnd(file, &voices)) / header.ticksPerSecond;
        EXPECT_LE(voices, Sequencer::voiceCount) << name;
        // The third song is exempt from the one-minute minimum but not from the upper limit.
        if (std::string(name) != "voc3.cmf") {
            EXPECT_GE(seconds, 60.0) << name;
        }
        EXPECT_LT(seconds, 600.0) << name;
    }
}

// The zero defaults double as the result for a file that isn't a usable WAV, so the checks on rate
// and loudness fail for it.
struct WavInfo {
    int rate = 0, channels = 0;
    double seconds = 0, rms = 0;
    int peak = 0;
};

// Expects 16-bit samples right behind a 44-byte header and takes channels and rate from their
// fixed places, 22 and 24.
WavInfo readWav(const std::string &path) {
    std::vector<uint8_t> bytes = readFile(path);
    WavInfo info;
    if (bytes.size() < 44 || std::string(bytes.begin(), bytes.begin() + 4) != "RIFF") return info;
    info.channels = bytes[22];
    info.rate = bytes[24] | bytes[25] << 8 | bytes[26] << 16;
    // Counts the samples of both channels together, hence the division by channels for the
    // duration: 4 seconds of stereo at 49716 Hz are 397728 samples.
    size_t samples = (bytes.size() - 44) / 2;
    double sum = 0;
    for (size_t i = 0; i < samples; ++i) {
        // The cast restores the sign; bytes FF FF would otherwise count as 65535 instead of -1.
        auto value = static_cast<int16_t>(bytes[44 + 2 * i] | bytes[45 + 2 * i] << 8);
        sum += double(value) * value;
        // Widened before taking the absolute value, since 32768 doesn't fit in 16 bits. Clipping
        // at either end therefore fails a limit of "below 32767".
        info.peak = std::max(info.peak, std::abs(int(value)));
    }
    info.seconds = double(samples) / info.channels / info.rate;
    info.rms = samples ? std::sqrt(sum / samples) : 0;
    return info;
}

TEST(Render, FixturesPlayForTheirLength) {
    struct Case {
        const char *file;
        double seconds;
    };
    // melodic: 384 ticks at 96/s; rhythm: 192 ticks at 48/s; version10: 120 ticks at 60/s.
    const Case cases[] = {{"melodic.cmf", 4.0}, {"rhythm.cmf", 4.0}, {"version10.cmf", 2.0}};
    for (const Case &c : cases) {
        std::string input = std::string(VERBORA_FIXTURES) + "/cmf/" + c.file;
        // All cases reuse this path, so each file has to be measured before the next one is
        // rendered.
        std::string output = testing::TempDir() + "/render.wav";
        std::string reason;
        ASSERT_TRUE(renderCmfToWav(input, output, &reason)) << reason;
        WavInfo wav = readWav(output);
        EXPECT_EQ(wav.rate, oplSampleRate);
        EXPECT_EQ(wav.channels, 2);
        EXPECT_NEAR(wav.seconds, c.seconds, 0.02) << c.file;
        EXPECT_GT(wav.rms, 300) << c.file;     // audible
        EXPECT_LT(wav.peak, 32767) << c.file;  // not clipped
    }
}

TEST(Render, RefusesWhatIsNotCmf) {
    std::string bad = testing::TempDir() + "/bad.cmf";
    // The stream is a temporary and closes at the end of the statement, so the bytes are on disk
    // before the renderer opens the file.
    std::ofstream(bad) << "CTMX and then some more bytes to pass the header size ......";
    std::string reason;
    EXPECT_FALSE(renderCmfToWav(bad, testing::TempDir() + "/x.wav", &reason));
    EXPECT_NE(reason.find("not a CMF file"), std::string::npos);
    EXPECT_FALSE(renderCmfToWav("/nonexistent.cmf", testing::TempDir() + "/x.wav", &reason));
    // A header whose instrument block lies past the end of the file.
    std::vector<uint8_t> file(40, 0);
    std::copy_n("CTMF", 4, file.begin());
    // Byte 6 puts the instrument block at offset 255 and byte 36 asks for 5 instruments, in a file
    // of 40 bytes.
    file[4] = 0x01, file[5] = 0x01, file[6] = 0xFF, file[36] = 5;
    std::ofstream(bad, std::ios::binary).write(reinterpret_cast<char *>(file.data()), 40);
    EXPECT_FALSE(renderCmfToWav(bad, testing::TempDir() + "/x.wav", &reason));
}

TEST(Render, DriverProgramRendersASong) {
    std::string output = testing::TempDir() + "/voc3.wav";
    std::string command = std::string(VERBORA_GAME_DIR) + "/sbfmdrv.com --render " +
                          VERBORA_GAME_DIR + "/voc3.cmf " + output;
    int status = std::system(command.c_str());
    // The exit code means something only when the program ended by itself and not by a signal, so
    // this is checked first.
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
    WavInfo wav = readWav(output);
    EXPECT_GT(wav.seconds, 5.0);
    EXPECT_GT(wav.rms, 300);
}

}  // namespace
}  // namespace fmdriver
