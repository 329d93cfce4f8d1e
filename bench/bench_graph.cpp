// The software BGI: primitives, stroked text and image transfer on the
// 640 x 480 framebuffer, drawn as the game draws its screens.
#include <benchmark/benchmark.h>

#include <vector>

#include "bench/bench_support.h"
#include "platform/graphics/graph.h"

namespace {

using namespace platform;

// Times single drawing calls with Google Benchmark. Each function starts the graphics, sets up its
// colours, styles and buffers, and then enters the loop over state, whose body alone is timed; a
// style set inside the loop is therefore part of the figure. Where a benchmark is registered with
// Arg, state.range(0) carries that value and picks the pattern, width, radius, font or transfer
// mode. SetItemsProcessed turns iterations into a rate, here pixels per second.
void BM_BarFullScreen(benchmark::State &state) {
    bench::startGraphics();
    int pattern = static_cast<int>(state.range(0));
    for (auto _ : state) {
        SetFillStyle(pattern, Blue);
        Bar(0, 0, 639, 479);
    }
    state.SetItemsProcessed(state.iterations() * 640 * 480);
}
BENCHMARK(BM_BarFullScreen)->Arg(SolidFill)->Arg(CloseDotFill);

void BM_ClearDevice(benchmark::State &state) {
    bench::startGraphics();
    for (auto _ : state) ClearDevice();
}
BENCHMARK(BM_ClearDevice);

void BM_Lines(benchmark::State &state) {
    bench::startGraphics();
    SetColor(White);
    SetLineStyle(SolidLn, 0, static_cast<int>(state.range(0)));
    for (auto _ : state) {
        // The fan sweeps through shallow and steep slopes: i = 0 runs 639 pixels across, i = 53
        // only 3, and i = 99 runs 549 back the other way, all over the full height.
        for (int i = 0; i < 100; ++i) Line(i * 6, 0, 639 - i * 6, 479);
    }
    state.SetItemsProcessed(state.iterations() * 100);
}
BENCHMARK(BM_Lines)->Arg(NormWidth)->Arg(ThickWidth);

void BM_Rectangle(benchmark::State &state) {
    bench::startGraphics();
    SetColor(Yellow);
    for (auto _ : state) Rectangle(20, 20, 619, 459);
}
BENCHMARK(BM_Rectangle);

void BM_Circle(benchmark::State &state) {
    bench::startGraphics();
    SetColor(LightGreen);
    for (auto _ : state) Circle(320, 240, 100);
}
BENCHMARK(BM_Circle);

// A pie of the score panel: six slices of radius 25.
void BM_PieSlices(benchmark::State &state) {
    bench::startGraphics();
    for (auto _ : state) {
        // One iteration is the whole pie, 0 to 360 degrees in steps of 60. The fill is set per
        // slice because each has its own colour.
        for (int j = 0; j < 6; ++j) {
            SetFillStyle(SolidFill, j + 1);
            PieSlice(320, 240, 60 * j, 60 * (j + 1), 25);
        }
    }
}
BENCHMARK(BM_PieSlices);

void BM_FillEllipse(benchmark::State &state) {
    bench::startGraphics();
    SetFillStyle(SolidFill, Brown);
    int radius = static_cast<int>(state.range(0));
    for (auto _ : state) FillEllipse(320, 240, radius, radius);
}
BENCHMARK(BM_FillEllipse)->Arg(4)->Arg(15)->Arg(200);

void BM_FillPoly(benchmark::State &state) {
    bench::startGraphics();
    SetFillStyle(SolidFill, Red);
    // The outline is concave, so a row can cross more than two edges: y = 400 meets four and fills
    // two separate spans. The count passed to FillPoly must match these ten points.
    const PointType star[] = {{320, 40},  {370, 200}, {540, 200}, {400, 290}, {460, 450},
                              {320, 350}, {180, 450}, {240, 290}, {100, 200}, {270, 200}};
    for (auto _ : state) FillPoly(10, star);
}
BENCHMARK(BM_FillPoly);

// A question line: 47 characters at Small 6 stretched 3/2 x 2/1.
void BM_OutTextQuestionLine(benchmark::State &state) {
    bench::startGraphics();
    SetColor(White);
    SetTextStyle(SmallFont, HorizDir, UserCharSize);
    SetUserCharSize(3, 2, 2, 1);
    for (auto _ : state) OutTextXY(100, 200, "Which word means a small stream of running wat");
    state.SetItemsProcessed(state.iterations() * 47);
}
BENCHMARK(BM_OutTextQuestionLine);

void BM_OutTextEachFont(benchmark::State &state) {
    bench::startGraphics();
    SetColor(White);
    SetTextStyle(static_cast<int>(state.range(0)), HorizDir, 4);
    for (auto _ : state) OutTextXY(10, 200, "Board Game");
}
BENCHMARK(BM_OutTextEachFont)
    ->Arg(DefaultFont)
    ->Arg(TriplexFont)
    ->Arg(SmallFont)
    ->Arg(SansSerifFont)
    ->Arg(GothicFont)
    ->Arg(SimplexFont)
    ->Arg(TriplexScrFont);

void BM_TextWidth(benchmark::State &state) {
    bench::startGraphics();
    SetTextStyle(TriplexFont, HorizDir, 4);
    // The width is not used otherwise, so DoNotOptimize keeps the call from being dropped.
    for (auto _ : state) benchmark::DoNotOptimize(TextWidth("Questions and Answers"));
}
BENCHMARK(BM_TextWidth);

// Saving and restoring the area under a dialog box (300 x 120).
void BM_GetImage(benchmark::State &state) {
    bench::startGraphics();
    // Corners are inclusive: 100 to 399 by 100 to 219 is 300 x 120. The buffer must be sized for
    // the same rectangle that GetImage copies.
    std::vector<uint8_t> buffer(ImageSize(100, 100, 399, 219));
    for (auto _ : state) GetImage(100, 100, 399, 219, buffer.data());
}
BENCHMARK(BM_GetImage);

void BM_PutImage(benchmark::State &state) {
    bench::startGraphics();
    std::vector<uint8_t> buffer(ImageSize(100, 100, 399, 219));
    SetFillStyle(CloseDotFill, LightCyan);
    Bar(100, 100, 399, 219);
    GetImage(100, 100, 399, 219, buffer.data());
    int op = static_cast<int>(state.range(0));
    // With XORPut the screen alternates: a second put of the same image restores what the first
    // one changed.
    for (auto _ : state) PutImage(120, 130, buffer.data(), op);
}
BENCHMARK(BM_PutImage)->Arg(CopyPut)->Arg(XORPut);

// The widest image a 64 KiB buffer holds: 640 x 200.
void BM_PutImageScreenBand(benchmark::State &state) {
    bench::startGraphics();
    std::vector<uint8_t> buffer(ImageSize(0, 0, 639, 199));
    GetImage(0, 0, 639, 199, buffer.data());
    // Lands on rows 240 to 439, wholly on the screen and clear of the source rows 0 to 199.
    for (auto _ : state) PutImage(0, 240, buffer.data(), CopyPut);
}
BENCHMARK(BM_PutImageScreenBand);

}  // namespace

BENCHMARK_MAIN();
