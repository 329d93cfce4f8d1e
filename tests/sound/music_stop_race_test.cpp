// Stopping a song that ends on its own just as the stop call goes out: the
// driver refuses the stop since nothing plays any more.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/boot/testing.h"
#include "platform/dos/dos.h"
#include "platform/dos/vectors_internal.h"
#include "sound/music.h"
#include "tests/sound/fake_driver.h"

namespace {

namespace fs = std::filesystem;

constexpr uint8_t driverVector = 0x85;
constexpr uint16_t refused = 1;

// A CMF file with one instrument and a note.
std::vector<uint8_t> oneNoteSong() {
    std::vector<uint8_t> file(40, 0);
    std::memcpy(file.data(), "CTMF", 4);
    auto put16 = [&](std::size_t at, uint16_t value) {
        file[at] = value & 0xFF;
        file[at + 1] = value >> 8;
    };
    put16(4, 0x0101);
    put16(6, 40);
    put16(8, 56);
    put16(10, 48);
    put16(12, 96);
    put16(36, 1);
    file.resize(56, 0x11);
    for (uint8_t b : {0x00, 0x90, 0x40, 0x7F, 0x30, 0x80, 0x40, 0x00, 0x00, 0xFF, 0x2F, 0x00}) {
        file.push_back(b);
    }
    return file;
}

class StopRaceTest : public ::testing::Test {
protected:
    void SetUp() override {
        char pattern[] = "/tmp/stop-race-XXXXXX";
        gameDir_ = mkdtemp(pattern);
        oldDir_ = fs::current_path();
        fs::current_path(gameDir_);
        std::vector<uint8_t> song = oneNoteSong();
        std::ofstream("voc1.cmf", std::ios::binary)
            .write(reinterpret_cast<const char *>(song.data()), song.size());
        platform::testing::startScript("");
        platform::testing::setHaltThrows(true);
        sound::initMusic();
        sound::startSong(1);
        ASSERT_NE(sound::musicStatus(), 0);
    }
    void TearDown() override {
        platform::testing::setHaltThrows(false);
        platform::detail::resetVectorsAndMemory();
        fs::current_path(oldDir_);
        fs::remove_all(gameDir_);
    }

    // Stops the song; answers the exit status when that ended the program, else -1.
    int stopStatus() {
        try {
            sound::stopSong();
        } catch (const platform::testing::HaltCalled &halt) {
            return halt.exitCode;
        }
        return -1;
    }

    fake::RuntimeDirectory runtime_;
    fake::FakeDriver driver_{driverVector};
    fs::path gameDir_, oldDir_;
};

TEST_F(StopRaceTest, ASongThatEndedMeanwhileCountsAsStopped) {
    driver_.answer(7, refused);
    driver_.endSongOn(7);
    driver_.clearCalls();
    EXPECT_EQ(stopStatus(), -1);
    EXPECT_EQ(sound::musicError, 0);
    EXPECT_EQ(driver_.functions(), (std::vector<uint16_t>{7, 8}));
    EXPECT_TRUE(platform::testing::consoleLines().empty());
    // The block was given back: a second stop has nothing left to do.
    driver_.clearCalls();
    EXPECT_EQ(stopStatus(), -1);
    EXPECT_TRUE(driver_.functions().empty());
}

TEST_F(StopRaceTest, ARefusedStopWhileTheSongStillPlaysIsError510) {
    driver_.answer(7, refused);
    EXPECT_EQ(stopStatus(), 254);
    EXPECT_EQ(platform::testing::consoleLines().back(),
              " Error #510:  CMF data could not be stopped ");
}

}  // namespace
