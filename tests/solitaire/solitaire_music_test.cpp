// The Questions game's music against a stand-in FM driver: song 2 is started
// and stopped at the end while the music is on, and the driver is left alone
// while it is off.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

#include "game/state.h"
#include "pictures/pictures.h"
#include "platform/boot/testing.h"
#include "platform/graphics/graph.h"
#include "pointer/pointer.h"
#include "screen_support.h"
#include "solitaire/solitaire.h"
#include "sound/driver_program.h"
#include "sound/music.h"
#include "support/game_files.h"
#include "tests/sound/fake_driver.h"
#include "words/wordlists.h"

namespace solitaire {
namespace {

namespace fs = std::filesystem;
using namespace testsupport;

constexpr uint8_t driverVector = 0x85;
constexpr uint16_t playFunction = 6, stopFunction = 7, resetFunction = 8;

class SolitaireMusicTest : public ::testing::Test {
protected:
    void SetUp() override {
        dir = support::enterGameFilesCopy("/tmp/solitaire-music-XXXXXX", {".pcx", ".001", ".cmf"},
                                          home);
        ASSERT_FALSE(dir.empty());
        platform::testing::setHaltThrows(true);
        startGraphics("key a\ntype abc\nkey Enter\nkey o\nkey q\nkey y\nwait 1\nwait 1\n");
        ASSERT_TRUE(pictures::detectAdapter());
        ASSERT_TRUE(pointer::pointerDevice.initialise());
        pointer::pointerDevice.hideCursor();
        words::loadWordLists();
        for (uint8_t category = 1; category <= words::categoryCount; ++category) {
            for (auto &entry : words::wordLists[category]) entry.word = "abc";
        }
        game::gameSettings = game::GameSettings();
        sound::initMusic();
        ASSERT_TRUE(sound::driverFound);
        driver.clearCalls();
    }
    void TearDown() override {
        sound::fmMusicOn = false;
        sound::driverFound = false;
        platform::CloseGraph();
        platform::testing::setHaltThrows(false);
        support::leaveGameFilesCopy(dir, home);
    }

    fake::RuntimeDirectory runtime;
    fake::FakeDriver driver{driverVector};
    fs::path dir, home;
};

TEST_F(SolitaireMusicTest, WithMusicOnSongTwoPlaysThroughTheGameAndStopsAtItsEnd) {
    sound::fmMusicOn = true;
    playSolitaire();
    EXPECT_EQ(sound::songFileName, "voc2.cmf");
    // The stand-in marks the song playing from its start on, so keeping it
    // playing asks nothing more of the driver; leaving stops and resets it.
    auto functions = driver.functions();
    EXPECT_EQ(std::count(functions.begin(), functions.end(), playFunction), 1);
    ASSERT_GE(functions.size(), 2u);
    EXPECT_EQ(functions[functions.size() - 2], stopFunction);
    EXPECT_EQ(functions.back(), resetFunction);
}

TEST_F(SolitaireMusicTest, WithMusicOffTheDriverIsNotCalled) {
    sound::fmMusicOn = false;
    sound::songFileName = "";
    playSolitaire();
    EXPECT_TRUE(driver.functions().empty());
    EXPECT_EQ(sound::songFileName, "");
}

}  // namespace
}  // namespace solitaire
