// The backend behind the console, the mouse and the screen: where input comes
// from, how time passes and where the speaker and the picture go. One backend
// is active at a time: the script backend (tests, replays) or the window.
#pragma once

#include <array>
#include <cstdint>
#include <deque>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/dos.h"
#include "platform/testing.h"

namespace platform::detail {

class Backend {
public:
    virtual ~Backend() = default;

    // The graphics screen comes up or goes away (InitGraph, CloseGraph).
    virtual int openScreen(std::string &reason) = 0;
    virtual void closeScreen() = 0;

    // Every input poll starts with beginPoll (the window pumps events and
    // presents); a poll that found nothing ends with emptyPoll (the script
    // runs its next command, the window waits a little).
    virtual void beginPoll() {}
    virtual void emptyPoll() = 0;
    // A poll found input waiting.
    virtual void foundInput() {}

    virtual void delay(unsigned milliseconds) = 0;
    virtual uint64_t clockMs() = 0;
    // Whether the clock is virtual (script) rather than real.
    virtual bool virtualTime() const = 0;

    virtual void speaker(unsigned) {}
    virtual void cursorShown(bool) {}
    virtual void warpPointer(int, int) {}
    virtual void consoleLine(std::string_view) {}
    // Halt is on its way: let go of windows and devices.
    virtual void shutdown() {}
};

Backend &backend();
void setBackend(std::unique_ptr<Backend> backend);

// The script backend on TEXT; NAME names the script in messages.
std::unique_ptr<Backend> makeScriptBackend(std::string_view text, std::string_view name);
// Append lines to the running script backend (no effect on the window).
void appendToScript(std::string_view text);
std::unique_ptr<Backend> makeWindowBackend();

// ---- Input state shared by the backends, the console and the mouse driver.

struct KeyBytes {
    int count = 0;
    std::array<uint8_t, 2> bytes{};
};

// The keyboard buffer: one byte per ReadKey.
std::deque<uint8_t> &keyBuffer();
void pushKey(KeyBytes key);

struct MouseState {
    int x = 320, y = 240;
    std::array<bool, 2> down{};
    std::array<uint16_t, 2> presses{}, releases{};
    std::array<int, 2> pressX{}, pressY{}, releaseX{}, releaseY{};
    int hideCounter = -1;  // the cursor shows while this is 0
};
MouseState &mouseState();
void mouseMoveTo(int x, int y);
void mouseButton(int button, bool down);

// Input the program has not taken yet: keys in the buffer or counted presses.
bool inputPending();

// Environment settings read at start.
struct Settings {
    bool mousePresent = true;
    std::string seed;
    std::string soundLog;
    int scale = 0;
    bool fullscreen = false;
};
Settings &settings();
void readSettings();

// Reset keyboard and mouse state.
void resetInput();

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

// ---- Window key mapping, exposed for tests: a key-down event as BIOS bytes
// (count 0 when text input delivers the key or it has no code).
struct KeyDown {
    int sdlKey = 0;    // SDL_Keycode
    uint16_t mod = 0;  // SDL_Keymod
    bool numLock = false;
};
KeyBytes biosKeyFromSdl(const KeyDown &event);
// ---- Page key mapping of the browser build: a keydown event's key value
// (KeyboardEvent.key, "ArrowUp", "a", "Enter") with its Ctrl and Alt state as
// BIOS bytes, the same bytes as the window gives (count 0: no code).
struct DomKeyDown {
    std::string_view key;
    bool ctrl = false;
    bool alt = false;
};
KeyBytes biosKeyFromDom(const DomKeyDown &event);

// Text input of the window (UTF-8) as code page 437 bytes.
std::vector<uint8_t> cp437FromUtf8(std::string_view text);

// ---- Console state, reset by tests.
void resetConsole(const std::vector<std::string> &args);
void setHaltThrowsFlag(bool throws);
std::vector<std::string> &consoleLog();
std::vector<testing::SoundEvent> &soundLog();
// Write a message of the platform itself to standard error (not a console line).
void platformMessage(std::string_view message);

// ---- Services behind Intr.
void mouseService(Registers &regs);
void videoBiosService(Registers &regs);
// The video mode byte follows the graphics screen.
void setVideoModeByte(bool graphics);
void resetVga();

}  // namespace platform::detail
