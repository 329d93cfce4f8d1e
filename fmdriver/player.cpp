// Music engine and audio output.
#include "fmdriver/player.h"

#include <SDL.h>
#include <unistd.h>

#include <chrono>
#include <cstring>

namespace fmdriver {

namespace {

constexpr int blockFrames = oplSampleRate / 50;  // 20 ms
constexpr int releaseFrames = oplSampleRate;     // one second of notes dying away

}  // namespace

Player::Player(const std::string &output) {
    synth_.sequencer().onStatus = [this](uint8_t value) { writeStatus(value); };
    if (output.rfind("wav:", 0) == 0) {
        wavOutput_ = wav_.open(output.substr(4), oplSampleRate, 2);
    } else if (output != "null") {
        startSdl();
    }
    if (!sdlDevice_) thread_ = std::thread([this] { runThread(); });
}

Player::~Player() {
    {
        std::lock_guard lock(mutex_);
        quit_ = true;
    }
    wake_.notify_all();
    if (thread_.joinable()) thread_.join();
    if (sdlDevice_) {
        SDL_CloseAudioDevice(sdlDevice_);
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
    }
    std::lock_guard lock(mutex_);
    synth_.sequencer().onStatus = nullptr;
    if (statusFd_ >= 0) close(statusFd_);
    wav_.close();
}

void Player::startSdl() {
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) return;
    SDL_AudioSpec want{};
    want.freq = oplSampleRate;
    want.format = AUDIO_S16SYS;
    want.channels = 2;
    want.samples = 1024;
    want.callback = sdlCallback;
    want.userdata = this;
    SDL_AudioSpec have{};
    sdlDevice_ = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
    if (!sdlDevice_) {
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return;
    }
    SDL_PauseAudioDevice(sdlDevice_, 0);
}

void Player::sdlCallback(void *self, uint8_t *stream, int length) {
    auto *player = static_cast<Player *>(self);
    std::lock_guard lock(player->mutex_);
    std::memset(stream, 0, length);
    player->renderLocked(reinterpret_cast<int16_t *>(stream), length / 4);
}

// Paced 20 ms blocks for the silent and the file output.
void Player::runThread() {
    std::vector<int16_t> buffer(blockFrames * 2);
    auto next = std::chrono::steady_clock::now();
    std::unique_lock lock(mutex_);
    while (!quit_) {
        next += std::chrono::milliseconds(20);
        wake_.wait_until(lock, next, [this] { return quit_; });
        if (quit_) break;
        if (!active()) {
            // Nothing to play: sleep until a song starts.
            wake_.wait(lock, [this] { return quit_ || active(); });
            next = std::chrono::steady_clock::now();
            continue;
        }
        if (wavOutput_) {
            std::fill(buffer.begin(), buffer.end(), 0);
            renderLocked(buffer.data(), blockFrames);
            wav_.write(buffer.data(), buffer.size());
        } else {
            renderLocked(nullptr, blockFrames);
        }
    }
}

bool Player::active() {
    return !paused_ && (synth_.sequencer().playing() || tailFrames_ > 0);
}

void Player::renderLocked(int16_t *stereo, int frames) {
    if (paused_) return;
    if (!synth_.sequencer().playing() && tailFrames_ <= 0) return;
    synth_.render(stereo, frames);
    if (synth_.sequencer().playing()) {
        tailFrames_ = releaseFrames;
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
    synth_.sequencer().setInstruments(records, count);
}

void Player::setClockDivisor(uint16_t divisor) {
    std::lock_guard lock(mutex_);
    synth_.setClockDivisor(divisor);
}

uint16_t Player::clockDivisor() {
    std::lock_guard lock(mutex_);
    return synth_.clockDivisor();
}

void Player::setTranspose(int semitones) {
    std::lock_guard lock(mutex_);
    synth_.sequencer().setTranspose(semitones);
}

void Player::play(std::vector<uint8_t> music) {
    std::lock_guard lock(mutex_);
    paused_ = false;
    synth_.sequencer().start(std::move(music));
    wake_.notify_all();
}

bool Player::stop() {
    std::lock_guard lock(mutex_);
    paused_ = false;
    if (!synth_.sequencer().playing()) return false;
    synth_.sequencer().stop();
    return true;
}

void Player::reset() {
    std::lock_guard lock(mutex_);
    paused_ = false;
    synth_.sequencer().reset();
    synth_.setClockDivisor(defaultClockDivisor);
}

void Player::pause() {
    std::lock_guard lock(mutex_);
    paused_ = true;
}

void Player::resume() {
    std::lock_guard lock(mutex_);
    paused_ = false;
    wake_.notify_all();
}

bool Player::playing() {
    std::lock_guard lock(mutex_);
    return synth_.sequencer().playing();
}

}  // namespace fmdriver
