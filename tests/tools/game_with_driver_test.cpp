// The whole round a player makes: lexigame asks about Sound Blaster, loads the
// driver, which stays resident after the game, and drvunload removes it.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "tests/sound/launch_fixture.h"

namespace {

namespace fs = std::filesystem;

struct Outcome {
    int status = -1;
    std::string console;
};

class GameWithDriverTest : public ::testing::Test {
protected:
    void SetUp() override {
        fs::path game = VERBORA_GAME_DIR;
        if (!fs::exists(game / "lexigame") || !fs::exists(game / "sbfmdrv.com")) {
            GTEST_SKIP() << "lexigame and sbfmdrv.com not built";
        }
        for (const auto &entry : fs::directory_iterator(game)) {
            if (entry.is_regular_file()) {
                fs::copy_file(entry.path(), dir_.game() / entry.path().filename(),
                              fs::copy_options::overwrite_existing);
            }
        }
    }
    // Runs PROGRAM of the game directory there; SCRIPT, when given, drives it.
    Outcome run(const std::string &program, std::vector<std::string> args,
                const std::string &script = "") {
        fs::path console = dir_.root() / "console.txt";
        fs::path scriptFile = dir_.root() / "session.script";
        std::ofstream(scriptFile) << script;
        pid_t child = fork();
        if (child == 0) {
            if (chdir(dir_.game().c_str()) != 0) _exit(127);
            int fd = open(console.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
            dup2(fd, STDOUT_FILENO);
            dup2(fd, STDERR_FILENO);
            setenv("VERBORA_SCRIPT", scriptFile.c_str(), 1);
            unsetenv("VERBORA_MOUSE");
            std::string path = (dir_.game() / program).string();
            std::vector<char *> argv{path.data()};
            for (std::string &a : args) argv.push_back(a.data());
            argv.push_back(nullptr);
            execv(path.c_str(), argv.data());
            _exit(127);
        }
        int status = 0;
        waitpid(child, &status, 0);
        std::ifstream in(console);
        std::stringstream text;
        text << in.rdbuf();
        return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, text.str()};
    }

    bool contains(const std::string &text, const std::string &part) {
        return text.find(part) != std::string::npos;
    }

    launch_test::GameDirectory dir_;
    // The question, then the OK box, then the menu's "Quit" and a key.
    const std::string yesAndQuit = "key y\nwait 1\nkey o\nwait 1\nclick 490 457\nwait 1\nkey x\n";
    const std::string quit = "key o\nwait 1\nclick 490 457\nwait 1\nkey x\n";
};

TEST_F(GameWithDriverTest, YesLoadsTheDriverWhichOutlivesTheGameUntilUnloaded) {
    Outcome game = run("lexigame", {"+"}, yesAndQuit);
    EXPECT_EQ(game.status, 0) << game.console;
    EXPECT_TRUE(contains(game.console, "FM music driver loaded")) << game.console;
    EXPECT_FALSE(contains(game.console, "Error")) << game.console;
    EXPECT_TRUE(dir_.driverResident());

    Outcome unload = run("drvunload", {});
    EXPECT_EQ(unload.status, 0);
    EXPECT_TRUE(contains(unload.console, "FM music driver unloaded")) << unload.console;
    EXPECT_FALSE(dir_.driverResident());
}

TEST_F(GameWithDriverTest, AGameStartedWithTheDriverLoadedFindsItResident) {
    ASSERT_EQ(run("drvload", {}).status, 0);
    Outcome game = run("lexigame", {}, yesAndQuit);
    EXPECT_EQ(game.status, 0) << game.console;
    EXPECT_TRUE(contains(game.console, "already loaded")) << game.console;
}

TEST_F(GameWithDriverTest, MinusAsksNothingAndLoadsNothing) {
    Outcome game = run("lexigame", {"+", "-"}, quit);
    EXPECT_EQ(game.status, 0) << game.console;
    EXPECT_FALSE(dir_.driverResident());
}

}  // namespace
