// sbfmdrv.com: loads the FM music driver as a resident process of the user,
// unloads it ("/u"), or renders a song into a WAV file ("--render IN OUT").
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/file.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "fmdriver/chip.h"
#include "fmdriver/client.h"
#include "fmdriver/player.h"
#include "fmdriver/protocol/protocol.h"
#include "fmdriver/render.h"
#include "fmdriver/server.h"
#include "fmdriver/watch.h"

namespace {

using namespace fmdriver;

constexpr int readyTimeoutMs = 10000;
constexpr int unloadTimeoutMs = 5000;
constexpr int answerWaitMs = 2000;  // how long a driver that holds the lock has to answer

int stopPipe[2] = {-1, -1};

void onStopSignal(int) {
    char byte = 1;
    [[maybe_unused]] ssize_t written = write(stopPipe[1], &byte, 1);
}

void installSignals() {
    signal(SIGPIPE, SIG_IGN);
    signal(SIGHUP, SIG_IGN);
    struct sigaction action {};
    action.sa_handler = onStopSignal;
    sigemptyset(&action.sa_mask);
    sigaction(SIGTERM, &action, nullptr);
    sigaction(SIGINT, &action, nullptr);
}

void detachStandardStreams() {
    int null = open("/dev/null", O_RDWR);
    if (null < 0) return;
    dup2(null, STDIN_FILENO);
    dup2(null, STDOUT_FILENO);
    dup2(null, STDERR_FILENO);
    if (null > STDERR_FILENO) close(null);
}

// SBFMDRV_OPL names the emulator: "nuked" (the default) or "dosbox".
OplEmulator chosenEmulator() {
    const char *name = std::getenv("SBFMDRV_OPL");
    if (!name || !*name) return OplEmulator::nuked;
    if (auto emulator = oplEmulatorNamed(name)) return *emulator;
    std::fprintf(stderr, "FM music: unknown SBFMDRV_OPL \"%s\"; using nuked\n", name);
    return OplEmulator::nuked;
}

// Holds standard error on /dev/null for its life: the audio libraries write
// their own lines while they look for a device, and one line of ours says
// all the player needs to know.
class QuietStandardError {
public:
    QuietStandardError() : saved_(dup(STDERR_FILENO)) {
        int null = open("/dev/null", O_WRONLY | O_CLOEXEC);
        if (null >= 0) {
            dup2(null, STDERR_FILENO);
            close(null);
        }
    }
    ~QuietStandardError() {
        if (saved_ < 0) return;
        dup2(saved_, STDERR_FILENO);
        close(saved_);
    }
    QuietStandardError(const QuietStandardError &) = delete;
    QuietStandardError &operator=(const QuietStandardError &) = delete;

private:
    int saved_;
};

std::unique_ptr<Player> startPlayer() {
    const char *output = std::getenv("SBFMDRV_OUTPUT");
    OplEmulator emulator = chosenEmulator();
    std::unique_ptr<Player> player;
    {
        QuietStandardError quiet;
        player = std::make_unique<Player>(output ? output : "sdl", emulator);
    }
    if (!player->deviceProblem().empty()) {
        std::fprintf(stderr, "FM music: no audio device (%s); music is silent\n",
                     player->deviceProblem().c_str());
    }
    if (!player->outputProblem().empty()) {
        std::fprintf(stderr, "FM music: %s; no music is written\n",
                     player->outputProblem().c_str());
    }
    return player;
}

// Closes every descriptor from 3 up but those in KEEP.
void closeAllBut(std::vector<int> keep) {
    std::sort(keep.begin(), keep.end());
    unsigned from = 3;
    for (int fd : keep) {
        if (fd < static_cast<int>(from)) continue;
        if (static_cast<unsigned>(fd) > from) close_range(from, static_cast<unsigned>(fd) - 1, 0);
        from = static_cast<unsigned>(fd) + 1;
    }
    close_range(from, ~0U, 0);
}

// The resident copy: never returns. It holds the driver lock (LOCKFD) for its
// whole life. Its standard streams are still the loader's until it serves,
// so that a silent device is explained on the terminal.
[[noreturn]] void becomeResident(const protocol::RuntimeDirectory &directory, int readyFd,
                                 int lockFd) {
    setsid();
    closeAllBut({readyFd, lockFd, directory.fd()});
    if (pipe2(stopPipe, O_CLOEXEC) != 0) _exit(1);
    installSignals();
    uint8_t vector = 0;
    int listenFd = bindFreeVector(directory, vector, nullptr);
    if (listenFd < 0) _exit(1);
    {
        std::unique_ptr<Player> player = startPlayer();
        Server server(listenFd, vector, directory.socketPath(vector), *player);
        // Ends when its program is removed or replaced, or its socket goes
        // from the directory's name (also when the directory is moved away).
        FileWatch watch({ownProgramPath(), protocol::vectorSocketPath(directory.path(), vector)});
        detachStandardStreams();
        // Hold no directory of the program that started us.
        [[maybe_unused]] int moved = chdir("/");
        [[maybe_unused]] ssize_t written = write(readyFd, &vector, 1);
        close(readyFd);
        server.run(stopPipe[0], &watch);
    }
    _exit(0);
}

// The runtime directory, with the line that says why a private one is used.
protocol::RuntimeDirectory openRuntimeDirectory(std::string &reason) {
    std::string notice;
    protocol::RuntimeDirectory directory = protocol::RuntimeDirectory::open(&reason, &notice);
    if (!notice.empty()) std::printf("FM music: %s\n", notice.c_str());
    return directory;
}

// The driver lock, taken when no driver holds it; -1 (BUSY set) when one
// does, -1 (REASON set) when it cannot be had.
int takeDriverLock(const protocol::RuntimeDirectory &directory, bool &busy, std::string &reason) {
    busy = false;
    int fd = openat(directory.fd(), protocol::driverLockName,
                    O_RDWR | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC, 0600);
    if (fd < 0) {
        reason = std::string(protocol::driverLockName) + ": " + std::strerror(errno);
        return -1;
    }
    if (flock(fd, LOCK_EX | LOCK_NB) == 0) return fd;
    busy = errno == EWOULDBLOCK;
    if (!busy) reason = std::string(protocol::driverLockName) + ": " + std::strerror(errno);
    close(fd);
    return -1;
}

long long nowMs() {
    using namespace std::chrono;
    return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

int load() {
    std::string reason;
    protocol::RuntimeDirectory directory = openRuntimeDirectory(reason);
    if (!directory.valid()) {
        std::printf("FM music driver not loaded: %s\n", reason.c_str());
        return 1;
    }
    // A driver that holds the lock is there: it is given a while to answer
    // (it may be starting, or busy), and a second one is never started.
    long long deadline = nowMs() + answerWaitMs;
    int lockFd = -1;
    while (true) {
        bool busy = false;
        lockFd = takeDriverLock(directory, busy, reason);
        if (lockFd >= 0) break;
        if (!busy) {
            std::printf("FM music driver not loaded: %s\n", reason.c_str());
            return 1;
        }
        if (auto vector = findResidentDriver(directory, answerWaitMs / 4)) {
            std::printf("FM music driver is already loaded at interrupt %02Xh\n", *vector);
            return 0;
        }
        if (nowMs() >= deadline) {
            std::printf("FM music driver is loaded but does not answer; not loaded again\n");
            return 1;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    int ready[2];
    if (pipe2(ready, O_CLOEXEC) != 0) {
        std::printf("FM music driver not loaded: %s\n", std::strerror(errno));
        close(lockFd);
        return 1;
    }
    std::fflush(stdout);
    pid_t child = fork();
    if (child < 0) {
        std::printf("FM music driver not loaded: %s\n", std::strerror(errno));
        close(lockFd);
        return 1;
    }
    if (child == 0) {
        close(ready[0]);
        becomeResident(directory, ready[1], lockFd);
    }
    close(lockFd);  // the resident copy holds the lock now
    close(ready[1]);
    pollfd waiting{ready[0], POLLIN, 0};
    uint8_t vector = 0;
    bool served = poll(&waiting, 1, readyTimeoutMs) == 1 && read(ready[0], &vector, 1) == 1;
    close(ready[0]);
    if (!served) {
        std::printf("FM music driver not loaded: no free interrupt vector\n");
        return 1;
    }
    std::printf("FM music driver loaded at interrupt %02Xh\n", vector);
    return 0;
}

int unload() {
    std::string reason;
    protocol::RuntimeDirectory directory = openRuntimeDirectory(reason);
    auto vector = directory.valid() ? findResidentDriver(directory) : std::nullopt;
    if (!vector) {
        bool busy = false;
        int lockFd = directory.valid() ? takeDriverLock(directory, busy, reason) : -1;
        if (lockFd >= 0) close(lockFd);
        if (busy) {
            std::printf("FM music driver is loaded but does not answer; not unloaded\n");
            return 1;
        }
        std::printf("FM music driver is not loaded\n");
        return 0;
    }
    auto connection = DriverConnection::open(directory.socketPath(*vector));
    if (!connection || connection->call(protocol::unloadFunction) != 0 ||
        !connection->waitForClose(unloadTimeoutMs)) {
        std::printf("FM music driver at interrupt %02Xh did not unload\n", *vector);
        return 1;
    }
    std::printf("FM music driver unloaded from interrupt %02Xh\n", *vector);
    return 0;
}

int render(const std::string &input, const std::string &output) {
    std::string reason;
    if (!renderCmfToWav(input, output, &reason, chosenEmulator())) {
        std::fprintf(stderr, "sbfmdrv: %s\n", reason.c_str());
        return 1;
    }
    return 0;
}

// The parameter text may come as one argument (" /u") or several.
std::vector<std::string> words(int argc, char **argv) {
    std::vector<std::string> result;
    for (int i = 1; i < argc; ++i) {
        std::istringstream split(argv[i]);
        for (std::string word; split >> word;) result.push_back(word);
    }
    return result;
}

constexpr const char *usage =
    "Usage: sbfmdrv.com          load the FM music driver\n"
    "       sbfmdrv.com /u       unload it\n"
    "       sbfmdrv.com --render IN.cmf OUT.wav\n";

// "--help" and "--version" as the first word answer before anything else.
bool answerInfoRequest(int argc, char **argv) {
    if (argc < 2) return false;
    if (std::strcmp(argv[1], "--help") == 0) {
        std::fputs(usage, stdout);
    } else if (std::strcmp(argv[1], "--version") == 0) {
        std::printf("sbfmdrv.com (Verbora) %s\n", VERBORA_VERSION);
    } else {
        return false;
    }
    return true;
}

}  // namespace

int main(int argc, char **argv) {
    if (answerInfoRequest(argc, argv)) return 0;
    std::vector<std::string> args = words(argc, argv);
    if (args.empty()) return load();
    if (args.size() == 1 && (args[0] == "/u" || args[0] == "/U")) return unload();
    if (args.size() == 3 && args[0] == "--render") return render(args[1], args[2]);
    std::fputs(usage, stderr);
    return 2;
}
