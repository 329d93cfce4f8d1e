// The window backend (SDL2): a resizable window titled "Verbora" showing the
// 640 x 480 picture at an integer scale, letterboxed; Alt+Enter for full
// screen, F12 for a numbered PNG screenshot, closing the window halts with 0.
// Polls pump the event queue and present what changed; a poll that finds
// nothing after nothing was drawn waits briefly on the queue, so the game's
// polling loops do not burn a core.
#include <SDL.h>
#include <sys/stat.h>
#include <time.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <thread>
#include <vector>

#include "platform/backend.h"
#include "platform/backend_speaker.h"
#include "platform/console.h"
#include "platform/graph.h"
#include "platform/screen.h"
#include "platform/window_icon.h"

namespace platform::detail {

namespace {

// A poll that finds nothing waits this long on the event queue; after a
// second of such polls, longer. Input ends the wait at once either way.
constexpr int idleWaitMs = 10;
constexpr int longIdleWaitMs = 50;
constexpr int idlePollsBeforeLongWait = 100;
constexpr uint32_t opaque = 0xFF000000u;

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
        frame_.assign(screen::Width * screen::Height, opaque);
        present();
        speaker_.prepare();  // opening the device takes a while: not in the middle of a tune
        return grOk;
    }

    void closeScreen() override {
        if (!window_) return;
        destroyWindow();
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
    }

    void beginPoll() override {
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
        int wait = idlePolls_ < idlePollsBeforeLongWait ? idleWaitMs : longIdleWaitMs;
        ++idlePolls_;
        if (!window_) {
            std::this_thread::sleep_for(std::chrono::milliseconds(wait));
            return;
        }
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

    void delay(unsigned milliseconds) override {
        presentIfChanged();
        auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(milliseconds);
        for (;;) {
            auto now = std::chrono::steady_clock::now();
            if (now >= deadline) break;
            auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - now);
            int wait = static_cast<int>(std::max<long long>(1, left.count()));
            if (!window_) {
                std::this_thread::sleep_until(deadline);
                break;
            }
            SDL_Event event;
            if (SDL_WaitEventTimeout(&event, wait)) handle(event);
            presentIfChanged();
        }
        pumpEvents();
    }

    uint64_t clockMs() override {
        return static_cast<uint64_t>(std::chrono::duration_cast<std::chrono::milliseconds>(
                                         std::chrono::steady_clock::now() - start_)
                                         .count());
    }
    bool virtualTime() const override { return false; }

    void speaker(unsigned hertz) override { speaker_.setFrequency(hertz); }

    void cursorShown(bool shown) override {
        if (window_) SDL_ShowCursor(shown ? SDL_ENABLE : SDL_DISABLE);
    }

    void warpPointer(int x, int y) override {
        if (!window_ || SDL_GetMouseFocus() != window_) return;
        int windowX = 0, windowY = 0;
        SDL_RenderLogicalToWindow(renderer_, static_cast<float>(x), static_cast<float>(y), &windowX,
                                  &windowY);
        SDL_WarpMouseInWindow(window_, windowX, windowY);
    }

    // The last console line shows in the window title.
    void consoleLine(std::string_view line) override {
        if (window_) SDL_SetWindowTitle(window_, ("Verbora - " + std::string(line)).c_str());
    }

    void shutdown() override {
        speaker_.close();
        closeScreen();
        SDL_Quit();
    }

private:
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

    int initialScale() const {
        if (settings().scale > 0) return std::min(settings().scale, 8);
        SDL_Rect usable{};
        if (SDL_GetDisplayUsableBounds(0, &usable) != 0) return 1;
        int scale = std::min((usable.w - 40) / screen::Width, (usable.h - 60) / screen::Height);
        return std::clamp(scale, 1, 4);
    }

