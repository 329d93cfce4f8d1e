// The PC speaker of the window backend: a square wave in an SDL audio
// stream. The frequency changes without a gap; no audio device means silence.
#pragma once

#include <SDL.h>

#include <atomic>

namespace platform::detail {

class SpeakerStream {
public:
    SpeakerStream() = default;
    SpeakerStream(const SpeakerStream &) = delete;
    SpeakerStream &operator=(const SpeakerStream &) = delete;
    ~SpeakerStream() { close(); }

    // 0 = silence. The audio device opens on the first tone.
    void setFrequency(unsigned hertz);
    // Open the device ahead of the first tone.
    void prepare();
    void close();

private:
    bool open();
    static void fill(void *self, Uint8 *stream, int length);

    SDL_AudioDeviceID device_ = 0;
    bool failed_ = false;
    int sampleRate_ = 44100;
    double phase_ = 0;  // only the audio thread touches it while the device runs
    std::atomic<unsigned> hertz_{0};
};

}  // namespace platform::detail
