// Music engine and audio output.
#include "fmdriver/player.h"

#include <SDL.h>
#include <unistd.h>

#include <chrono>
#include <cstring>

namespace fmdriver {

namespace {

constexpr int blocksPerSecond = 50;  // 20 ms blocks for the silent and the file output

// The device's buffer: the largest power of two (SDL rounds others up on
// some drivers, and buffers the rest) under the 50 ms a start or a stop may
// wait for the next buffer at the chip's rate: 41 ms, so the audio thread
// wakes about 24 times a second.
constexpr uint16_t deviceFrames = 2048;

SDL_AudioSpec deviceSpec(int rate, void *player, SDL_AudioCallback callback) {
    SDL_AudioSpec format{};
    format.freq = rate;
    format.format = AUDIO_S16SYS;
    format.channels = 2;
    format.samples = deviceFrames;
    format.callback = callback;
    format.userdata = player;
    return format;
}

}  // namespace

Player::Player(const std::string &output, OplEmulator emulator) {
    int rate = oplSampleRate;
    if (output.rfind("wav:", 0) == 0) {
        wavOutput_ = wav_.open(output.substr(4), oplSampleRate, 2);
        if (!wavOutput_) outputProblem_ = output.substr(4) + ": " + wav_.problem();
    } else if (output != "null") {
        if (int deviceRate = openFirstDevice()) rate = deviceRate;
    }
    synth_ = std::make_unique<Synth>(rate, emulator);
    synth_->sequencer().onStatus = [this](uint8_t value) { writeStatus(value); };
    thread_ = std::thread([this] { runThread(); });
}

Player::~Player() {
    {
        std::lock_guard lock(mutex_);
        quit_ = true;
    }
    wake_.notify_all();
    if (thread_.joinable()) thread_.join();
    if (sdlStarted_) SDL_QuitSubSystem(SDL_INIT_AUDIO);
    std::lock_guard lock(mutex_);
    synth_->sequencer().onStatus = nullptr;
    if (statusFd_ >= 0) close(statusFd_);
    wav_.close();
}

// Opens the device once to learn its rate, asking for the rate it prefers so
// that nothing resamples after the chip; answers that rate, 0 when there is
// no device. The device is opened again whenever a song plays.
int Player::openFirstDevice() {
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        deviceProblem_ = SDL_GetError();
        return 0;
    }
    sdlStarted_ = true;
    SDL_AudioSpec preferred{};
    char *name = nullptr;
    int rate = oplSampleRate;
    if (SDL_GetDefaultAudioInfo(&name, &preferred, 0) == 0 && preferred.freq > 0) {
        rate = preferred.freq;
    }
    SDL_free(name);
    SDL_AudioSpec want = deviceSpec(rate, this, sdlCallback), have{};
    SDL_AudioDeviceID device =
        SDL_OpenAudioDevice(nullptr, 0, &want, &have, SDL_AUDIO_ALLOW_FREQUENCY_CHANGE);
    if (!device) {
        deviceProblem_ = SDL_GetError();
        return 0;
    }
    SDL_CloseAudioDevice(device);  // opened paused: the callback never ran
    deviceWanted_ = true;
    return have.freq;
}

bool Player::openDevice(std::unique_lock<std::mutex> &lock) {
    SDL_AudioSpec want = deviceSpec(synth_->sampleRate(), this, sdlCallback), have{};
    lock.unlock();
    SDL_AudioDeviceID device = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
    if (device) SDL_PauseAudioDevice(device, 0);
    lock.lock();
    sdlDevice_ = device;
    // A device gone since the start: go on silently with correct timing.
    if (!device) deviceWanted_ = false;
    return device != 0;
}

// The callback takes the lock, and closing waits for the callback: the lock
// is let go meanwhile.
void Player::closeDevice(std::unique_lock<std::mutex> &lock) {
    SDL_AudioDeviceID device = sdlDevice_;
    sdlDevice_ = 0;
    lock.unlock();
    SDL_CloseAudioDevice(device);
    lock.lock();
}