    bool createWindow(std::string &reason) {
        int scale = initialScale();
        Uint32 flags = SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI;
        if (settings().fullscreen) flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
        window_ = SDL_CreateWindow("Verbora", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                                   screen::Width * scale, screen::Height * scale, flags);
        if (window_) showWindowIcon(window_);
        if (window_) renderer_ = createRenderer();
        if (renderer_) {
            SDL_RenderSetLogicalSize(renderer_, screen::Width, screen::Height);
            SDL_RenderSetIntegerScale(renderer_, SDL_TRUE);
            texture_ =
                SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STREAMING,
                                  screen::Width, screen::Height);
            // The picture is opaque: a copy, not a blend, on every present.
            if (texture_) SDL_SetTextureBlendMode(texture_, SDL_BLENDMODE_NONE);
        }
        if (texture_) return true;
        reason = std::string("no display: ") + SDL_GetError();
        return false;
    }

    // A 640 x 480 picture scaled by a whole factor needs no GPU: the software
    // renderer keeps the GL stack (tens of MiB) out of the process. Where the
    // video driver has no framebuffer of its own (Wayland), the default
    // renderer is taken. SDL_RENDER_DRIVER in the environment still wins.
    SDL_Renderer *createRenderer() {
        SDL_SetHint(SDL_HINT_RENDER_DRIVER, "software");
        SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
        if (SDL_Renderer *renderer = SDL_CreateRenderer(window_, -1, 0)) return renderer;
        SDL_ResetHint(SDL_HINT_RENDER_DRIVER);
        SDL_ResetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION);
        if (SDL_Renderer *renderer = SDL_CreateRenderer(window_, -1, SDL_RENDERER_PRESENTVSYNC))
            return renderer;
        return SDL_CreateRenderer(window_, -1, 0);
    }

    void destroyWindow() {
        if (texture_) SDL_DestroyTexture(texture_);
        if (renderer_) SDL_DestroyRenderer(renderer_);
        if (window_) SDL_DestroyWindow(window_);
        texture_ = nullptr;
        renderer_ = nullptr;
        window_ = nullptr;
    }

    void pumpEvents() {
        if (!window_) return;
        SDL_Event event;
        while (SDL_PollEvent(&event)) handle(event);
    }

    bool presentIfChanged() {
        bool changed = screen::takeChanged();
        if ((changed || exposed_) && window_) present();
        exposed_ = false;
        return changed;
    }

    void present() {
        long long began = bench_.presenting();
        const uint8_t *pixels = screen::pixels();
        const auto &colours = screen::colours();
        uint32_t palette[16];
        for (int i = 0; i < 16; ++i)
            palette[i] = opaque | (colours[i].r << 16) | (colours[i].g << 8) | colours[i].b;
        for (std::size_t i = 0; i < frame_.size(); ++i) frame_[i] = palette[pixels[i] & 0x0F];
        SDL_UpdateTexture(texture_, nullptr, frame_.data(), screen::Width * 4);
        SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 255);
        SDL_RenderClear(renderer_);
        SDL_RenderCopy(renderer_, texture_, nullptr, nullptr);
        SDL_RenderPresent(renderer_);
        bench_.presented(began, pixels, frame_.size());
    }

    void handle(const SDL_Event &event) {
        switch (event.type) {
            case SDL_QUIT:
                Halt(0);
            case SDL_WINDOWEVENT:
                exposed_ = true;
                break;
            case SDL_KEYDOWN:
                bench_.input("key");
                keyDown(event.key);
                break;
            case SDL_TEXTINPUT:
                textInput(event.text.text);
                break;
            case SDL_MOUSEMOTION:
                mouseMoveTo(event.motion.x, event.motion.y);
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
        mouseMoveTo(press.x, press.y);
        if (press.button == SDL_BUTTON_LEFT) mouseButton(0, press.state == SDL_PRESSED);
        if (press.button == SDL_BUTTON_RIGHT) mouseButton(1, press.state == SDL_PRESSED);
    }

    void toggleFullscreen() {
        bool full = SDL_GetWindowFlags(window_) & SDL_WINDOW_FULLSCREEN_DESKTOP;
        SDL_SetWindowFullscreen(window_, full ? 0 : SDL_WINDOW_FULLSCREEN_DESKTOP);
        exposed_ = true;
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
    SDL_Renderer *renderer_ = nullptr;
    SDL_Texture *texture_ = nullptr;
    std::vector<uint32_t> frame_;
    bool drewSincePoll_ = false;
    bool exposed_ = false;
    int idlePolls_ = 0;
    bool inputJustFound_ = false;
    SpeakerStream speaker_;
    BenchLog bench_;
};

}  // namespace

std::unique_ptr<Backend> makeWindowBackend() {
    return std::make_unique<WindowBackend>();
}

}  // namespace platform::detail
