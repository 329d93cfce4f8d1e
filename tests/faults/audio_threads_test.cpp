// The two programs' audio paths with a real audio thread (SDL's dummy
// device): tone and song changes from the main thread while the callback
// runs. Built with ThreadSanitizer these show any unguarded sharing.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <chrono>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "fmdriver/player.h"
#include "platform/window/speaker.h"

namespace {

using namespace std::chrono_literals;

class AudioThreads : public ::testing::Test {
protected:
    void SetUp() override { setenv("SDL_AUDIODRIVER", "dummy", 1); }
    void TearDown() override { unsetenv("SDL_AUDIODRIVER"); }
};

TEST_F(AudioThreads, SpeakerToneChangesWhileTheCallbackRuns) {
    platform::detail::SpeakerStream speaker;
    speaker.setFrequency(440, platform::detail::speakerClockNs());  // the first tone opens the device
    ASSERT_NE(SDL_WasInit(SDL_INIT_AUDIO), 0u) << "the dummy audio device did not open";
    for (int i = 0; i < 400; ++i) {
        speaker.setFrequency(i % 5 == 0 ? 0 : 200u + 37u * static_cast<unsigned>(i),
                             platform::detail::speakerClockNs());
        std::this_thread::sleep_for(250us);
        speaker.idle();  // never closes while tones come
    }
    speaker.close();
    speaker.setFrequency(440, platform::detail::speakerClockNs());  // opens again after a close
    std::this_thread::sleep_for(20ms);
}

std::vector<uint8_t> notes() {
    std::vector<uint8_t> data = {0x00, 0xC0, 0x00};
    for (int i = 0; i < 50; ++i) {
        data.insert(data.end(),
                    {0x01, 0x90, uint8_t(48 + i % 24), 100, 0x01, 0x80, uint8_t(48 + i % 24), 0});
    }
    data.insert(data.end(), {0x00, 0xFF, 0x2F, 0x00});
    return data;
}

TEST_F(AudioThreads, PlayerCallsWhileTheCallbackRenders) {
    fmdriver::Player player("sdl");
    ASSERT_NE(SDL_WasInit(SDL_INIT_AUDIO), 0u) << "the dummy audio device did not open";
    std::vector<uint8_t> table(16, 0x21);
    for (int round = 0; round < 40; ++round) {
        player.setInstruments(table.data(), 1);
        player.setClockDivisor(static_cast<uint16_t>(1000 + 300 * round));
        player.setTranspose(round % 7 - 3);
        player.play(notes());
        std::this_thread::sleep_for(1ms);
        player.pause();
        player.resume();
        EXPECT_EQ(player.clockDivisor(), 1000 + 300 * round);
        if (round % 3 == 0) player.reset();
        player.stop();
        EXPECT_FALSE(player.playing());
    }
    // The audio thread really renders: a short song at a fast clock ends by itself.
    player.setClockDivisor(1000);
    player.play(notes());
    auto end = std::chrono::steady_clock::now() + 3s;
    while (player.playing() && std::chrono::steady_clock::now() < end) {
        std::this_thread::sleep_for(5ms);
    }
    EXPECT_FALSE(player.playing());
}

bool waitFor(const std::function<bool()> &condition, std::chrono::milliseconds limit) {
    auto end = std::chrono::steady_clock::now() + limit;
    while (!condition() && std::chrono::steady_clock::now() < end) {
        std::this_thread::sleep_for(2ms);
    }
    return condition();
}

// No audio while nothing sounds: the device opens when a song starts and
// closes once it and its dying notes have ended, or while it is paused.
TEST_F(AudioThreads, TheDeviceIsOpenOnlyWhileMusicSounds) {
    fmdriver::Player player("sdl");
    ASSERT_EQ(player.deviceProblem(), "");
    EXPECT_GT(player.sampleRate(), 0);
    std::this_thread::sleep_for(50ms);
    EXPECT_FALSE(player.deviceOpen()) << "open before any song";
    std::vector<uint8_t> table(16, 0x21);
    player.setInstruments(table.data(), 1);
    player.setClockDivisor(2000);  // about 600 ticks per second: the song lasts a fifth of one
    player.play(notes());
    EXPECT_TRUE(waitFor([&] { return player.deviceOpen(); }, 1000ms));
    EXPECT_TRUE(waitFor([&] { return !player.playing(); }, 3000ms));
    EXPECT_TRUE(player.deviceOpen()) << "the last notes are cut off";
    EXPECT_TRUE(waitFor([&] { return !player.deviceOpen(); }, 3000ms));
    player.play(notes());
    EXPECT_TRUE(waitFor([&] { return player.deviceOpen(); }, 1000ms));
    player.pause();
    EXPECT_TRUE(waitFor([&] { return !player.deviceOpen(); }, 1000ms));
    player.resume();
    EXPECT_TRUE(waitFor([&] { return player.deviceOpen(); }, 1000ms));
}

TEST_F(AudioThreads, ADeviceThatCannotOpenIsNamedAndTimeStillPasses) {
    setenv("SDL_AUDIODRIVER", "verbora-none", 1);
    fmdriver::Player player("sdl");
    EXPECT_NE(player.deviceProblem().find("verbora-none"), std::string::npos)
        << player.deviceProblem();
    player.setClockDivisor(2000);
    player.play(notes());
    EXPECT_TRUE(waitFor([&] { return !player.playing(); }, 3000ms));
    EXPECT_FALSE(player.deviceOpen());
}

}  // namespace
