// Any bytes as driver input for the sequencer: the first bytes choose the
// clock divisor, the transposition and the instrument count, then come the
// instrument table and the music data. Input that starts with "CTMF" is taken
// as a whole CMF file instead, the way the driver's renderer reads one. The
// music runs to its end or for a bounded number of clock ticks.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#include "fmdriver/cmf.h"
#include "fmdriver/synth.h"

namespace {

constexpr int64_t tickLimit = 50000;
constexpr int block = 64;

struct Setup {
    uint16_t divisor = 0;
    int transpose = 0;
    const uint8_t *instruments = nullptr;
    size_t instrumentCount = 0;
    std::vector<uint8_t> music;
};

bool fromCmfFile(const uint8_t *data, size_t size, Setup &setup) {
    std::vector<uint8_t> file(data, data + size);
    fmdriver::CmfHeader header;
    if (!fmdriver::parseCmfHeader(file, header)) return false;
    uint16_t ticks = header.ticksPerSecond ? header.ticksPerSecond : 96;
    setup.divisor = static_cast<uint16_t>(fmdriver::timerFrequency / ticks);
    setup.instruments = data + header.instrumentOffset;
    setup.instrumentCount = header.instrumentCount;
    setup.music.assign(file.begin() + header.musicOffset, file.end());
    return true;
}

bool fromRawParts(const uint8_t *data, size_t size, Setup &setup) {
    if (size < 4) return false;
    setup.divisor = static_cast<uint16_t>(data[0] | data[1] << 8);
    setup.transpose = static_cast<int8_t>(data[2]);
    size_t count = data[3];
    data += 4;
    size -= 4;
    count = std::min(count, size / fmdriver::instrumentSize);
    setup.instruments = data;
    setup.instrumentCount = count;
    size_t table = count * fmdriver::instrumentSize;
    setup.music.assign(data + table, data + size);
    return true;
}

// Ticks per rendered frame grow as the divisor shrinks; bound the ticks, not the frames.
int64_t frameLimit(uint16_t divisor) {
    uint16_t d = divisor ? divisor : fmdriver::defaultClockDivisor;
    return tickLimit * d * fmdriver::oplSampleRate / fmdriver::timerFrequency + block;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    Setup setup;
    bool cmf = size >= 4 && std::memcmp(data, "CTMF", 4) == 0;
    if (!(cmf ? fromCmfFile(data, size, setup) : fromRawParts(data, size, setup))) return 0;
    static fmdriver::Synth *synth = new fmdriver::Synth;
    fmdriver::Sequencer &sequencer = synth->sequencer();
    sequencer.reset();
    synth->setClockDivisor(setup.divisor);
    sequencer.setTranspose(setup.transpose);
    sequencer.setInstruments(setup.instruments, setup.instrumentCount);
    sequencer.start(std::move(setup.music));
    int16_t samples[2 * block];
    int64_t frames = frameLimit(setup.divisor);
    // The first block is computed by the chip, the rest only moves time on.
    synth->render(samples, block);
    for (int64_t done = block; sequencer.playing() && done < frames; done += 4096) {
        synth->render(nullptr, 4096);
    }
    sequencer.stop();
    if (sequencer.playing() || sequencer.soundingVoices() != 0) __builtin_trap();
    return 0;
}
