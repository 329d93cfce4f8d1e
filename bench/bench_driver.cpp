// The resident FM driver's own cost, for each emulator: CPU and wakeups per
// second with no song, CPU while the menu song plays (as a share of one core
// and as a multiple of what the emulator alone costs to render the same
// audio), and again with no song once it has ended. SDL's disk audio into
// /dev/null stands in for the sound card.
//
//   bench_driver [SECONDS]     (10 s for each figure unless told)
//   bench_driver --goal RUNS SECONDS
//
// --goal prints one line a run: the driver's wakeups a second (its threads'
// voluntary context switches) while the menu song plays into SDL's dummy
// audio driver (paced like a sound card, as
// adplay is measured), and the song's start and stop latency into SDL's disk
// writer: from the call to the first samples of the song written, and to the
// first buffer rendered after the stop call. SBFMDRV_PROGRAM names another
// driver program to measure.
#include <fcntl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "fmdriver/chip.h"
#include "fmdriver/client.h"
#include "fmdriver/cmf.h"
#include "fmdriver/protocol/protocol.h"
#include "fmdriver/synth.h"

namespace {

namespace fs = std::filesystem;
using namespace fmdriver;

std::string driverProgram = std::string(VERBORA_GAME_DIR) + "/sbfmdrv.com";

struct Song {
    CmfHeader header;
    std::vector<uint8_t> file;
    std::vector<uint8_t> instruments() const {
        auto from = file.begin() + header.instrumentOffset;
        return {from, from + header.instrumentCount * instrumentSize};
    }
    std::vector<uint8_t> music() const { return {file.begin() + header.musicOffset, file.end()}; }
    uint16_t divisor() const {
        return static_cast<uint16_t>(timerFrequency /
                                     (header.ticksPerSecond ? header.ticksPerSecond : 96));
    }
};

std::optional<Song> loadSong(const std::string &path) {
    std::ifstream in(path, std::ios::binary);
    Song song;
    song.file.assign(std::istreambuf_iterator<char>(in), {});
    if (!parseCmfHeader(song.file, song.header)) return std::nullopt;
    return song;
}

// CPU time and context switches of every thread of a process.
struct Usage {
    long long cpuNs = 0;
    long long switches = 0;
    long long sleeps = 0;  // voluntary switches: the wakeups, preemption left out
};

Usage usageOf(pid_t pid) {
    Usage usage;
    fs::path tasks = "/proc/" + std::to_string(pid) + "/task";
    std::error_code error;
    for (const auto &task : fs::directory_iterator(tasks, error)) {
        std::ifstream schedstat(task.path() / "schedstat");
        long long ns = 0;
        if (schedstat >> ns) usage.cpuNs += ns;
        std::ifstream status(task.path() / "status");
        for (std::string line; std::getline(status, line);) {
            bool voluntary = line.rfind("voluntary_ctxt_switches:", 0) == 0;
            if (voluntary || line.rfind("nonvoluntary_ctxt_switches:", 0) == 0) {
                long long count = std::atoll(line.substr(line.find(':') + 1).c_str());
                usage.switches += count;
                if (voluntary) usage.sleeps += count;
            }
        }
    }
    return usage;
}

struct Rate {
    double corePercent;
    double wakeupsPerSecond;
    double sleepsPerSecond;
};

Rate measure(pid_t pid, double seconds) {
    Usage before = usageOf(pid);
    auto start = std::chrono::steady_clock::now();
    std::this_thread::sleep_for(std::chrono::duration<double>(seconds));
    Usage after = usageOf(pid);
    double took = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    return {100.0 * double(after.cpuNs - before.cpuNs) / (took * 1e9),
            double(after.switches - before.switches) / took,
            double(after.sleeps - before.sleeps) / took};
}

double threadCpuSeconds() {
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return double(now.tv_sec) + double(now.tv_nsec) / 1e9;
}

// The emulator and sequencer alone rendering SECONDS of the song at RATE:
// their CPU as a share of one core playing it in real time.
double renderPercent(const Song &song, OplEmulator emulator, int rate, double seconds) {
    Synth synth(rate, emulator);
    synth.setClockDivisor(song.divisor());
    std::vector<uint8_t> table = song.instruments();
    synth.sequencer().setInstruments(table.data(), song.header.instrumentCount);
    synth.sequencer().start(song.music());
    constexpr int block = 1024;
    std::vector<int16_t> buffer(block * 2);
    long frames = static_cast<long>(seconds * rate);
    double start = threadCpuSeconds();
    for (long done = 0; done < frames; done += block) {
        if (!synth.sequencer().playing()) synth.sequencer().start(song.music());
        synth.render(buffer.data(), block);
    }
    return 100.0 * (threadCpuSeconds() - start) / seconds;
}

int runDriver(const char *parameters) {
    std::string command = driverProgram + " " + parameters + " >/dev/null 2>&1";
    return std::system(command.c_str());
}

pid_t peerOf(const DriverConnection &driver) {
    ucred peer{};
    socklen_t size = sizeof peer;
    return getsockopt(driver.fd(), SOL_SOCKET, SO_PEERCRED, &peer, &size) == 0 ? peer.pid : -1;
}

bool benchEmulator(const Song &song, OplEmulator emulator, double seconds) {
    setenv("SBFMDRV_OPL", oplEmulatorName(emulator), 1);
    if (runDriver("") != 0) return false;
    std::string directory = protocol::runtimeDirectory();
    auto vector = findResidentDriver(directory);
    auto driver = vector ? DriverConnection::open(protocol::vectorSocketPath(directory, *vector))
                         : std::nullopt;
    if (!driver) return false;
    pid_t pid = peerOf(*driver);
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    Rate quiet = measure(pid, seconds);

    std::vector<uint8_t> table = song.instruments();
    driver->call(4, song.divisor());
    driver->call(2, 0, song.header.instrumentCount, 0, table);
    driver->call(5, 0);
    driver->call(6, 0, 0, 0, song.music());
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    Rate playing = measure(pid, seconds);
    driver->call(7);
    std::this_thread::sleep_for(std::chrono::milliseconds(1500));  // the notes die away
    Rate after = measure(pid, seconds);
    driver.reset();
    runDriver("/u");

    // The driver renders at the device's rate; SDL's disk device takes the
    // chip's own.
    double render = renderPercent(song, emulator, oplSampleRate, seconds);
    for (int again = 0; again < 2; ++again) {  // the least of three: others share the machine
        render = std::min(render, renderPercent(song, emulator, oplSampleRate, seconds));
    }
    std::printf("%-7s no song: %6.3f %% of a core, %6.2f wakeups/s\n", oplEmulatorName(emulator),
                quiet.corePercent, quiet.wakeupsPerSecond);
    std::printf(
        "%-7s menu song: %6.2f %% of a core, %6.1f wakeups/s; emulator alone %6.2f %% "
        "(%.1fx real time); driver / emulator %.2f\n",
        oplEmulatorName(emulator), playing.corePercent, playing.wakeupsPerSecond, render,
        100.0 / render, playing.corePercent / render);
    std::printf("%-7s after the song: %6.3f %% of a core, %6.2f wakeups/s\n",
                oplEmulatorName(emulator), after.corePercent, after.wakeupsPerSecond);
    return true;
}

// ---- the goals: wakeups beside adplay, start and stop latency

struct Loaded {
    DriverConnection driver;
    pid_t pid;
};

std::optional<Loaded> loadDriver() {
    if (runDriver("") != 0) return std::nullopt;
    std::string directory = protocol::runtimeDirectory();
    auto vector = findResidentDriver(directory);
    auto driver = vector ? DriverConnection::open(protocol::vectorSocketPath(directory, *vector))
                         : std::nullopt;
    if (!driver) return std::nullopt;
    pid_t pid = peerOf(*driver);
    return Loaded{std::move(*driver), pid};
}

void startSong(DriverConnection &driver, const Song &song) {
    std::vector<uint8_t> table = song.instruments();
    driver.call(4, song.divisor());
    driver.call(2, 0, song.header.instrumentCount, 0, table);
    driver.call(5, 0);
    driver.call(6, 0, 0, 0, song.music());
}

double playingWakeups(const Song &song, double seconds) {
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    auto loaded = loadDriver();
    if (!loaded) return -1;
    startSong(loaded->driver, song);
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    Rate playing = measure(loaded->pid, seconds);
    loaded->driver.call(7);
    loaded.reset();
    runDriver("/u");
    return playing.sleepsPerSecond;
}

using Clock = std::chrono::steady_clock;

// Follows the disk writer's file: when it grows, and whether the new bytes
// hold a sample that is not silent.
class Growth {
public:
    explicit Growth(std::string path) : path_(std::move(path)) {}
    // Waits (up to 3 s) until the file grows past what was seen; answers
    // when, and in LOUD whether the new bytes hold sound.
    std::optional<Clock::time_point> next(bool &loud) {
        auto end = Clock::now() + std::chrono::seconds(3);
        while (Clock::now() < end) {
            struct stat info {};
            if (::stat(path_.c_str(), &info) == 0) {
                auto size = static_cast<std::size_t>(info.st_size);
                if (size < seen_) seen_ = 0;  // the device opened afresh
                if (size > seen_) {
                    auto at = Clock::now();
                    loud = loudBetween(seen_, size);
                    seen_ = size;
                    return at;
                }
            }
            std::this_thread::sleep_for(std::chrono::microseconds(250));
        }
        return std::nullopt;
    }
    void skip() {
        struct stat info {};
        seen_ = ::stat(path_.c_str(), &info) == 0 ? static_cast<std::size_t>(info.st_size) : 0;
    }

private:
    bool loudBetween(std::size_t from, std::size_t to) const {
        int fd = ::open(path_.c_str(), O_RDONLY);
        if (fd < 0) return false;
        std::vector<int16_t> samples((to - from) / 2);
        ssize_t got = pread(fd, samples.data(), samples.size() * 2, static_cast<off_t>(from));
        ::close(fd);
        for (ssize_t i = 0; i < got / 2; ++i)
            if (samples[static_cast<std::size_t>(i)] != 0) return true;
        return false;
    }
    std::string path_;
    std::size_t seen_ = 0;
};

double msSince(Clock::time_point from, Clock::time_point to) {
    return std::chrono::duration<double, std::milli>(to - from).count();
}

// The song started: the first sound written. Stopped: the first buffer
// written after the call, the first rendered without the song.
bool latency(const Song &song, const std::string &file, double &startMs, double &stopMs) {
    setenv("SDL_AUDIODRIVER", "disk", 1);
    setenv("SDL_DISKAUDIOFILE", file.c_str(), 1);
    auto loaded = loadDriver();
    if (!loaded) return false;
    Growth growth(file);
    growth.skip();
    auto called = Clock::now();
    startSong(loaded->driver, song);
    bool loud = false, ok = false;
    for (;;) {
        auto at = growth.next(loud);
        if (!at) break;
        if (loud) {
            startMs = msSince(called, *at);
            ok = true;
            break;
        }
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(700));
    called = Clock::now();
    loaded->driver.call(7);
    growth.skip();  // what was written meanwhile was rendered before the call
    auto at = ok ? growth.next(loud) : std::nullopt;
    if (at) stopMs = msSince(called, *at);
    loaded.reset();
    runDriver("/u");
    unsetenv("SDL_DISKAUDIOFILE");
    return ok && at;
}

int goal(int runs, double seconds) {
    auto song = loadSong(std::string(VERBORA_GAME_DIR) + "/voc1.cmf");
    if (!song) return 1;
    std::string file = protocol::runtimeDirectory() + "/../goal-audio.raw";
    for (int run = 0; run < runs; ++run) {
        double wakeups = playingWakeups(*song, seconds);
        double startMs = -1, stopMs = -1;
        if (!latency(*song, file, startMs, stopMs)) std::fprintf(stderr, "no latency figure\n");
        std::printf("wakeups %.2f start_ms %.2f stop_ms %.2f\n", wakeups, startMs, stopMs);
        std::fflush(stdout);
    }
    std::remove(file.c_str());
    return 0;
}

}  // namespace

