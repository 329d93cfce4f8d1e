// Start-up: the console on the command line, the graphics library's screen
// handed over, and the backend this process runs on.
#include "platform/boot/boot.h"

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>

#include "platform/backend/backend.h"
#include "platform/boot/boot_internal.h"
#include "platform/dos/machine.h"
#include "platform/graphics/graph_host.h"
#include "platform/script/script.h"

namespace platform {

namespace {

bool readWholeFile(const std::string &path, std::string &text) {
    std::ifstream file(path, std::ios::binary);
    if (!file) return false;
    text.assign(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
    return !file.bad();
}

void startBackend() {
    const char *script = std::getenv("VERBORA_SCRIPT");
    if (!script || !*script) {
        detail::setBackend(detail::makeWindowBackend());
        return;
    }
    std::string text;
    if (!readWholeFile(script, text)) {
        detail::platformMessage(std::string("script: cannot read \"") + script + "\"");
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
