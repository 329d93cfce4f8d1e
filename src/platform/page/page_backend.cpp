// The browser backend: the picture goes to the page's canvas, input comes
// from the page's events and the speaker is the page's audio worklet. Waits
// hand control back to the browser (the program is suspended and resumed),
// so an idle tab costs next to nothing and the page stays live.
#include <emscripten.h>

#include <cstdint>

#include "platform/backend/backend.h"
#include "platform/graphics/graph.h"
#include "platform/graphics/graph_host.h"
#include "platform/graphics/screen.h"
#include "platform/page/page.h"

// The page's side (web/library_page.js).
extern "C" {
void verbora_page_open();
void verbora_page_close();
void verbora_page_present(const uint8_t *pixels, const uint8_t *palette);
int verbora_page_next_event(int *numbers, char *key, int keySize);
// SETTLED: the program waits for input with everything before it taken.
void verbora_page_wait(int milliseconds, int settled);
void verbora_page_speaker(unsigned hertz);
void verbora_page_cursor(int shown);
void verbora_page_console(const char *line);
void verbora_page_ended();
void verbora_page_text_wanted(int wanted);
// A text the game drew (code page 437 bytes), for the page's live region.
void verbora_page_drew_text(const char *text, int size);
}

namespace platform::detail {

namespace {

// What verbora_page_next_event answers.
enum PageEvent { noEvent = 0, keyEvent = 1, moveEvent = 2, buttonEvent = 3 };

constexpr int idleWaitMs = 10;
constexpr int longIdleWaitMs = 250;  // events and status values end a wait at once
constexpr int idlePollsBeforeLongWait = 50;

class PageBackend : public Backend {
public:
    // The page's FM driver is its worker.
    PageBackend() {
        setResidentTransport(makeWorkerTransport());
        setTextListener([](std::string_view text) {
            verbora_page_drew_text(text.data(), static_cast<int>(text.size()));
        });
    }
    ~PageBackend() override { setTextListener(nullptr); }

    int openScreen(std::string &) override {
        verbora_page_open();
        open_ = true;
        screen::markChanged();
        present();
        return grOk;
    }

    void closeScreen() override {
        if (!open_) return;
        open_ = false;
        verbora_page_close();
    }

    void beginPoll() override {
        takeEvents();
        drewSincePoll_ = present();
    }

    void emptyPoll() override {
        // The read right after an event (the position after a click) never waits.
        if (drewSincePoll_ || inputJustFound_) {
            idlePolls_ = 0;
            inputJustFound_ = false;
            if (drewSincePoll_) verbora_page_wait(0, 0);  // let the page show the frame
            return;
        }
        int wait = idlePolls_ < idlePollsBeforeLongWait ? idleWaitMs : longIdleWaitMs;
        ++idlePolls_;
        verbora_page_wait(wait, idlePolls_ > 2 && !inputPending());
        if (takeEvents()) idlePolls_ = 0;
        present();
    }

    void foundInput() override {
        idlePolls_ = 0;
        inputJustFound_ = true;
    }

    void delay(unsigned milliseconds) override {
        present();
        double deadline = emscripten_get_now() + milliseconds;
        for (;;) {
            double left = deadline - emscripten_get_now();
            if (left <= 0) break;
            verbora_page_wait(static_cast<int>(left + 0.999), 0);
        }
        takeEvents();
    }

    uint64_t clockMs() override { return static_cast<uint64_t>(emscripten_get_now() - start_); }
    bool virtualTime() const override { return false; }

    void speaker(unsigned hertz) override { verbora_page_speaker(hertz); }
    void cursorShown(bool shown) override { verbora_page_cursor(shown ? 1 : 0); }
    void consoleLine(std::string_view line) override {
        std::string text(line);
        verbora_page_console(text.c_str());
    }
    void textWanted(bool wanted) override { verbora_page_text_wanted(wanted ? 1 : 0); }
    void shutdown() override {
        present();
        verbora_page_ended();
    }

private:
    // Everything the page queued since the last look; true when there was some.
    bool takeEvents() {
        bool any = false;
        int numbers[3];
        char key[32];
        for (;;) {
            int type = verbora_page_next_event(numbers, key, sizeof key);
            if (type == noEvent) return any;
            any = true;
            if (type == keyEvent) {
                pushKey(biosKeyFromDom({key, numbers[0] != 0, numbers[1] != 0}));
            } else if (type == moveEvent) {
                mouseMoveTo(numbers[0], numbers[1]);
            } else if (type == buttonEvent) {
                mouseMoveTo(numbers[0], numbers[1]);
                mouseButton(numbers[2] & 1, (numbers[2] & 2) != 0);
            }
        }
    }

    bool present() {
        if (!open_ || !screen::takeChanged()) return false;
        uint8_t palette[16 * 3];
        for (int i = 0; i < 16; ++i) {
            palette[i * 3] = screen::colours()[i].r;
            palette[i * 3 + 1] = screen::colours()[i].g;
            palette[i * 3 + 2] = screen::colours()[i].b;
        }
        verbora_page_present(screen::pixels(), palette);
        return true;
    }

    double start_ = emscripten_get_now();
    bool open_ = false;
    bool drewSincePoll_ = false;
    bool inputJustFound_ = false;
    int idlePolls_ = 0;
};

}  // namespace

std::unique_ptr<Backend> makeWindowBackend() {
    return std::make_unique<PageBackend>();
}

}  // namespace platform::detail

// The page's "Save screenshot": the picture as the same PNG the native
// program writes, at PATH in the page's file system. 1 on success.
extern "C" EMSCRIPTEN_KEEPALIVE int verbora_web_screenshot(const char *path) {
    return platform::screen::writePng(path) ? 1 : 0;
}
