// The FM music driver of the browser build, run as a Web Worker: the same
// driver calls (functions 0 to 10, the same answers) for its one client, the
// page, with the same sequencer, synthesiser and Nuked OPL3 chip as the
// resident program. The worker's script (worker_main.js) paces the music and
// carries the status byte's values and the audio to the page.
#include <emscripten.h>

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "fmdriver/cmf.h"
#include "fmdriver/protocol/protocol.h"
#include "fmdriver/render.h"
#include "fmdriver/synth.h"

// worker_main.js: each new status value goes to the page.
extern "C" void verbora_driver_status(int value);

namespace fmdriver::web {

namespace {

using namespace protocol;  // the driver functions and their answers

// The rate the music is rendered at: the page's audio device's, so that the
// emulator itself resamples, as the resident program does for its device.
int renderRate = oplSampleRate;

class WorkerDriver {
public:
    WorkerDriver() : synth_(renderRate), releaseFrames_(renderRate) {
        synth_.sequencer().onStatus = [](uint8_t value) { verbora_driver_status(value); };
    }

    uint16_t call(uint16_t bx, uint16_t ax, uint16_t cx, const uint8_t *payload, uint32_t size) {
        if (size > payloadLimit(bx)) return protocol::errorAnswer;
        switch (bx) {
            case getVersion:
                return driverVersionMajor << 8 | driverVersionMinor;
            case setStatusAddress:  // the page keeps the byte; its values come from here
            case setSystemClock:
                return 0;
            case setInstrumentTable:
                if (size != uint32_t{cx} * instrumentSize) return protocol::errorAnswer;
                synth_.sequencer().setInstruments(payload, cx);
                return 0;
            case setDriverClock:
                synth_.setClockDivisor(ax);
                return 0;
            case transposeMusic:
                synth_.sequencer().setTranspose(static_cast<int16_t>(ax));
                return 0;
            case playMusic:
                paused_ = false;
                synth_.sequencer().start(std::vector<uint8_t>(payload, payload + size));
                return 0;
            case stopMusic:
                paused_ = false;
                if (!synth_.sequencer().playing()) return nothingPlaying;
                synth_.sequencer().stop();
                return 0;
            case resetDriver:
                paused_ = false;
                synth_.sequencer().reset();
                synth_.setClockDivisor(defaultClockDivisor);
                return 0;
            case pauseMusic:
                paused_ = true;
                return 0;
            case continueMusic:
                paused_ = false;
                return 0;
            default:
                return protocol::errorAnswer;
        }
    }

    // Whether music (or the release after it) still sounds.
    bool active() {
        return !paused_ && (synth_.sequencer().playing() || tailFrames_ > 0);
    }

    void render(int16_t *stereo, int frames) {
        if (!active()) return;
        synth_.render(stereo, frames);
        if (synth_.sequencer().playing()) {
            tailFrames_ = releaseFrames_;
        } else {
            tailFrames_ -= frames;
        }
    }

private:
    static uint32_t payloadLimit(uint16_t function) {
        if (function == setInstrumentTable) return protocol::maxInstrumentPayload;
        if (function == playMusic) return protocol::maxMusicPayload;
        return 0;
    }

    Synth synth_;
    int releaseFrames_;  // one second of notes dying away
    bool paused_ = false;
    int tailFrames_ = 0;
};

WorkerDriver &driver() {
    static WorkerDriver instance;
    return instance;
}

}  // namespace

}  // namespace fmdriver::web

extern "C" {

// One driver call; the answer is AX.
EMSCRIPTEN_KEEPALIVE int verbora_driver_call(int bx, int ax, int cx, const uint8_t *payload,
                                             int size) {
    if (size < 0) return fmdriver::protocol::errorAnswer;
    return fmdriver::web::driver().call(static_cast<uint16_t>(bx), static_cast<uint16_t>(ax),
                                        static_cast<uint16_t>(cx), payload,
                                        static_cast<uint32_t>(size));
}

EMSCRIPTEN_KEEPALIVE int verbora_driver_active() {
    return fmdriver::web::driver().active() ? 1 : 0;
}

// FRAMES stereo frames at the render rate into STEREO (zeroed by the caller).
EMSCRIPTEN_KEEPALIVE void verbora_driver_render(int16_t *stereo, int frames) {
    fmdriver::web::driver().render(stereo, frames);
}

// The render rate, before the first call; the rate in use is answered.
EMSCRIPTEN_KEEPALIVE int verbora_driver_set_rate(int rate) {
    static bool fixed = false;
    if (!fixed && rate >= 8000 && rate <= 192000) fmdriver::web::renderRate = rate;
    fixed = true;
    return fmdriver::web::renderRate;
}

// "sbfmdrv.com --render IN OUT" of the worker: one pass of a song into a WAV
// file. 0 on success, else 1 with the reason written to standard error.
EMSCRIPTEN_KEEPALIVE int verbora_driver_render_file(const char *input, const char *output) {
    std::string reason;
    if (fmdriver::renderCmfToWav(input, output, &reason)) return 0;
    std::fprintf(stderr, "sbfmdrv.com: %s\n", reason.c_str());
    return 1;
}

}  // extern "C"
