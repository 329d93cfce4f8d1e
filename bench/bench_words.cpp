// The eight category word lists: reading all files (cached) and parsing one.
#include <benchmark/benchmark.h>

#include <string_view>
#include <vector>

#include "bench/bench_support.h"
#include "words/wordlists.h"

namespace {

// Times the word lists at two levels: loadWordLists as a whole, which needs the game directory
// entered first, and parseWordList on a single file already held in memory, so that its figure
// leaves out file access.
void BM_LoadWordLists(benchmark::State &state) {
    bench::startGraphics();
    bench::enterGameDirectory();
    for (auto _ : state) {
        words::loadWordLists();
        benchmark::DoNotOptimize(words::wordLists.data());
    }
}
BENCHMARK(BM_LoadWordLists)->Unit(benchmark::kMicrosecond);

void BM_ParseWordList(benchmark::State &state) {
    std::vector<uint8_t> bytes = bench::readGameFile("f3.001");
    // The view borrows the vector's bytes, so the vector must live as long as the loop.
    std::string_view text(reinterpret_cast<const char *>(bytes.data()), bytes.size());
    words::WordList list;
    for (auto _ : state) {
        words::parseWordList(text, list);
        benchmark::DoNotOptimize(list.data());
    }
    state.SetBytesProcessed(state.iterations() * bytes.size());
}
BENCHMARK(BM_ParseWordList)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
