// The backend interface: where input comes from, how time passes and where
// the speaker and the picture go, behind the console, the mouse driver and
// the screen. One backend is active at a time: the script backend (tests,
// replays), the window, or the page in the browser build. This room also
// holds what the backends share: the keyboard buffer and mouse state they
// feed, the environment settings, the page's key mapping and the text-input
// conversion. It may use the graphics library only; the DOS machine above it
// calls in, and each backend in its own room above that implements it.
#pragma once

#include <array>
#include <cstdint>
#include <deque>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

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
    // The program waits for a line of typed text, or no longer does (the
    // page shows its on-screen keyboard meanwhile).
    virtual void textWanted(bool) {}
    // Halt ends the program with a non-zero exit code: a backend that showed
    // the game to a player shows them the failure's console lines and waits
    // until they close it. Called before shutdown.
    virtual void failed() {}
    // Halt is on its way: let go of windows and devices.
    virtual void shutdown() {}
};

// The interactive backend of this build: the window natively, the page in
// the browser build. The script backend is the script room's.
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

// Write a message of the platform itself to standard error (not a console line).
void platformMessage(std::string_view message);

}  // namespace platform::detail
