// In-process hooks for tests: the whole platform reset and the script backend
// started on a text.
#include "platform/boot/testing.h"

#include "platform/backend/backend.h"
#include "platform/boot/boot_internal.h"
#include "platform/dos/machine.h"
#include "platform/graphics/graph_host.h"
#include "platform/script/script.h"

namespace platform::testing {

void startScript(std::string_view script, const std::vector<std::string> &args) {
    detail::resetGraph();
    detail::resetMachine(args);
    detail::resetInput();
    detail::readSettings();
    detail::connectGraphicsScreen();
    detail::setBackend(nullptr);
    detail::setBackend(detail::makeScriptBackend(script, "script"));
}

void appendScript(std::string_view script) {
    detail::appendToScript(script);
}

}  // namespace platform::testing
