// sbfmdrv.com: loads the FM music driver as a resident process of the user,
// unloads it ("/u"), or renders a song into a WAV file ("--render IN OUT").
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <sstream>
#include <string>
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
    return player;
}

// The resident copy: never returns. Its standard streams are still the
// loader's until it serves, so that a silent device is explained on the
// terminal.
[[noreturn]] void becomeResident(const std::string &directory, int readyFd) {
    setsid();
    if (readyFd > 3) close_range(3, readyFd - 1, 0);
    close_range(readyFd + 1, ~0U, 0);
    if (pipe2(stopPipe, O_CLOEXEC) != 0) _exit(1);
    installSignals();
    uint8_t vector = 0;
    int listenFd = bindFreeVector(directory, vector, nullptr);
    if (listenFd < 0) _exit(1);
    {
        std::unique_ptr<Player> player = startPlayer();
        std::string socketPath = protocol::vectorSocketPath(directory, vector);
        Server server(listenFd, vector, socketPath, *player);
        // Ends when its program is removed or replaced, or its socket goes.
        FileWatch watch({ownProgramPath(), socketPath});
        detachStandardStreams();
        // Hold no directory of the program that started us.
        [[maybe_unused]] int moved = chdir("/");
        [[maybe_unused]] ssize_t written = write(readyFd, &vector, 1);
        close(readyFd);
        server.run(stopPipe[0], &watch);
    }
    _exit(0);
}

int load() {
    std::string reason;
    std::string directory = protocol::runtimeDirectory(&reason);
    if (directory.empty()) {
        std::printf("FM music driver not loaded: %s\n", reason.c_str());
        return 1;
    }
    if (auto vector = findResidentDriver(directory)) {
        std::printf("FM music driver is already loaded at interrupt %02Xh\n", *vector);
        return 0;
    }
    int ready[2];
    if (pipe2(ready, O_CLOEXEC) != 0) {
        std::printf("FM music driver not loaded: %s\n", std::strerror(errno));
        return 1;
    }
    std::fflush(stdout);
    pid_t child = fork();
    if (child < 0) {
        std::printf("FM music driver not loaded: %s\n", std::strerror(errno));
        return 1;
    }
    if (child == 0) {
        close(ready[0]);
        becomeResident(directory, ready[1]);
    }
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
    std::string directory = protocol::runtimeDirectory(&reason);
    auto vector = directory.empty() ? std::nullopt : findResidentDriver(directory);
    if (!vector) {
        std::printf("FM music driver is not loaded\n");
        return 0;
    }
    auto connection = DriverConnection::open(protocol::vectorSocketPath(directory, *vector));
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
