// Full-screen pictures: the run-length decoding of a PCX file alone, and
// showPicture from the file (cached) to the framebuffer.
#include <benchmark/benchmark.h>

#include <array>
#include <vector>

#include "bench/bench_support.h"
#include "pictures/pcx_codec.h"
#include "pictures/pictures.h"
#include "platform/graphics/screen.h"

namespace {

using namespace pictures;

// Times picture decoding, display and encoding as separate benchmarks. The decoding and display
// benchmarks take their file from this table by the benchmark's argument, so the inclusive ranges
// 0 to 3 below must match its four entries. File reading and screen setup stay outside the timed
// loops, except that showPicture reads its own file.
const char *const pictureFiles[] = {"neon2.pic", "voc0.pic", "voc1.pic", "cross.pcx"};

void BM_DecodePcx(benchmark::State &state) {
    std::vector<uint8_t> bytes = bench::readGameFile(pictureFiles[state.range(0)]);
    FileBytes file{bytes.data(), bytes.size()};
    PcxHeader header = parsePcxHeader(file);
    // Decoded length of one scan line over all planes: 4 planes of 80 bytes make 320.
    std::size_t lineLength = std::size_t{header.nPlanes} * header.bytesPerLine;
    // Both bounds are inclusive, so 0 to 479 means 480 lines.
    int lines = header.yMax - header.yMin + 1;
    std::array<uint8_t, LineBufferSize> buffer{};
    for (auto _ : state) {
        // Each pass starts again just behind the header.
        std::size_t position = PcxHeaderSize;
        for (int y = 0; y < lines; ++y) decodePcxLine(file, position, lineLength, buffer);
        benchmark::DoNotOptimize(buffer.data());
    }
    state.SetBytesProcessed(state.iterations() * bytes.size());
}
BENCHMARK(BM_DecodePcx)->DenseRange(0, 3);

void BM_ShowPicture(benchmark::State &state) {
    bench::startGraphics();
    detectAdapter();
    bench::enterGameDirectory();
    const char *name = pictureFiles[state.range(0)];
    for (auto _ : state) {
        if (!showPicture(name)) state.SkipWithError("picture not read");
    }
}
BENCHMARK(BM_ShowPicture)->DenseRange(0, 3)->Unit(benchmark::kMicrosecond);

void BM_EncodePcx(benchmark::State &state) {
    bench::startGraphics();
    bench::enterGameDirectory();
    // Drawn once, untimed, so that the encoder has a real picture to read back.
    showPicture("neon2.pic");
    for (auto _ : state) {
        auto bytes = encodePcx(platform::screen::pixels(), 640, 480);
        benchmark::DoNotOptimize(bytes.data());
    }
}
BENCHMARK(BM_EncodePcx)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
