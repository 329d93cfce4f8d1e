// Start-up: the console on the command line, the graphics library's screen
// handed over, and the backend this process runs on.
#include "platform/boot/boot.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string>

#include "platform/backend/backend.h"
#include "platform/boot/boot_internal.h"
#include "platform/dos/machine.h"
#include "platform/graphics/graph_host.h"
#include "platform/script/script.h"

namespace platform {

namespace {

constexpr std::size_t maxScriptBytes = 16u << 20;

// Reads the script at PATH: a regular file (opened without blocking, so that
// a FIFO in its place cannot hold the program) of at most 16 MiB. Answers why
// it could not, or an empty text.
std::string readScriptFile(const std::string &path, std::string &text) {
    int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) return std::strerror(errno);
    std::string problem;
    struct stat st {};
    if (::fstat(fd, &st) != 0) {
        problem = std::strerror(errno);
    } else if (!S_ISREG(st.st_mode)) {
        problem = "not a regular file";
    } else if (static_cast<unsigned long long>(st.st_size) > maxScriptBytes) {
        problem = "larger than 16 MiB";
    } else {
        char buffer[65536];
        while (problem.empty()) {
            ssize_t n = ::read(fd, buffer, sizeof buffer);
            if (n < 0 && errno == EINTR) continue;
            if (n < 0) problem = std::strerror(errno);
            if (n <= 0) break;
            text.append(buffer, static_cast<std::size_t>(n));
            if (text.size() > maxScriptBytes) problem = "larger than 16 MiB";
        }
    }
    ::close(fd);
    return problem;
}

void startBackend() {
    const char *script = std::getenv("VERBORA_SCRIPT");
    if (!script || !*script) {
        detail::setBackend(detail::makeWindowBackend());
        return;
    }
    std::string text;
    std::string problem = readScriptFile(script, text);
    if (!problem.empty()) {
        detail::platformMessage(std::string("script: cannot read \"") + script + "\" (" + problem +
                                ")");
        std::exit(64);
    }
    detail::setBackend(detail::makeScriptBackend(text, script));
}

}  // namespace

void StartPlatform(int argc, char **argv) {
    detail::connectGraphicsScreen();
    detail::startConsole(argc, argv);
    startBackend();
}

}  // namespace platform

namespace platform::detail {

void connectGraphicsScreen() {
    setScreenHost({openGraphicsScreen, closeGraphicsScreen});
}

}  // namespace platform::detail
