// The PC speaker of the window backend: a square wave in an SDL audio
// stream. Each change of frequency is stamped on the game's clock when the
// game makes it and takes effect at the matching sample of the stream, which
// runs a buffer and maxLatenessNs behind the clock, so tones and gaps keep
// their lengths to the sample whatever the size of the device's buffers and
// however the machine holds the game back. After a while of
// silence the device is closed, so a quiet game costs the audio system
// nothing; the next tone opens it again. No audio device means silence.
#pragma once

#include <SDL.h>

#include <cstdint>
#include <deque>

namespace platform::detail {

// The most the game's clock runs behind real time. The wave renders this far
// behind the clock as well, so a change stamped that far in the past still
// finds its sample unrendered.
constexpr int64_t maxLatenessNs = 4'000'000;

// A frequency change at a time of the game's clock (nanoseconds).
struct ToneChange {
    int64_t atNs = 0;
    unsigned hertz = 0;
};

// The square wave as a timeline of changes, rendered buffer by buffer. Not
// thread-safe: SpeakerStream guards it with the audio device's lock.
class SquareWave {
public:
    static constexpr int16_t amplitude = 2500;
    // After this much silence with nothing queued, the stream may be set
    // afresh against the clock; tunes' own gaps are shorter.
    static constexpr int64_t resyncSilenceNs = 100'000'000;

    explicit SquareWave(int sampleRate) : rate_(sampleRate) {}

    void push(ToneChange change) { queue_.push_back(change); }

    // How long to wait before rendering COUNT samples at NOWNS so that no
    // sample of the buffer lies ahead of the clock held back by
    // maxLatenessNs (0: render at once).
    int64_t waitBefore(int count, int64_t nowNs);
    // Renders the next COUNT samples; NOWNS is the clock when rendering.
    void render(int16_t *out, int count, int64_t nowNs);

    // Nothing queued and the wave is silent.
    bool silent() const { return queue_.empty() && hertz_ == 0; }
    int rate() const { return rate_; }

private:
    int64_t sampleAt(int64_t atNs) const;
    void maybeResync(int count, int64_t nowNs);

    int rate_;
    std::deque<ToneChange> queue_;
    bool anchored_ = false;
    int64_t anchorNs_ = 0;    // the clock time of sample 0
    int64_t rendered_ = 0;    // samples rendered since sample 0
    int64_t quietSince_ = 0;  // first sample of the current silence
    unsigned hertz_ = 0;
    double phase_ = 0;
};

class SpeakerStream {
public:
    // Silence this long closes the audio device.
    static constexpr int64_t closeAfterSilenceNs = 3'000'000'000;

    SpeakerStream() = default;
    SpeakerStream(const SpeakerStream &) = delete;
    SpeakerStream &operator=(const SpeakerStream &) = delete;
    ~SpeakerStream() { close(); }

    // Opens the audio device if HERTZ is a first tone, so that the tone can
    // be stamped after the opening.
    void prepareFor(unsigned hertz);
    // 0 = silence, from ATNS of the game's clock (gameClockNs). The audio
    // device opens on the first tone if prepareFor has not opened it.
    void setFrequency(unsigned hertz, int64_t atNs);
    // Called while the game waits: closes the device after long silence.
    void idle();
    // When idle would next close the device (speakerClockNs), or -1 while
    // there is nothing to close: the wait for input ends no later.
    int64_t closeDueNs() const {
        return device_ && hertz_ == 0 ? silentSinceNs_ + closeAfterSilenceNs : -1;
    }
    void close();

private:
    bool open();
    static void fill(void *self, Uint8 *stream, int length);

    SDL_AudioDeviceID device_ = 0;
    bool failed_ = false;
    bool subsystem_ = false;
    SquareWave *wave_ = nullptr;  // exists while the device is open
    int64_t silentSinceNs_ = 0;
    unsigned hertz_ = 0;
};

// Real time for the speaker: CLOCK_MONOTONIC in nanoseconds.
int64_t speakerClockNs();
// The calling thread's processor time in nanoseconds.
int64_t threadCpuNs();

// The game's last wake-up from a Delay: the deadline it slept to, and the
// clock and the thread's processor time when it woke.
struct Wake {
    int64_t deadlineNs = 0, atNs = 0, cpuNs = 0;
};

// What the game's own timing says the time is at NOWNS, with CPUNS the
// thread's processor time then: real time less the time the game lost since
// the deadline of its last Delay, at most maxLatenessNs. That is the
// wake-up's lateness and whatever of the time since it did not spend
// running: held back by the machine, or waiting on a lock or an audio device
// that opens. As on the old machine, only the game's own work moves its clock
// on between a Delay and the next tone. The clock never runs backwards.
int64_t gameClockNs(const Wake &wake, int64_t nowNs, int64_t cpuNs);

}  // namespace platform::detail
