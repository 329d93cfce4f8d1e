// The script backend: input read from a text of commands (keys, moves,
// clicks, waits, snapshots) on a virtual clock, for the tests and replays.
// It implements the backend interface and may use the DOS machine (Halt on a
// bad script), the graphics library's screen (snapshots) and the backend room.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/backend/backend.h"

namespace platform::detail {

// The script backend on TEXT; NAME names the script in messages.
std::unique_ptr<Backend> makeScriptBackend(std::string_view text, std::string_view name);
// Append lines to the running script backend (no effect on the window).
void appendToScript(std::string_view text);

// ---- Script pieces, exposed for tests.

enum class ScriptOp { key, move, click, rclick, wait, snap };

struct ScriptCommand {
    ScriptOp op = ScriptOp::key;
    std::vector<KeyBytes> keys;
    int x = 0, y = 0;
    uint64_t ms = 0;
    std::string file;
    int line = 0;
};

// A key name of the script format ("Enter", "F1", "KP5", "r") as BIOS bytes;
// false for an unknown name.
bool scriptKey(std::string_view name, KeyBytes &key);
// One script line; false when it is malformed. Blank and comment lines give
// true with SKIP set.
bool parseScriptLine(std::string_view text, ScriptCommand &command, bool &skip);

}  // namespace platform::detail
