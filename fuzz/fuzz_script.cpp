// Any bytes as a script: each line parses or is refused, never more.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "platform/script/script.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    std::string_view text(reinterpret_cast<const char *>(data), size);
    while (!text.empty()) {
        std::size_t end = text.find('\n');
        std::string_view line = text.substr(0, end);
        // Adding 1 to npos wraps to 0, so without this case a last line lacking its newline would
        // be taken again for ever.
        text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        platform::detail::ScriptCommand command;
        bool skip = false;
        // Refused and skipped lines promise nothing about the command, so only accepted ones are
        // checked.
        if (!platform::detail::parseScriptLine(line, command, skip) || skip) continue;
        bool onScreen = command.x >= 0 && command.x < 640 && command.y >= 0 && command.y < 480;
        if (!onScreen) __builtin_trap();
        for (const platform::detail::KeyBytes &key : command.keys) {
            // An accepted key stands for one or two bytes; an empty key list passes.
            if (key.count < 1 || key.count > 2) __builtin_trap();
        }
    }
    return 0;
}
