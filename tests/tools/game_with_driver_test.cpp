// The whole round a player makes: lexigame asks about Sound Blaster, loads the
// driver, which stays resident after the game, and drvunload removes it.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "support/program_runner.h"
#include "tests/sound/launch_fixture.h"

namespace {

namespace fs = std::filesystem;

using support::Outcome;

class GameWithDriverTest : public ::testing::Test {
protected:
    // The skip returns from here and keeps the test body from running. Overwriting lets the copy
    // succeed where the directory already holds a file of the same name, which copy_file would
    // otherwise report by throwing.
    void SetUp() override {
        fs::path game = VERBORA_GAME_DIR;
        if (!fs::exists(game / "lexigame") || !fs::exists(game / "sbfmdrv.com")) {
            GTEST_SKIP() << "lexigame and sbfmdrv.com not built";
        }
        support::copyGameFiles(dir_.game(), {}, fs::copy_options::overwrite_existing);
    }
    // Runs PROGRAM of the game directory there; SCRIPT, when given, drives it.
    Outcome run(const std::string &program, std::vector<std::string> args,
                const std::string &script = "") {
        fs::path console = dir_.root() / "console.txt";
        fs::path scriptFile = dir_.root() / "session.script";
        // Written on every run, so an empty SCRIPT replaces the one an earlier run left behind.
        // The temporary stream closes at the end of this statement, which puts the text on disk
        // before the program starts.
        std::ofstream(scriptFile) << script;
        support::Launch launch{(dir_.game() / program).string(),
                               std::move(args),
                               dir_.game(),
                               {{"VERBORA_SCRIPT", scriptFile.string()}, {"VERBORA_MOUSE", ""}},
                               console,
                               {}};
        // Without a time limit this waits until the program ends by itself, so a script has to
        // lead it all the way out.
        int status = support::runProgram(launch);
        return {status, support::fileText(console)};
    }

    bool contains(const std::string &text, const std::string &part) {
        return text.find(part) != std::string::npos;
    }

    // Shared by all runs within one test, which is how a driver loaded by one program is there for
    // the next. Each test has its own fixture object.
    launch_test::GameDirectory dir_;
    // The question, then the OK box, then the menu's "Quit" and a key.
    const std::string yesAndQuit = "key y\nwait 1\nkey o\nwait 1\nclick 490 457\nwait 1\nkey x\n";
    // The same steps without the leading "y", for a start where no question comes up.
    const std::string quit = "key o\nwait 1\nclick 490 457\nwait 1\nkey x\n";
};

TEST_F(GameWithDriverTest, YesLoadsTheDriverWhichOutlivesTheGameUntilUnloaded) {
    Outcome game = run("lexigame", {"+"}, yesAndQuit);
    EXPECT_EQ(game.status, 0) << game.console;
    EXPECT_TRUE(contains(game.console, "FM music driver loaded")) << game.console;
    EXPECT_FALSE(contains(game.console, "Error")) << game.console;
    // Checked after run() has waited for the game to end, so a driver found here has outlived it.
    EXPECT_TRUE(dir_.driverResident());

    Outcome unload = run("drvunload", {});
    EXPECT_EQ(unload.status, 0);
    EXPECT_TRUE(contains(unload.console, "FM music driver unloaded")) << unload.console;
    EXPECT_FALSE(dir_.driverResident());
}

TEST_F(GameWithDriverTest, AGameStartedWithTheDriverLoadedFindsItResident) {
    // An assertion, since without a loaded driver the rest would prove nothing. The game still
    // gets the script that answers "y" first.
    ASSERT_EQ(run("drvload", {}).status, 0);
    Outcome game = run("lexigame", {}, yesAndQuit);
    EXPECT_EQ(game.status, 0) << game.console;
    EXPECT_TRUE(contains(game.console, "already loaded")) << game.console;
}

TEST_F(GameWithDriverTest, MinusAsksNothingAndLoadsNothing) {
    // With both arguments given, "+" first and "-" last, the driver must stay unloaded.
    Outcome game = run("lexigame", {"+", "-"}, quit);
    EXPECT_EQ(game.status, 0) << game.console;
    EXPECT_FALSE(dir_.driverResident());
}

}  // namespace
