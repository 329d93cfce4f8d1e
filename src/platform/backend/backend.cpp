// The input state every backend feeds, and the environment settings.
#include "platform/backend/backend.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>

namespace platform::detail {

// The buffer is built on the first call, and every caller shares that one object by reference.
std::deque<uint8_t> &keyBuffer() {
    static std::deque<uint8_t> buffer;
    return buffer;
}

void pushKey(KeyBytes key) {
    for (int i = 0; i < key.count; ++i) keyBuffer().push_back(key.bytes[i]);
}

MouseState &mouseState() {
    static MouseState state;
    return state;
}

// Positions outside the 640 x 480 screen stick to its edge: (700, -5) becomes (639, 0).
void mouseMoveTo(int x, int y) {
    auto &mouse = mouseState();
    mouse.x = std::clamp(x, 0, 639);
    mouse.y = std::clamp(y, 0, 479);
}

void mouseButton(int button, bool down) {
    if (button < 0 || button > 1) return;
    auto &mouse = mouseState();
    // Only a change of state counts, so a repeated down event adds no second press.
    if (mouse.down[button] == down) return;
    mouse.down[button] = down;
    if (down) {
        // The count stops at 0xFFFF; wrapping to 0 would make inputPending miss the waiting
        // presses.
        if (mouse.presses[button] < 0xFFFF) ++mouse.presses[button];
        mouse.pressX[button] = mouse.x;
        mouse.pressY[button] = mouse.y;
    } else {
        if (mouse.releases[button] < 0xFFFF) ++mouse.releases[button];
        mouse.releaseX[button] = mouse.x;
        mouse.releaseY[button] = mouse.y;
    }
}

// Movement and releases do not count as pending input.
bool inputPending() {
    auto &mouse = mouseState();
    return !keyBuffer().empty() || mouse.presses[0] != 0 || mouse.presses[1] != 0;
}

Settings &settings() {
    static Settings current;
    return current;
}

namespace {

std::string environment(const char *name) {
    const char *value = std::getenv(name);
    // An unset variable reads the same as an empty one; getenv's null must not reach std::string.
    return value ? value : "";
}

}  // namespace

void readSettings() {
    Settings fresh;
    fresh.mousePresent = environment("VERBORA_MOUSE") != "none";
    fresh.seed = environment("VERBORA_SEED");
    fresh.soundLog = environment("VERBORA_SOUND_LOG");
    // atoi gives 0 for unset or non-numeric text, which is also the default scale.
    fresh.scale = std::atoi(environment("VERBORA_SCALE").c_str());
    fresh.fullscreen = environment("VERBORA_FULLSCREEN") == "1";
    settings() = fresh;
}

void platformMessage(std::string_view message) {
    // A string_view need not end in a zero byte, so the precision bounds the print.
    std::fprintf(stderr, "%.*s\n", static_cast<int>(message.size()), message.data());
    std::fflush(stderr);
}

void resetInput() {
    keyBuffer().clear();
    mouseState() = MouseState{};
}

}  // namespace platform::detail

