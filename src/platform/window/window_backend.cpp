// The window backend (SDL2): a resizable window titled "Verbora" showing the
// 640 x 480 picture at an integer scale, letterboxed; Alt+Enter for full
// screen, F12 for a numbered PNG screenshot, closing the window halts with 0.
// A failure that ends the game is shown in a message box the player closes.
// Polls pump the event queue and present what changed; a poll that finds
// nothing after nothing was drawn waits on the queue, so the game's polling
// loops do not burn a core: briefly just after input, while each poll of the
// loop has yet to see it, then until the next event or the speaker's next
// deadline, so an idle game does not wake at all.
#include <SDL.h>
#include <sys/stat.h>
#include <time.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include "platform/backend/backend.h"
#include "platform/backend/window_icon.h"
#include "platform/dos/console.h"
#include "platform/graphics/graph.h"
#include "platform/graphics/screen.h"
#include "platform/window/speaker.h"
#include "platform/window/window.h"
#include "platform/window/window_fullscreen.h"
#include "platform/window/window_presenter.h"

namespace platform::detail {

namespace {

// A poll that finds nothing waits this long on the event queue, for the
// first polls after input or a frame (a loop that polls the keys and the
// mouse in turn sees every event so); after them, until the next event.
// Input ends the wait at once either way.
constexpr int idleWaitMs = 10;
constexpr int idlePollsBeforeLongWait = 20;
// Without a window nothing can arrive: polls only sleep.
constexpr int noWindowWaitMs = 50;

// Timestamps for the benchmarks (VERBORA_BENCH_LOG=FILE): one line per input
// event taken from the queue ("input US KIND"), per frame presented
// ("present US FINGERPRINT") and when the program waits for input again
// ("idle US -"), in CLOCK_MONOTONIC microseconds. Off, it costs one pointer
// test per event, per frame and per empty poll.
class BenchLog {
public:
    BenchLog() {
        const char *path = std::getenv("VERBORA_BENCH_LOG");
        if (path && *path) file_ = std::fopen(path, "a");
    }
    ~BenchLog() {
        if (file_) std::fclose(file_);
    }
    BenchLog(const BenchLog &) = delete;
    BenchLog &operator=(const BenchLog &) = delete;

    void input(const char *kind) {
        if (file_) write("input", now(), kind);
        waiting_ = false;
    }
    // The first poll that finds nothing after an input or a frame: the
    // program is waiting for the player again.
    void idle() {
        if (!file_ || waiting_) return;
        waiting_ = true;
        write("idle", now(), "-");
    }
    // Frames: the time a present begins, then the frame when it is done
    // ("present US FINGERPRINT:MICROSECONDS-IT-TOOK").
    long long presenting() { return file_ ? now() : 0; }
    void presented(long long began, const uint8_t *pixels, std::size_t count) {
        if (!file_) return;
        long long at = now();
        uint32_t hash = 2166136261u;  // FNV-1a tells the frames apart
        for (std::size_t i = 0; i < count; ++i) hash = (hash ^ pixels[i]) * 16777619u;
        char print[32];
        std::snprintf(print, sizeof print, "%08x:%lld", hash, at - began);
        write("present", at, print);
        waiting_ = false;
    }

private:
    static long long now() {
        timespec t{};
        clock_gettime(CLOCK_MONOTONIC, &t);
        return t.tv_sec * 1000000LL + t.tv_nsec / 1000;
    }
    void write(const char *what, long long at, const char *detail) {
        std::fprintf(file_, "%s %lld %s\n", what, at, detail);
        std::fflush(file_);
    }

    FILE *file_ = nullptr;
    bool waiting_ = false;
};

// Docks and task bars match the window to the desktop entry by its class
// (X11 WM_CLASS, Wayland app id); SDL reads these when video starts. A class
// set in the environment wins. The sound server shows the name.
void announceWindowClass() {
    setenv("SDL_VIDEO_X11_WMCLASS", "verbora", 0);
    setenv("SDL_VIDEO_WAYLAND_WMCLASS", "org.verbora.Verbora", 0);
    SDL_SetHint(SDL_HINT_APP_NAME, "Verbora");
}

void showWindowIcon(SDL_Window *window) {
    WindowIcon icon = windowIcon();
    if (!icon.rgba) return;
    SDL_Surface *surface =
        SDL_CreateRGBSurfaceWithFormatFrom(const_cast<uint8_t *>(icon.rgba), icon.side, icon.side,
                                           32, icon.side * 4, SDL_PIXELFORMAT_RGBA32);
    if (!surface) return;
    SDL_SetWindowIcon(window, surface);
    SDL_FreeSurface(surface);
}

class WindowBackend : public Backend {
public:
    WindowBackend() : start_(std::chrono::steady_clock::now()) {}
    ~WindowBackend() override { shutdown(); }

