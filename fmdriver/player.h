// The driver's music engine: one song at a time, played on its own thread (or
// SDL's audio callback), with the caller's status byte kept up to date.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "fmdriver/chip.h"
#include "fmdriver/synth.h"
#include "fmdriver/wav.h"

namespace fmdriver {

class Player {
public:
    // `output` is "null" (silent, correct timing), "wav:FILE", or anything else
    // for the SDL audio device (silent, with correct timing, when there is
    // none). The chip renders at the device's own rate; the device is open
    // only while a song (or its dying notes) plays.
    explicit Player(const std::string &output, OplEmulator emulator = OplEmulator::nuked);
    ~Player();
    Player(const Player &) = delete;
    Player &operator=(const Player &) = delete;

    // Why the audio device was asked for and could not be opened; empty when
    // it opened or was not asked for.
    const std::string &deviceProblem() const { return deviceProblem_; }
    // Why the WAV file asked for cannot be written; empty when it can, or
    // none was asked for.
    const std::string &outputProblem() const { return outputProblem_; }
    // The rate the chip renders at.
    int sampleRate() const { return synth_->sampleRate(); }

    // The status byte lives at `offset` of the shared memory `fd` (taken over);
    // fd < 0 withdraws it.
    void setStatusMemory(int fd, uint32_t offset);
    void setInstruments(const uint8_t *records, size_t count);
    void setClockDivisor(uint16_t divisor);
    uint16_t clockDivisor();
    void setTranspose(int semitones);
    void play(std::vector<uint8_t> music);
    bool stop();  // false when nothing was playing
    void reset();
    void pause();
    void resume();
    bool playing();
    // Whether the audio device is open now (for the tests).
    bool deviceOpen();

private:
    int openFirstDevice();
    bool openDevice(std::unique_lock<std::mutex> &lock);
    void closeDevice(std::unique_lock<std::mutex> &lock);
    void runThread();
    void renderBlock(std::vector<int16_t> &buffer);
    bool active();  // with the lock held
    void renderLocked(int16_t *stereo, int frames);
    void writeStatus(uint8_t value);
    static void sdlCallback(void *self, uint8_t *stream, int length);

    std::mutex mutex_;
    std::unique_ptr<Synth> synth_;
    int statusFd_ = -1;
    uint32_t statusOffset_ = 0;
    bool paused_ = false;
    int tailFrames_ = 0;  // frames still rendered after the music ends, for release
    WavWriter wav_;
    bool wavOutput_ = false;
    bool sdlStarted_ = false;    // SDL's audio subsystem is up
    bool deviceWanted_ = false;  // SDL output asked for and its first open worked
    uint32_t sdlDevice_ = 0;
    std::string deviceProblem_;
    std::string outputProblem_;
    std::thread thread_;
    std::condition_variable wake_;
    bool quit_ = false;
};

}  // namespace fmdriver
