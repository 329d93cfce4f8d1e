// The speaker's square wave, produced on SDL's audio thread from a queue of
// frequency changes stamped on the game's clock.
#include <time.h>

#include <algorithm>
#include <chrono>
#include <mutex>
#include <thread>

#include "platform/window/speaker.h"

namespace platform::detail {

namespace {

constexpr int64_t nsPerSecond = 1'000'000'000;

std::mutex &waveLock() {
    static std::mutex lock;
    return lock;
}

int64_t nanoseconds(clockid_t clock) {
    timespec t{};
    clock_gettime(clock, &t);
    return static_cast<int64_t>(t.tv_sec) * nsPerSecond + t.tv_nsec;
}

}  // namespace

int64_t speakerClockNs() {
    return nanoseconds(CLOCK_MONOTONIC);
}

int64_t threadCpuNs() {
    return nanoseconds(CLOCK_THREAD_CPUTIME_ID);
}

int64_t gameClockNs(const Wake &wake, int64_t nowNs, int64_t cpuNs) {
    int64_t sinceWake = nowNs - wake.atNs;
    int64_t idle = sinceWake - std::clamp<int64_t>(cpuNs - wake.cpuNs, 0, sinceWake);
    int64_t late = wake.atNs - wake.deadlineNs + idle;
    return nowNs - std::clamp<int64_t>(late, 0, maxLatenessNs);
}

// ---- the wave

int64_t SquareWave::sampleAt(int64_t atNs) const {
    int64_t ns = atNs - anchorNs_;
    int64_t scaled = ns * rate_;
    return (scaled >= 0 ? scaled + nsPerSecond / 2 : scaled - nsPerSecond / 2) / nsPerSecond;
}

// The stream is set against the clock at the start and after long silence:
// its next buffer then ends at NOWNS (the clock held back), one buffer behind
// the game, and a change still waiting (the first tone) falls no earlier than
// that buffer.
// Between those moments the stream runs on by itself, so the distances
// between changes stay exact.
void SquareWave::maybeResync(int count, int64_t nowNs) {
    bool longQuiet =
        hertz_ == 0 && (rendered_ - quietSince_) * nsPerSecond >= resyncSilenceNs * rate_;
    if (anchored_ && !longQuiet) return;
    anchorNs_ = nowNs - (rendered_ + count) * nsPerSecond / rate_;
    if (!queue_.empty())
        anchorNs_ = std::min(anchorNs_, queue_.front().atNs - rendered_ * nsPerSecond / rate_);
    anchored_ = true;
}

int64_t SquareWave::waitBefore(int count, int64_t nowNs) {
    nowNs -= maxLatenessNs;
    maybeResync(count, nowNs);
    int64_t bufferEnd = anchorNs_ + (rendered_ + count) * nsPerSecond / rate_;
    return std::max<int64_t>(0, bufferEnd - nowNs);
}

void SquareWave::render(int16_t *out, int count, int64_t nowNs) {
    if (!anchored_) maybeResync(count, nowNs - maxLatenessNs);
    for (int i = 0; i < count;) {
        int64_t sample = rendered_ + i;
        // Changes due by this sample (late ones included) take effect here.
        while (!queue_.empty() && sampleAt(queue_.front().atNs) <= sample) {
            unsigned hertz = queue_.front().hertz;
            queue_.pop_front();
            if (hertz != 0 && hertz_ == 0) phase_ = 0;  // every tone starts on a rising edge
            if (hertz == 0 && hertz_ != 0) quietSince_ = sample;
            hertz_ = hertz;
        }
        int64_t next = queue_.empty() ? rendered_ + count : sampleAt(queue_.front().atNs);
        int run = static_cast<int>(std::clamp<int64_t>(next - sample, 1, count - i));
        if (hertz_ == 0) {
            std::fill_n(out + i, run, int16_t{0});
        } else {
            double step =
                std::min(0.5, static_cast<double>(hertz_) / rate_);  // no more than Nyquist
            for (int k = 0; k < run; ++k) {
                out[i + k] = phase_ < 0.5 ? amplitude : static_cast<int16_t>(-amplitude);
                phase_ += step;
                if (phase_ >= 1.0) phase_ -= 1.0;
            }
        }
        i += run;
    }
    rendered_ += count;
}

// ---- the device

void SpeakerStream::prepareFor(unsigned hertz) {
    if (hertz != 0 && !device_ && !failed_) failed_ = !open();
}

void SpeakerStream::setFrequency(unsigned hertz, int64_t atNs) {
    prepareFor(hertz);
    if (hertz == 0 && hertz_ != 0) silentSinceNs_ = speakerClockNs();
    hertz_ = hertz;
    if (!device_) return;
    std::lock_guard<std::mutex> hold(waveLock());
    wave_->push({atNs, hertz});
}

void SpeakerStream::idle() {
    if (!device_ || hertz_ != 0) return;
    if (speakerClockNs() - silentSinceNs_ < closeAfterSilenceNs) return;
    {
        std::lock_guard<std::mutex> hold(waveLock());
        if (!wave_->silent()) return;
    }
    SDL_CloseAudioDevice(device_);
    device_ = 0;
    delete wave_;
    wave_ = nullptr;
}

bool SpeakerStream::open() {
    if (!subsystem_ && SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) return false;
    subsystem_ = true;
    SDL_AudioSpec wanted{}, got{};
    wanted.freq = 44100;
    wanted.format = AUDIO_S16SYS;
    wanted.channels = 1;
    wanted.samples = 512;
    wanted.callback = &SpeakerStream::fill;
    wanted.userdata = this;
    wave_ = new SquareWave(44100);
    device_ = SDL_OpenAudioDevice(nullptr, 0, &wanted, &got, SDL_AUDIO_ALLOW_FREQUENCY_CHANGE);
    if (!device_) {
        delete wave_;
        wave_ = nullptr;
        return false;
    }
    if (got.freq != 44100) {
        std::lock_guard<std::mutex> hold(waveLock());
        *wave_ = SquareWave(got.freq);
    }
    SDL_PauseAudioDevice(device_, 0);
    return true;
}

void SpeakerStream::close() {
    if (device_) SDL_CloseAudioDevice(device_);
    device_ = 0;
    delete wave_;
    wave_ = nullptr;
    if (subsystem_) SDL_QuitSubSystem(SDL_INIT_AUDIO);
    subsystem_ = false;
}

// Waits until the whole buffer lies behind the game's clock (at most two
// buffers' time: a device that asks ahead of time, or SDL's disk writer, is
// held back to the clock), then renders it.
void SpeakerStream::fill(void *self, Uint8 *stream, int length) {
    auto *speaker = static_cast<SpeakerStream *>(self);
    auto *samples = reinterpret_cast<int16_t *>(stream);
    int count = length / static_cast<int>(sizeof(int16_t));
    int64_t wait = 0, bufferNs = 0;
    {
        std::lock_guard<std::mutex> hold(waveLock());
        wait = speaker->wave_->waitBefore(count, speakerClockNs());
        bufferNs = count * nsPerSecond / speaker->wave_->rate();
    }
    if (wait > 0)
        std::this_thread::sleep_for(std::chrono::nanoseconds(std::min(wait, 2 * bufferNs)));
    std::lock_guard<std::mutex> hold(waveLock());
    speaker->wave_->render(samples, count, speakerClockNs());
}

}  // namespace platform::detail