int main(int argc, char **argv) {
    if (const char *program = std::getenv("SBFMDRV_PROGRAM"); program && *program)
        driverProgram = program;
    bool goalMode = argc > 3 && std::string(argv[1]) == "--goal";
    double seconds = argc > 1 ? std::atof(argv[1]) : 10.0;
    if (seconds <= 0) seconds = 10.0;
    auto song = loadSong(std::string(VERBORA_GAME_DIR) + "/voc1.cmf");
    if (!song) {
        std::fprintf(stderr, "bench_driver: voc1.cmf is missing or not CMF\n");
        return 1;
    }
    char pattern[] = "/tmp/fmbench-XXXXXX";
    if (!mkdtemp(pattern)) return 1;
    setenv("XDG_RUNTIME_DIR", pattern, 1);
    setenv("SBFMDRV_OUTPUT", "sdl", 1);
    setenv("SDL_AUDIODRIVER", "disk", 1);
    setenv("SDL_DISKAUDIOFILE", "/dev/null", 1);
    if (goalMode) {
        int code = goal(std::atoi(argv[2]), std::atof(argv[3]));
        std::error_code ignored;
        fs::remove_all(pattern, ignored);
        return code;
    }
    bool ok = true;
    for (OplEmulator emulator : {OplEmulator::nuked, OplEmulator::dosbox}) {
        if (!benchEmulator(*song, emulator, seconds)) {
            std::fprintf(stderr, "bench_driver: the driver did not load with %s\n",
                         oplEmulatorName(emulator));
            ok = false;
        }
    }
    std::error_code ignored;
    fs::remove_all(pattern, ignored);
    return ok ? 0 : 1;
}
