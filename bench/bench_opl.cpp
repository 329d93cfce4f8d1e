// Song rendering in the FM driver: the emulated chip alone, the sequencer
// alone, and whole songs of the game into WAV files (--render's path).
#include <benchmark/benchmark.h>

#include <cstdio>
#include <string>
#include <vector>

#include "bench/bench_support.h"
#include "fmdriver/chip.h"
#include "fmdriver/cmf.h"
#include "fmdriver/render.h"
#include "fmdriver/synth.h"

namespace {

using namespace fmdriver;

constexpr int block = 512;

// The chip with one note sounding: its cost does not depend on the music.
// Argument: the emulator (0 Nuked OPL3, 1 DOSBox's).
void BM_ChipRender(benchmark::State &state) {
    EmulatedChip chip(oplSampleRate, state.range(0) ? OplEmulator::dosbox : OplEmulator::nuked);
    chip.write(0x20, 0x01);
    chip.write(0x23, 0x01);
    chip.write(0x40, 0x10);
    chip.write(0x43, 0x00);
    chip.write(0x60, 0xF0);
    chip.write(0x63, 0xF0);
    chip.write(0xA0, 0x98);
    chip.write(0xB0, 0x31);
    std::vector<int16_t> buffer(block * 2);
    for (auto _ : state) {
        chip.render(buffer.data(), block);
        benchmark::DoNotOptimize(buffer.data());
    }
    state.SetItemsProcessed(state.iterations() * block);
    state.counters["x_realtime"] = benchmark::Counter(
        double(block) / oplSampleRate * state.iterations(), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_ChipRender)->Arg(0)->Arg(1)->ArgName("dosbox");

struct Song {
    CmfHeader header;
    std::vector<uint8_t> file;
};

Song loadSong(const char *name) {
    Song song;
    song.file = bench::readGameFile(name);
    if (!parseCmfHeader(song.file, song.header)) std::fprintf(stderr, "%s: not a CMF file\n", name);
    return song;
}

void startSong(Synth &synth, const Song &song) {
    uint16_t ticks = song.header.ticksPerSecond ? song.header.ticksPerSecond : 96;
    synth.setClockDivisor(static_cast<uint16_t>(timerFrequency / ticks));
    synth.sequencer().setInstruments(song.file.data() + song.header.instrumentOffset,
                                     song.header.instrumentCount);
    synth.sequencer().start(
        std::vector<uint8_t>(song.file.begin() + song.header.musicOffset, song.file.end()));
}

// One block of a game song, chip included (CHIP 1 Nuked OPL3, 2 DOSBox's)
// or time only (CHIP 0).
void BM_SynthSong(benchmark::State &state) {
    static const char *songs[] = {"voc1.cmf", "voc2.cmf", "voc3.cmf"};
    Song song = loadSong(songs[state.range(0)]);
    bool withChip = state.range(1) != 0;
    std::vector<int16_t> buffer(block * 2);
    Synth synth(oplSampleRate, state.range(1) == 2 ? OplEmulator::dosbox : OplEmulator::nuked);
    startSong(synth, song);
    for (auto _ : state) {
        if (!synth.sequencer().playing()) {
            state.PauseTiming();
            startSong(synth, song);
            state.ResumeTiming();
        }
        synth.render(withChip ? buffer.data() : nullptr, block);
        benchmark::DoNotOptimize(buffer.data());
    }
    state.counters["x_realtime"] = benchmark::Counter(
        double(block) / oplSampleRate * state.iterations(), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_SynthSong)->ArgsProduct({{0, 1, 2}, {0, 1, 2}})->ArgNames({"song", "chip"});

// The shortest game song rendered to a WAV file from start to end.
void BM_RenderSongToWav(benchmark::State &state) {
    std::string output = "/tmp/bench_opl_" + std::to_string(::getpid()) + ".wav";
    std::string input = std::string(VERBORA_GAME_DIR) + "/voc3.cmf";
    for (auto _ : state) {
        std::string reason;
        if (!renderCmfToWav(input, output, &reason)) state.SkipWithError(reason.c_str());
    }
    std::remove(output.c_str());
}
BENCHMARK(BM_RenderSongToWav)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