    int openScreen(std::string &reason) override {
        if (window_) return grOk;
        tolerateGoneWindowErrors();
        announceWindowClass();
        if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
            reason = std::string("no display: ") + SDL_GetError();
            return grNotDetected;
        }
        if (!realDisplay(reason)) {
            SDL_QuitSubSystem(SDL_INIT_VIDEO);
            return grNotDetected;
        }
        if (!createWindow(reason)) {
            destroyWindow();
            SDL_QuitSubSystem(SDL_INIT_VIDEO);
            return grNotDetected;
        }
        SDL_ShowCursor(mouseState().hideCounter == 0 ? SDL_ENABLE : SDL_DISABLE);
        SDL_StartTextInput();
        shownWindow_ = true;
        screen::markChanged();
        presentIfChanged();
        return grOk;
    }

    void closeScreen() override {
        if (!window_) return;
        destroyWindow();
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
    }

    void beginPoll() override {
        failure_.clear();
        pumpEvents();
        drewSincePoll_ = presentIfChanged();
    }

    void emptyPoll() override {
        // The read right after an event (the position after a click) never waits.
        if (drewSincePoll_ || inputJustFound_) {
            idlePolls_ = 0;
            inputJustFound_ = false;
            return;
        }
        bench_.idle();
        speaker_.idle();
        if (!window_) {
            std::this_thread::sleep_for(std::chrono::milliseconds(noWindowWaitMs));
            return;
        }
        int wait = idlePolls_ < idlePollsBeforeLongWait ? idleWaitMs : untilSpeakerDue();
        ++idlePolls_;
        SDL_Event event;
        if (SDL_WaitEventTimeout(&event, wait)) {
            idlePolls_ = 0;
            handle(event);
            pumpEvents();
        }
        presentIfChanged();
    }

    void foundInput() override {
        idlePolls_ = 0;
        inputJustFound_ = true;
    }

