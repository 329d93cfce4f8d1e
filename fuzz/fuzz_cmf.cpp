// Any bytes as driver input for the sequencer: the first bytes choose the
// clock divisor, the transposition and the instrument count, then come the
// instrument table and the music data. Input that starts with "CTMF" is taken
// as a whole CMF file instead, the way the driver's renderer reads one. The
// first events sound through the clock and the emulated chip; then the song
// runs to its end or stops after a bounded number of clock ticks.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#include "fmdriver/cmf.h"
#include "fmdriver/synth.h"

namespace {

// About 43 seconds of a song at 96 ticks a second: every kind of event and
// the voice allocation come round long before. The ticks between events are
// counted off at once, so an input costs what its events cost.
constexpr uint64_t tickLimit = 4096;
// Frames computed by the chip: the first events sounding, with the clock
// mapping ticks to frames at the input's divisor.
constexpr int block = 16;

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
    synth->render(samples, block);
    sequencer.advance(tickLimit);
    sequencer.stop();
    if (sequencer.playing() || sequencer.soundingVoices() != 0) __builtin_trap();
    return 0;
}
