// The settings-file step: defaults unless "xvoc.ini" is in the current directory.
#include "setup/settings_file.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "game/state.h"

namespace {

using game::gameSettings;

class SettingsFile : public ::testing::Test {
protected:
    void SetUp() override {
        original_ = std::filesystem::current_path();
        dir_ = std::filesystem::temp_directory_path() /
               ("verbora-setup-" + std::to_string(::getpid()) + "-" +
                ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::remove_all(dir_);
        std::filesystem::create_directories(dir_ / "elsewhere");
        std::filesystem::current_path(dir_);
        // Settings a previous game left behind.
        gameSettings.soundOn = false;
        gameSettings.trueOrFalse = true;
        gameSettings.playerCount = 3;
        for (int p = 1; p <= 4; ++p) gameSettings.playerNames[p] = "Named " + std::to_string(p);
        gameSettings.slotCategory = {0, 8, 7, 6, 5, 4};
    }
    void TearDown() override {
        std::filesystem::current_path(original_);
        std::filesystem::remove_all(dir_);
    }

    void expectUnchanged() {
        EXPECT_FALSE(gameSettings.soundOn);
        EXPECT_TRUE(gameSettings.trueOrFalse);
        EXPECT_EQ(gameSettings.playerCount, 3);
        EXPECT_EQ(gameSettings.playerNames[4].view(), "Named 4");
    }

    std::filesystem::path original_;
    std::filesystem::path dir_;
};

TEST_F(SettingsFile, AbsentFileGivesTheDefaults) {
    setup::initBoardSettings();
    EXPECT_TRUE(gameSettings.soundOn);
    EXPECT_FALSE(gameSettings.trueOrFalse);
    EXPECT_EQ(gameSettings.playerCount, 0);
    for (int p = 1; p <= 4; ++p) {
        EXPECT_EQ(gameSettings.playerNames[p].view(), "Player " + std::to_string(p));
    }
    const std::array<uint8_t, 6> categories = {0, 8, 7, 6, 5, 4};
    EXPECT_EQ(gameSettings.slotCategory, categories);  // not part of the defaults
}

TEST_F(SettingsFile, PresentFileKeepsTheSettings) {
    std::ofstream("xvoc.ini") << "";
    setup::initBoardSettings();
    expectUnchanged();
}

TEST_F(SettingsFile, FileOnlyOnThePathCountsAsAbsent) {
    std::ofstream("elsewhere/xvoc.ini") << "";
    const char *oldPath = std::getenv("PATH");
    std::string saved = oldPath ? oldPath : "";
    ::setenv("PATH", ((dir_ / "elsewhere").string() + ":" + saved).c_str(), 1);
    setup::initBoardSettings();
    ::setenv("PATH", saved.c_str(), 1);
    EXPECT_TRUE(gameSettings.soundOn);
    EXPECT_EQ(gameSettings.playerCount, 0);
}

TEST_F(SettingsFile, DirectoryNamedLikeTheFileCountsAsAbsent) {
    std::filesystem::create_directory("xvoc.ini");
    setup::initBoardSettings();
    EXPECT_TRUE(gameSettings.soundOn);
}

}  // namespace
