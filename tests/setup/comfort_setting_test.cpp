// The comforts' switch in "xvoc.ini": read from the [board] section at
// start-up and with the board keys, off without the file, kept as it stands
// when the file is rewritten and never added to it.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "game/comforts.h"
#include "game/state.h"
#include "setup/settings_file.h"
#include "setup/settings_format.h"

namespace {

namespace fs = std::filesystem;

// Hands each text straight to comfortChosen, with no file involved. Only the value "on" counts, in
// either case and with or without quotes or a trailing comment; "yes" and "1" leave it off. The
// last entry inside [board] wins, so on followed by off gives false, while an off under a later
// [page] changes nothing.
TEST(ComfortKey, ReadOnlyFromTheBoardSection) {
    struct Case {
        const char *text;
        bool on;
    } cases[] = {
        {"[board]\ncomfort = on\n", true},
        {"[Board]\r\nCOMFORT=ON\r\n", true},
        {"[board]\ncomfort = \"on\"  ; quoted\n", true},
        {"[board]\nsound = off\ncomfort = on ; the comforts\nplayers = 2\n", true},
        {"[board]\ncomfort = off\n", false},
        {"[board]\ncomfort = yes\n", false},
        {"[board]\ncomfort = 1\n", false},
        {"[board]\ncomfort =\n", false},
        {"[board]\n; comfort = on\n", false},
        {"comfort = on\n[board]\n", false},
        {"[page]\ncomfort = on\n", false},
        {"[board]\ncomfort = on\n[page]\ncomfort = off\n", true},
        {"[board]\ncomfort = on\ncomfort = off\n", false},
        {"[board]\nsound = on\n", false},
        {"", false},
    };
    for (const Case &c : cases) EXPECT_EQ(setup::comfortChosen(c.text), c.on) << c.text;
}

TEST(ComfortKey, ARewriteKeepsItAndNeverAddsIt) {
    setup::StoredSettings settings;
    settings.soundOn = false;
    settings.playerCount = 3;
    // Setting every key's bit asks for the fullest rewrite, so a comfort line that still stays out
    // cannot be put down to a key that was not selected.
    setup::SettingsKeys everything;
    everything.set();
    // The capital C and the three spaces before the remark show that the line is carried over as
    // written, while the sound line beside it changes to off.
    const std::string with = "[board]\nComfort = on   ; mine\nsound = on\n";
    std::string rewritten = setup::rewriteSettings(with, settings, everything);
    EXPECT_NE(rewritten.find("Comfort = on   ; mine\n"), std::string::npos) << rewritten;
    EXPECT_NE(rewritten.find("sound = off"), std::string::npos) << rewritten;
    EXPECT_TRUE(setup::comfortChosen(rewritten));

    std::string without = setup::rewriteSettings("[board]\nsound = on\n", settings, everything);
    EXPECT_EQ(without.find("comfort"), std::string::npos) << without;
    EXPECT_EQ(setup::rewriteSettings("", settings, everything).find("comfort"), std::string::npos);
}

// Gives each test an empty working directory, since "xvoc.ini" is looked up relative to the
// current one. The process id and test name in the path keep parallel runs apart.
class ComfortFile : public ::testing::Test {
protected:
    void SetUp() override {
        original_ = fs::current_path();
        dir_ = fs::temp_directory_path() /
               ("verbora-comfort-" + std::to_string(::getpid()) + "-" +
                ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(dir_);
        fs::create_directories(dir_);
        fs::current_path(dir_);
        unsetenv("VERBORA_COMFORT");
        setup::initBoardSettings();  // no file: the next one found is read afresh
    }
    // Steps out of the directory before deleting it, then clears the switch, which is shared by
    // the whole process and would otherwise reach later tests.
    void TearDown() override {
        fs::current_path(original_);
        fs::remove_all(dir_);
        game::setComfortsChosenInFile(false);
    }
    // Binary mode keeps "\r\n" as given, and the temporary stream closes at the end of the
    // statement, so the text is in the file before the next read.
    static void write(const std::string &text) {
        std::ofstream("xvoc.ini", std::ios::binary) << text;
    }
    static std::string fileText() {
        std::ifstream in("xvoc.ini", std::ios::binary);
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    }

    fs::path original_, dir_;
};

TEST_F(ComfortFile, StartUpReadsItAndNoFileMeansOff) {
    write("[board]\ncomfort = on\n");
    setup::readComfortChoice();
    EXPECT_TRUE(game::comfortsOn());
    fs::remove("xvoc.ini");
    setup::readComfortChoice();
    EXPECT_FALSE(game::comfortsOn());
    fs::create_directory("xvoc.ini");  // not a file: off, and no word at start-up
    // Set to on beforehand, so the false below proves that the call cleared it.
    game::setComfortsChosenInFile(true);
    setup::readComfortChoice();
    EXPECT_FALSE(game::comfortsOn());
}

TEST_F(ComfortFile, EveryBoardGameReadsItWithTheBoardKeys) {
    write("[board]\ncomfort = on\nplayers = 2\n");
    setup::initBoardSettings();
    EXPECT_TRUE(game::comfortsOn());
    EXPECT_EQ(game::gameSettings.playerCount, 2);
    // Later board games of the run keep what the file gave, as the keys do ...
    write("[board]\ncomfort = off\nplayers = 4\n");
    setup::initBoardSettings();
    EXPECT_TRUE(game::comfortsOn());
    EXPECT_EQ(game::gameSettings.playerCount, 2);
    // ... and without the file the game is exact again.
    fs::remove("xvoc.ini");
    setup::initBoardSettings();
    EXPECT_FALSE(game::comfortsOn());
    // The call without a file ended the keeping of old values, so this text is read anew.
    write("[board]\ncomfort = off\n");
    setup::initBoardSettings();
    EXPECT_FALSE(game::comfortsOn());
}

TEST_F(ComfortFile, TheEnvironmentOverridesTheFile) {
    write("[board]\ncomfort = on\n");
    setenv("VERBORA_COMFORT", "0", 1);
    setup::readComfortChoice();
    EXPECT_FALSE(game::comfortsOn());
    fs::remove("xvoc.ini");
    setenv("VERBORA_COMFORT", "1", 1);
    setup::initBoardSettings();
    EXPECT_TRUE(game::comfortsOn());
    // Nothing is read again here: the variable is consulted when comfortsOn is called, and without
    // it the file's choice, off for want of a file, shows through.
    unsetenv("VERBORA_COMFORT");
    EXPECT_FALSE(game::comfortsOn());
}

TEST_F(ComfortFile, SavingTheBoardKeysKeepsTheSwitch) {
    write("[board]\r\ncomfort = on\r\nsound = on\r\n");
    setup::initBoardSettings();
    // Marks the values that later changes are measured against, so it belongs after the read and
    // before soundOn changes; otherwise sound = off would not be saved.
    setup::noteBoardStart();
    game::gameSettings.soundOn = false;
    setup::saveBoardSettings();
    std::string saved = fileText();
    EXPECT_NE(saved.find("comfort = on\r\n"), std::string::npos) << saved;
    EXPECT_NE(saved.find("sound = off\r\n"), std::string::npos) << saved;
    EXPECT_TRUE(setup::comfortChosen(saved));
}

}  // namespace
