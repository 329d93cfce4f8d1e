// The speaker's square wave rendered offline, the way the audio callback
// renders it: changes stamped on a clock, buffers asked for by a device
// whose callbacks come early, late or in bursts. Every edge of every tune
// must land on its sample.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <random>
#include <thread>
#include <vector>

#include "platform/window/speaker.h"

namespace {

using platform::detail::SquareWave;
using platform::detail::ToneChange;

constexpr int rate = 44100;
constexpr int64_t ms = 1'000'000;

struct Note {
    unsigned hertz;
    int64_t ms;
};

// The tunes as the game plays them: tone by tone, silence at the end.
const std::vector<std::vector<Note>> tunes = {
    {{587, 50}, {698, 50}, {880, 50}},
    {{554, 50}},
    {{1046, 50}, {0, 50}, {1046, 50}, {0, 50}, {1046, 50}},
    {{130, 350}},
    {{698, 120}, {784, 120}, {880, 120}, {1046, 300}, {880, 160}, {1046, 300}},
};

// Changes at exact clock times: each tune starts 300 ms after the last one ended.
std::vector<ToneChange> schedule(int64_t startNs) {
    std::vector<ToneChange> changes;
    int64_t at = startNs;
    for (const auto &tune : tunes) {
        at += 300 * ms;
        for (const Note &note : tune) {
            changes.push_back({at, note.hertz});
            at += note.ms * ms;
        }
        changes.push_back({at, 0});
    }
    return changes;
}

// How the device asks for buffers: the clock time of the Nth request.
struct Device {
    int samples;              // per buffer
    double periodFactor;      // request spacing against the buffer's length
    int64_t jitterNs;         // each request early or late by up to this much
    int burst;                // requests that come back to back at the start
    int64_t stampLateNs = 0;  // each change reaches the wave up to this long after its stamp
};

struct Output {
    std::vector<int16_t> samples;
    std::vector<int64_t> renderedAt;  // the clock when each buffer was rendered
};

// Renders SECONDS of output: before each buffer the callback waits as the
// wave asks, and only changes stamped by then have been pushed.
Output renderThrough(const Device &device, const std::vector<ToneChange> &changes, int64_t startNs,
                     double seconds) {
    SquareWave wave(rate);
    Output output;
    std::vector<int16_t> &out = output.samples;
    std::mt19937 random(7);
    std::uniform_int_distribution<int64_t> jitter(-device.jitterNs, device.jitterNs);
    // A game held back after waking stamps its change in the past.
    std::mt19937 held(11);
    std::uniform_int_distribution<int64_t> stampLate(0, device.stampLateNs);
    std::vector<int64_t> arrives;
    for (const ToneChange &change : changes) arrives.push_back(change.atNs + stampLate(held));
    std::size_t next = 0;
    int64_t bufferNs = device.samples * 1'000'000'000LL / rate;
    int64_t clock = startNs;
    for (int n = 0; out.size() < static_cast<std::size_t>(seconds * rate); ++n) {
        int64_t asked = startNs + static_cast<int64_t>(n * bufferNs * device.periodFactor);
        if (n < device.burst) {
            asked = startNs;
        } else {
            asked += jitter(random);
        }
        clock = std::max(clock, asked);
        auto pushUpTo = [&](int64_t now) {
            while (next < changes.size() && arrives[next] <= now) wave.push(changes[next++]);
        };
        pushUpTo(clock);
        int64_t wait = wave.waitBefore(device.samples, clock);
        clock += std::min(wait, 2 * bufferNs);  // the callback's sleep, as capped there
        pushUpTo(clock);
        std::vector<int16_t> buffer(static_cast<std::size_t>(device.samples));
        wave.render(buffer.data(), device.samples, clock);
        out.insert(out.end(), buffer.begin(), buffer.end());
        output.renderedAt.push_back(clock);
    }
    return output;
}

// An independent, sample-by-sample square wave of one tune whose first
// change lands on sample FIRST; every later change T after it on
// FIRST + (T - T0) * rate.
std::vector<int16_t> ideal(const std::vector<ToneChange> &tune, int64_t first, std::size_t count) {
    std::vector<int16_t> out(count, 0);
    unsigned hertz = 0;
    double phase = 0;
    std::size_t next = 0;
    for (std::size_t i = 0; i < count; ++i) {
        while (next < tune.size() &&
               first + (tune[next].atNs - tune[0].atNs) * rate / 1'000'000'000LL <=
                   static_cast<int64_t>(i)) {
            if (hertz == 0 && tune[next].hertz != 0) phase = 0;
            hertz = tune[next++].hertz;
        }
        if (hertz == 0) continue;
        out[i] = phase < 0.5 ? SquareWave::amplitude : -SquareWave::amplitude;
        phase += static_cast<double>(hertz) / rate;
        if (phase >= 1.0) phase -= 1.0;
    }
    return out;
}

// Sample of each start and end of sound.
std::vector<std::size_t> silenceEdges(const std::vector<int16_t> &wave) {
    std::vector<std::size_t> edges;
    for (std::size_t i = 1; i < wave.size(); ++i)
        if ((wave[i] != 0) != (wave[i - 1] != 0)) edges.push_back(i);
    return edges;
}

// The changes of the Nth tune.
std::vector<ToneChange> tuneChanges(const std::vector<ToneChange> &all, std::size_t n) {
    std::size_t from = 0;
    for (std::size_t k = 0; k < n; ++k) from += tunes[k].size() + 1;
    return {all.begin() + static_cast<std::ptrdiff_t>(from),
            all.begin() + static_cast<std::ptrdiff_t>(from + tunes[n].size() + 1)};
}

class SpeakerTiming : public ::testing::TestWithParam<Device> {};

TEST_P(SpeakerTiming, EveryEdgeOfEveryTuneOnItsSample) {
    // Stamps whole samples apart, so the ideal edges are exact.
    const int64_t start = 5'000'000'000LL;
    const Device &device = GetParam();
    std::vector<ToneChange> changes = schedule(start);
    Output output = renderThrough(device, changes, start, 4.0);
    const std::vector<int16_t> &got = output.samples;

    std::vector<std::size_t> edges = silenceEdges(got);
    ASSERT_EQ(edges.size(), 14u);  // five tunes, three beeps in one: seven sounds
    std::size_t edge = 0;
    for (std::size_t n = 0; n < tunes.size(); ++n) {
        // The tune starts in a buffer rendered no later than two buffers
        // after its first stamp; the silence before a tune takes up the slack.
        std::vector<ToneChange> tune = tuneChanges(changes, n);
        auto first = static_cast<int64_t>(edges[edge]);
        int64_t late =
            output.renderedAt[static_cast<std::size_t>(first / device.samples)] - tune[0].atNs;
        EXPECT_LE(late, 2 * device.samples * 1'000'000'000LL / rate) << "tune " << n;
        // From there on every sample is the ideal one: edges and glides.
        std::vector<int16_t> want = ideal(tune, first, got.size());
        std::vector<std::size_t> wanted = silenceEdges(want);
        for (std::size_t k = 0; k < wanted.size(); ++k, ++edge)
            EXPECT_EQ(edges[edge], wanted[k]) << "tune " << n << ", edge " << k;
        std::size_t end = wanted.back(), differing = 0;
        for (std::size_t i = static_cast<std::size_t>(first); i < end; ++i)
            differing += got[i] != want[i];
        EXPECT_EQ(differing, 0u) << "tune " << n << ": samples off the ideal wave";
    }
}

INSTANTIATE_TEST_SUITE_P(
    Devices, SpeakerTiming,
    ::testing::Values(Device{512, 1.0, 0, 1},           // steady callbacks
                      Device{512, 1.0, 4 * ms, 1},      // early and late by up to 4 ms
                      Device{512, 11.0 / 11.61, 0, 1},  // SDL's disk writer: 11 ms for 11.6
                      Device{512, 1.02, 1 * ms, 1},     // a device slower than the clock
                      Device{4096, 1.0, 2 * ms, 1},     // buffers longer than a note
                      Device{1024, 1.0, 1 * ms, 3},     // a burst to fill the device at start
                      Device{512, 11.0 / 11.61, 0, 1,   // stamps that arrive late, as far
                             platform::detail::maxLatenessNs}));  // as the clock lags

TEST(SpeakerWave, SilentWithNothingQueued) {
    SquareWave wave(rate);
    std::vector<int16_t> buffer(512, 7);
    wave.render(buffer.data(), 512, 1'000 * ms);
    for (int16_t sample : buffer) EXPECT_EQ(sample, 0);
    EXPECT_TRUE(wave.silent());
}

TEST(SpeakerWave, AToneAboveNyquistIsCappedNotAliased) {
    SquareWave wave(rate);
    wave.push({0, 40000});
    std::vector<int16_t> buffer(64);
    wave.render(buffer.data(), 64, 64 * 1'000'000'000LL / rate);
    // Half a period a sample: strictly alternating from the first sample.
    for (std::size_t i = 0; i + 1 < buffer.size(); ++i) EXPECT_EQ(buffer[i], -buffer[i + 1]);
    EXPECT_FALSE(wave.silent());
}

// The clock tones are stamped with, at a moment after the game woke from a
// Delay whose deadline was 1000 ms.
struct ClockCase {
    const char *name;
    int64_t wokeAfterNs;  // the wake-up's lateness
    int64_t sinceWakeNs;  // real time from the wake-up to the stamp
    int64_t workNs;       // of which the game ran
    int64_t behindNs;     // how far the game's clock is behind real time then
};

TEST(GameClock, OnlyTheGamesOwnWorkMovesItOnAfterADelay) {
    const ClockCase cases[] = {
        {"on time, at once", 0, 0, 0, 0},
        {"woke late", 2 * ms, 0, 0, 2 * ms},
        {"work after waking counts", 0, 3 * ms, 3 * ms, 0},
        {"held back or blocked after waking", 0, 2 * ms, ms / 10, 2 * ms - ms / 10},
        {"late and held back", 1 * ms, 2 * ms, 0, 3 * ms},
        {"never more than the hold-back", 3 * ms, 3 * ms, 0, platform::detail::maxLatenessNs},
        {"long at work after waking", 1 * ms, 500 * ms, 500 * ms, 1 * ms},
        {"long waiting after waking", 1 * ms, 500 * ms, 10 * ms, platform::detail::maxLatenessNs},
        {"woke early", -ms, 0, 0, 0},
    };
    for (const ClockCase &c : cases) {
        SCOPED_TRACE(c.name);
        const int64_t deadline = 1'000 * ms, cpuAtWake = 40 * ms;
        platform::detail::Wake wake{deadline, deadline + c.wokeAfterNs, cpuAtWake};
        int64_t now = wake.atNs + c.sinceWakeNs;
        EXPECT_EQ(platform::detail::gameClockNs(wake, now, cpuAtWake + c.workNs), now - c.behindNs);
    }
}

// Whatever the game does after waking, its clock goes forward no faster than
// real time and never falls more than maxLatenessNs behind it.
TEST(GameClock, KeepsPaceWithRealTimeAndNeverFarBehind) {
    std::mt19937 random(3);
    std::uniform_int_distribution<int64_t> step(0, 3 * ms);
    platform::detail::Wake wake{1'000 * ms, 1'001 * ms, 0};
    int64_t now = wake.atNs, cpu = 0, last = platform::detail::gameClockNs(wake, now, cpu);
    for (int i = 0; i < 2000; ++i) {
        int64_t span = step(random);
        now += span;
        if (random() % 2) cpu += span;  // at work; otherwise held back or blocked
        int64_t clock = platform::detail::gameClockNs(wake, now, cpu);
        ASSERT_GE(clock, last) << "step " << i;
        ASSERT_LE(clock - last, span) << "step " << i << ": faster than real time";
        ASSERT_GE(clock, now - platform::detail::maxLatenessNs) << "step " << i;
        ASSERT_LE(clock, now) << "step " << i;
        last = clock;
    }
}

// The processor time the clock reads is the calling thread's: it stands
// still while the thread sleeps and another thread works.
TEST(GameClock, ReadsTheCallingThreadsProcessorTime) {
    std::atomic<bool> stop{false};
    std::thread worker([&] {
        while (!stop) {
        }
    });
    int64_t before = platform::detail::threadCpuNs();
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    int64_t slept = platform::detail::threadCpuNs() - before;
    stop = true;
    worker.join();
    auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(50);
    while (std::chrono::steady_clock::now() < until) {
    }
    int64_t worked = platform::detail::threadCpuNs() - before - slept;
    EXPECT_LT(slept, 10 * ms);
    EXPECT_GT(worked, 10 * ms);
}

}  // namespace
