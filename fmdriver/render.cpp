// One-shot rendering of a song.
#include "fmdriver/render.h"

#include <string>
#include <vector>

#include "files/regular_file.h"
#include "fmdriver/cmf.h"
#include "fmdriver/synth.h"
#include "fmdriver/wav.h"

namespace fmdriver {

namespace {

constexpr int maxSeconds = 30 * 60;  // a file that never ends is cut off here
constexpr std::size_t maxSongBytes = 1u << 20;

bool fail(std::string *reason, const std::string &text) {
    if (reason) *reason = text;
    return false;
}

}  // namespace

// Checks the whole song before it opens the output, so a rejected input leaves an existing output
// file alone. A song cut off at the time limit still answers true.
bool renderCmfToWav(const std::string &input, const std::string &output, std::string *reason,
                    OplEmulator emulator) {
    // At most 1 MiB, the most music the driver plays.
    std::string bytes;
    if (std::string problem = files::readRegularFile(input, maxSongBytes, bytes);
        !problem.empty()) {
        return fail(reason, input + ": cannot be read (" + problem + ")");
    }
    std::vector<uint8_t> file(bytes.begin(), bytes.end());
    CmfHeader header;
    if (!parseCmfHeader(file, header)) return fail(reason, input + ": not a CMF file");
    if (header.instrumentCount > 128) return fail(reason, input + ": too many instruments");

    Synth synth(oplSampleRate, emulator);
    Sequencer &sequencer = synth.sequencer();
    // A header with 0 ticks would make the next line divide by zero, so 96 stands in for it.
    uint16_t ticks = header.ticksPerSecond ? header.ticksPerSecond : 96;
    synth.setClockDivisor(static_cast<uint16_t>(timerFrequency / ticks));
    sequencer.setInstruments(file.data() + header.instrumentOffset, header.instrumentCount);
    sequencer.start(std::vector<uint8_t>(file.begin() + header.musicOffset, file.end()));

    WavWriter wav;
    if (!wav.open(output, oplSampleRate, 2)) {
        return fail(reason, output + ": cannot be written (" + wav.problem() + ")");
    }
    constexpr int block = 512;
    std::vector<int16_t> buffer(block * 2);
    int64_t limit = int64_t{maxSeconds} * oplSampleRate;
    // The song's end and the limit are tested between blocks, so the file holds a multiple of 512
    // frames, and the rest of the block in which the music stops is still written. Unlike Player,
    // it adds no second of dying notes.
    for (int64_t done = 0; sequencer.playing() && done < limit; done += block) {
        std::fill(buffer.begin(), buffer.end(), 0);
        synth.render(buffer.data(), block);
        if (!wav.write(buffer.data(), buffer.size()))
            return fail(reason, output + ": write failed");
    }
    // Closing can fail after every write has worked, so success is reported after it.
    if (!wav.close()) return fail(reason, output + ": write failed");
    return true;
}

}  // namespace fmdriver