    // Input and presents are taken care of while waiting, up to the last
    // millisecond, which is slept to the deadline. The deadline counts from
    // the game's clock, so a Delay that woke late shortens the next one and
    // a tune keeps its rhythm on a busy machine.
    void delay(unsigned milliseconds) override {
        int64_t deadline = gameClockNs() + static_cast<int64_t>(milliseconds) * 1'000'000;
        presentIfChanged();
        while (window_) {
            int64_t left = (deadline - speakerClockNs()) / 1'000'000;
            if (left < 2) break;
            SDL_Event event;
            if (SDL_WaitEventTimeout(&event, static_cast<int>(left - 1))) handle(event);
            presentIfChanged();
        }
        pumpEvents();
        speaker_.idle();
        timespec until{static_cast<time_t>(deadline / 1'000'000'000),
                       static_cast<long>(deadline % 1'000'000'000)};
        while (clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &until, nullptr) == EINTR) {
        }
        lastWake_ = {deadline, speakerClockNs(), threadCpuNs()};
    }

    // The clock the game's timing keeps; tones are stamped with it.
    int64_t gameClockNs() const {
        return detail::gameClockNs(lastWake_, speakerClockNs(), threadCpuNs());
    }

    uint64_t clockMs() override {
        return static_cast<uint64_t>(std::chrono::duration_cast<std::chrono::milliseconds>(
                                         std::chrono::steady_clock::now() - start_)
                                         .count());
    }
    bool virtualTime() const override { return false; }

    void speaker(unsigned hertz) override {
        speaker_.prepareFor(hertz);
        speaker_.setFrequency(hertz, gameClockNs());
    }

    void cursorShown(bool shown) override {
        if (window_) SDL_ShowCursor(shown ? SDL_ENABLE : SDL_DISABLE);
    }

    void warpPointer(int x, int y) override {
        if (!window_ || SDL_GetMouseFocus() != window_) return;
        int windowX = 0, windowY = 0;
        presenter_.toWindow(x, y, windowX, windowY);
        SDL_WarpMouseInWindow(window_, windowX, windowY);
    }

    // The last console line shows in the window title. The lines written
    // since the game last looked for input are what a failure reports.
    void consoleLine(std::string_view line) override {
        if (window_) SDL_SetWindowTitle(window_, ("Verbora - " + std::string(line)).c_str());
        if (!failure_.empty()) failure_ += '\n';
        failure_ += line;
    }

    // A player who started the game from the desktop would see the window
    // vanish: the report stays on the screen until they close it. Graphics
    // may be closed already; SDL shows the box without its video subsystem.
    // Standard error has the report already; a box that cannot be shown adds
    // nothing to it. Without a window there was no player to tell.
    void failed() override {
        if (!shownWindow_ || failure_.empty()) return;
        speaker_.close();
        SDL_ShowSimpleMessageBox(SDL_MESSAGEBOX_ERROR, "Verbora", failure_.c_str(), window_);
    }

    void shutdown() override {
        speaker_.close();
        closeScreen();
        SDL_Quit();
    }

private:
    // Milliseconds to the speaker's next deadline (at least 1), or -1
    // (wait for an event however long) when it has none.
    int untilSpeakerDue() const {
        int64_t due = speaker_.closeDueNs();
        if (due < 0) return -1;
        int64_t left = (due - speakerClockNs() + 999'999) / 1'000'000;
        return static_cast<int>(std::clamp<int64_t>(left, 1, 60'000));
    }

    // SDL falls back to drivers that show nothing; only a chosen one is taken.
    static bool realDisplay(std::string &reason) {
        std::string driver = SDL_GetCurrentVideoDriver() ? SDL_GetCurrentVideoDriver() : "";
        const char *chosen = std::getenv("SDL_VIDEODRIVER");
        if ((chosen && *chosen) ||
            (driver != "offscreen" && driver != "dummy" && driver != "evdev"))
            return true;
        reason = "no display: no X11 or Wayland display could be opened (DISPLAY, WAYLAND_DISPLAY)";
        return false;
    }

    // The scale asked for, or the largest that suits the display, counted
    // in the real pixels of the window just made (hidden so far).
    int initialScale() const {
        if (settings().scale > 0) return std::min(settings().scale, 8);
        DisplayFacts display;
        int index = std::max(0, SDL_GetWindowDisplayIndex(window_));
        SDL_Rect usable{};
        if (SDL_GetDisplayUsableBounds(index, &usable) != 0) return 1;
        display.usableWidth = usable.w;
        display.usableHeight = usable.h;
        int units = 0, unitsHigh = 0, pixels = 0, pixelsHigh = 0;
        SDL_GetWindowSize(window_, &units, &unitsHigh);
        SDL_GetWindowSizeInPixels(window_, &pixels, &pixelsHigh);
        if (units > 0 && pixels > 0) display.pixelsPerUnit = static_cast<double>(pixels) / units;
        float diagonal = 0;
        if (SDL_GetDisplayDPI(index, &diagonal, nullptr, nullptr) == 0) display.dpi = diagonal;
        return startScale(display);
    }

    // The window is made hidden at 640 x 480 units, sized once its pixels
    // per unit are known, then shown.
    bool createWindow(std::string &reason) {
        Uint32 flags = SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI | SDL_WINDOW_HIDDEN;
        // A 640 x 480 picture scaled by a whole factor needs no GPU: the
        // window's own framebuffer (shared memory on X11) keeps the GL stack
        // (tens of MiB) out of the process. Where the video driver has no
        // framebuffer of its own (Wayland), SDL backs it with a texture.
        SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
        window_ = SDL_CreateWindow("Verbora", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                                   screen::Width, screen::Height, flags);
        if (window_) {
            showWindowIcon(window_);
            sizeWindow(initialScale());
            SDL_ShowWindow(window_);
            presenter_.attach(window_);
            // Full screen from the start comes back to the window made here.
            if (settings().fullscreen) fullScreen_.toggle(window_);
            if (SDL_GetWindowSurface(window_)) {
                presenter_.prepare();
                return true;
            }
        }
        reason = std::string("no display: ") + SDL_GetError();
        return false;
    }

    // SCALE real pixels a screen pixel, centred on the display; never
    // smaller than the picture at scale 1.
    void sizeWindow(int scale) {
        int units = 0, unitsHigh = 0, pixels = 0, pixelsHigh = 0;
        SDL_GetWindowSize(window_, &units, &unitsHigh);
        SDL_GetWindowSizeInPixels(window_, &pixels, &pixelsHigh);
        double perUnit = units > 0 && pixels > 0 ? static_cast<double>(pixels) / units : 1;
        auto toUnits = [perUnit](int size) { return static_cast<int>(std::ceil(size / perUnit)); };
        SDL_SetWindowMinimumSize(window_, toUnits(screen::Width), toUnits(screen::Height));
        SDL_SetWindowSize(window_, toUnits(screen::Width * scale), toUnits(screen::Height * scale));
        SDL_SetWindowPosition(window_, SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED);
    }

    void destroyWindow() {
        if (window_) SDL_DestroyWindow(window_);
        fullScreen_ = FullScreen{};
        presenter_.attach(nullptr);
        window_ = nullptr;
    }

    void pumpEvents() {
        if (!window_) return;
        SDL_Event event;
        while (SDL_PollEvent(&event)) handle(event);
    }

    // Answers whether the program drew since the last present.
    bool presentIfChanged() {
        screen::Changes changes = screen::takeChanges();
        if (!window_) return changes.count > 0;
        long long began = bench_.presenting();
        if (presenter_.present(changes))
            bench_.presented(began, screen::pixels(), screen::Width * screen::Height);
        return changes.count > 0;
    }

    void handle(const SDL_Event &event) {
        switch (event.type) {
            case SDL_QUIT:
                Halt(0);
            case SDL_WINDOWEVENT:
                windowEvent(event.window);
                break;
            case SDL_KEYDOWN:
                bench_.input("key");
                keyDown(event.key);
                break;
            case SDL_TEXTINPUT:
                textInput(event.text.text);
                break;
            case SDL_MOUSEMOTION:
                pointerAt(event.motion.x, event.motion.y);
                break;
            case SDL_MOUSEBUTTONDOWN:
            case SDL_MOUSEBUTTONUP:
                bench_.input(event.type == SDL_MOUSEBUTTONDOWN ? "press" : "release");
                button(event.button);
                break;
            default:
                break;
        }
    }

    // Only what changes the picture on the display costs a present: the
    // pointer entering or leaving and focus changes do not.
    void windowEvent(const SDL_WindowEvent &window) {
        switch (window.event) {
            case SDL_WINDOWEVENT_SIZE_CHANGED:
                presenter_.resized();
                break;
            case SDL_WINDOWEVENT_EXPOSED:
                presenter_.exposed();
                break;
            default:
                break;
        }
    }

    void pointerAt(int windowX, int windowY) {
        int x = 0, y = 0;
        presenter_.toScreen(windowX, windowY, x, y);
        mouseMoveTo(x, y);
    }

    void keyDown(const SDL_KeyboardEvent &key) {
        uint16_t mod = key.keysym.mod;
        if ((key.keysym.sym == SDLK_RETURN || key.keysym.sym == SDLK_KP_ENTER) &&
            (mod & KMOD_ALT)) {
            if (!key.repeat) toggleFullscreen();
            return;
        }
        if (key.keysym.sym == SDLK_F12) {
            if (!key.repeat) screenshot();
            return;
        }
        pushKey(biosKeyFromSdl({key.keysym.sym, mod, (mod & KMOD_NUM) != 0}));
    }

    void textInput(const char *text) {
        SDL_Keymod mod = SDL_GetModState();
        if ((mod & KMOD_CTRL) && !(mod & KMOD_ALT)) return;  // Ctrl+letter comes as a key
        for (uint8_t byte : cp437FromUtf8(text)) pushKey(KeyBytes{1, {byte, 0}});
    }

    void button(const SDL_MouseButtonEvent &press) {
        pointerAt(press.x, press.y);
        if (press.button == SDL_BUTTON_LEFT) mouseButton(0, press.state == SDL_PRESSED);
        if (press.button == SDL_BUTTON_RIGHT) mouseButton(1, press.state == SDL_PRESSED);
    }

    void toggleFullscreen() {
        fullScreen_.toggle(window_);
        presenter_.resized();
    }

    void screenshot() {
        for (int number = 1; number <= 999; ++number) {
            char name[32];
            std::snprintf(name, sizeof name, "verbora-%03d.png", number);
            struct stat info {};
            if (::stat(name, &info) == 0) continue;
            if (!screen::writePng(name)) platformMessage(std::string("cannot write ") + name);
            return;
        }
    }

    std::chrono::steady_clock::time_point start_;
    SDL_Window *window_ = nullptr;
    WindowPresenter presenter_;
    FullScreen fullScreen_;
    bool drewSincePoll_ = false;
    int idlePolls_ = 0;
    detail::Wake lastWake_;
    bool inputJustFound_ = false;
    bool shownWindow_ = false;  // a window was open in this run
    std::string failure_;       // console lines since the last input poll
    SpeakerStream speaker_;
    BenchLog bench_;
};

}  // namespace

std::unique_ptr<Backend> makeWindowBackend() {
    return std::make_unique<WindowBackend>();
}

}  // namespace platform::detail
