// In-process hooks for tests: the whole platform reset and the script backend
// started on a text.
#include "platform/testing.h"

#include "platform/backend.h"
#include "platform/graph_internal.h"
#include "platform/memory_internal.h"
#include "platform/vectors_internal.h"

namespace platform::testing {

// Forwards test hooks to the platform's internal functions. startScript must come first: it resets
// the parts in turn, reads the settings and then installs a new script backend, which appendScript
// extends. consoleLines and soundEvents return references to the logs, not copies.
void startScript(std::string_view script, const std::vector<std::string> &args) {
    detail::resetGraph();
    detail::resetVectorsAndMemory();
    detail::resetMemoryBlocks();
    detail::resetInput();
    detail::resetVga();
    detail::resetConsole(args);
    detail::readSettings();
    // A separate call, so the earlier backend is replaced before makeScriptBackend runs.
    detail::setBackend(nullptr);
    detail::setBackend(detail::makeScriptBackend(script, "script"));
}

void appendScript(std::string_view script) {
    detail::appendToScript(script);
}

void setHaltThrows(bool throws) {
    detail::setHaltThrowsFlag(throws);
}

const std::vector<std::string> &consoleLines() {
    return detail::consoleLog();
}

const std::vector<SoundEvent> &soundEvents() {
    return detail::soundLog();
}

}  // namespace platform::testing
