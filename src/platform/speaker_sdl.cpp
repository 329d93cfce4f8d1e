// The speaker's square wave, produced on SDL's audio thread.
#include <cstring>

#include "platform/backend_speaker.h"

namespace platform::detail {

namespace {

// Plays a square wave through an SDL callback that the audio thread runs. The game thread only
// stores a frequency in the atomic hertz_; fill reads it once for a buffer, so a change is heard
// from the next buffer on. The device opens on the first nonzero tone or on prepare, and a failed
// opening is remembered in failed_ and not tried again.
constexpr int16_t amplitude = 2500;

}  // namespace

void SpeakerStream::setFrequency(unsigned hertz) {
    hertz_.store(hertz, std::memory_order_relaxed);
    if (hertz != 0 && !device_ && !failed_) failed_ = !open();
}

void SpeakerStream::prepare() {
    if (!device_ && !failed_) failed_ = !open();
}

bool SpeakerStream::open() {
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) return false;
    SDL_AudioSpec wanted{}, got{};
    wanted.freq = 44100;
    wanted.format = AUDIO_S16SYS;
    wanted.channels = 1;
    wanted.samples = 512;
    wanted.callback = &SpeakerStream::fill;
    wanted.userdata = this;
    device_ = SDL_OpenAudioDevice(nullptr, 0, &wanted, &got, SDL_AUDIO_ALLOW_FREQUENCY_CHANGE);
    if (!device_) {
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return false;
    }
    // SDL may grant another rate than 44100, and fill divides by it, so it is stored before the
    // device is unpaused and callbacks begin.
    sampleRate_ = got.freq;
    SDL_PauseAudioDevice(device_, 0);
    return true;
}

void SpeakerStream::close() {
    if (!device_) return;
    SDL_CloseAudioDevice(device_);
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    device_ = 0;
}

// The phase runs on across frequency changes, so a new pitch starts without a click.
void SpeakerStream::fill(void *self, Uint8 *stream, int length) {
    auto *speaker = static_cast<SpeakerStream *>(self);
    auto *samples = reinterpret_cast<int16_t *>(stream);
    int count = length / static_cast<int>(sizeof(int16_t));
    unsigned hertz = speaker->hertz_.load(std::memory_order_relaxed);
    if (hertz == 0) {
        std::memset(stream, 0, static_cast<std::size_t>(length));
        return;
    }
    // The step is the fraction of a wave per sample: 441 Hz at 44100 gives 0.01, about 50 samples
    // high and 50 low.
    double step = static_cast<double>(hertz) / speaker->sampleRate_;
    if (step > 0.5) step = 0.5;  // nothing above the Nyquist frequency
    double phase = speaker->phase_;
    for (int i = 0; i < count; ++i) {
        samples[i] = phase < 0.5 ? amplitude : static_cast<int16_t>(-amplitude);
        phase += step;
        if (phase >= 1.0) phase -= 1.0;
    }
    speaker->phase_ = phase;
}

}  // namespace platform::detail
