// The resident FM driver's own cost, for each emulator: CPU and wakeups per
// second with no song, CPU while the menu song plays (as a share of one core
// and as a multiple of what the emulator alone costs to render the same
// audio), and again with no song once it has ended. SDL's disk audio into
// /dev/null stands in for the sound card.
//
//   bench_driver [SECONDS]     (10 s for each figure unless told)
#include <sys/socket.h>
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

const std::string driverProgram = std::string(VERBORA_GAME_DIR) + "/sbfmdrv.com";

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
            if (line.rfind("voluntary_ctxt_switches:", 0) == 0 ||
                line.rfind("nonvoluntary_ctxt_switches:", 0) == 0) {
                usage.switches += std::atoll(line.substr(line.find(':') + 1).c_str());
            }
        }
    }
    return usage;
}

struct Rate {
    double corePercent;
    double wakeupsPerSecond;
};

Rate measure(pid_t pid, double seconds) {
    Usage before = usageOf(pid);
    auto start = std::chrono::steady_clock::now();
    std::this_thread::sleep_for(std::chrono::duration<double>(seconds));
    Usage after = usageOf(pid);
    double took = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    return {100.0 * double(after.cpuNs - before.cpuNs) / (took * 1e9),
            double(after.switches - before.switches) / took};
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

}  // namespace

int main(int argc, char **argv) {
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