void Player::sdlCallback(void *self, uint8_t *stream, int length) {
    auto *player = static_cast<Player *>(self);
    std::lock_guard lock(player->mutex_);
    std::memset(stream, 0, length);
    player->renderLocked(reinterpret_cast<int16_t *>(stream), length / 4);
    if (!player->active()) player->wake_.notify_all();  // the device may close
}

// Sleeps while nothing plays. While a song plays, either the device's
// callback renders it, or this thread does in paced 20 ms blocks.
void Player::runThread() {
    std::vector<int16_t> buffer;
    auto next = std::chrono::steady_clock::now();
    std::unique_lock lock(mutex_);
    while (!quit_) {
        if (!active()) {
            if (sdlDevice_) {
                closeDevice(lock);
                continue;
            }
            wake_.wait(lock, [this] { return quit_ || active(); });
            next = std::chrono::steady_clock::now();
            continue;
        }
        if (deviceWanted_ && (sdlDevice_ || openDevice(lock))) {
            wake_.wait(lock, [this] { return quit_ || !active(); });
            continue;
        }
        next += std::chrono::milliseconds(1000 / blocksPerSecond);
        wake_.wait_until(lock, next, [this] { return quit_; });
        if (!quit_ && active()) renderBlock(buffer);
    }
    if (sdlDevice_) closeDevice(lock);
}

void Player::renderBlock(std::vector<int16_t> &buffer) {
    int frames = synth_->sampleRate() / blocksPerSecond;
    if (!wavOutput_) {
        renderLocked(nullptr, frames);
        return;
    }
    buffer.assign(size_t(frames) * 2, 0);
    renderLocked(buffer.data(), frames);
    wav_.write(buffer.data(), buffer.size());
}

bool Player::active() {
    return !paused_ && (synth_->sequencer().playing() || tailFrames_ > 0);
}

void Player::renderLocked(int16_t *stereo, int frames) {
    if (paused_) return;
    if (!synth_->sequencer().playing() && tailFrames_ <= 0) return;
    synth_->render(stereo, frames);
    if (synth_->sequencer().playing()) {
        tailFrames_ = synth_->sampleRate();  // one second of notes dying away
    } else {
        tailFrames_ -= frames;
    }
}

void Player::writeStatus(uint8_t value) {
    if (statusFd_ < 0) return;
    [[maybe_unused]] ssize_t written = pwrite(statusFd_, &value, 1, statusOffset_);
}

void Player::setStatusMemory(int fd, uint32_t offset) {
    std::lock_guard lock(mutex_);
    if (statusFd_ >= 0) close(statusFd_);
    statusFd_ = fd;
    statusOffset_ = offset;
}

void Player::setInstruments(const uint8_t *records, size_t count) {
    std::lock_guard lock(mutex_);
    synth_->sequencer().setInstruments(records, count);
}

void Player::setClockDivisor(uint16_t divisor) {
    std::lock_guard lock(mutex_);
    synth_->setClockDivisor(divisor);
}

uint16_t Player::clockDivisor() {
    std::lock_guard lock(mutex_);
    return synth_->clockDivisor();
}

void Player::setTranspose(int semitones) {
    std::lock_guard lock(mutex_);
    synth_->sequencer().setTranspose(semitones);
}

void Player::play(std::vector<uint8_t> music) {
    std::lock_guard lock(mutex_);
    paused_ = false;
    synth_->sequencer().start(std::move(music));
    wake_.notify_all();
}

bool Player::stop() {
    std::lock_guard lock(mutex_);
    paused_ = false;
    if (!synth_->sequencer().playing()) return false;
    synth_->sequencer().stop();
    return true;
}

void Player::reset() {
    std::lock_guard lock(mutex_);
    paused_ = false;
    synth_->sequencer().reset();
    synth_->setClockDivisor(defaultClockDivisor);
    wake_.notify_all();
}

void Player::pause() {
    std::lock_guard lock(mutex_);
    paused_ = true;
    wake_.notify_all();
}

void Player::resume() {
    std::lock_guard lock(mutex_);
    paused_ = false;
    wake_.notify_all();
}

bool Player::playing() {
    std::lock_guard lock(mutex_);
    return synth_->sequencer().playing();
}

bool Player::deviceOpen() {
    std::lock_guard lock(mutex_);
    return sdlDevice_ != 0;
}

}  // namespace fmdriver
