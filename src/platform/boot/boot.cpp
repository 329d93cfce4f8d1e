// Start-up: the console on the command line, the graphics library's screen
// handed over, and the backend this process runs on.
#include "platform/boot/boot.h"

#include <cstdlib>
#include <string>

#include "files/regular_file.h"
#include "platform/backend/backend.h"
#include "platform/boot/boot_internal.h"
#include "platform/dos/machine.h"
#include "platform/graphics/graph_host.h"
#include "platform/script/script.h"

namespace platform {

namespace {

constexpr std::size_t maxScriptBytes = 16u << 20;  // regular files only, read to this

void startBackend() {
    const char *script = std::getenv("VERBORA_SCRIPT");
    if (!script || !*script) {
        detail::setBackend(detail::makeWindowBackend());
        return;
    }
    std::string text;
    std::string problem = files::readRegularFile(script, maxScriptBytes, text);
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
