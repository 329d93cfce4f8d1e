// The continue box of the whole program's start-up: lexigame run in a copy of
// the game directory under a script, checked by its snapshots and status.
#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "dialogs_fixture.h"

namespace fs = std::filesystem;

namespace {

using dialogs_test::readSnapshot;
using dialogs_test::Snapshot;

class LexigameStartTest : public ::testing::Test {
protected:
    void SetUp() override {
        char pattern[] = "/tmp/verbora-dialogs-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        dir = pattern;
        fs::path game = VERBORA_GAME_DIR;
        ASSERT_TRUE(fs::exists(game / "lexigame")) << "build lexigame first";
        for (const auto &entry : fs::directory_iterator(game)) {
            if (entry.is_regular_file()) fs::copy_file(entry.path(), dir / entry.path().filename());
        }
    }
    void TearDown() override {
        std::error_code ignored;
        fs::remove_all(dir, ignored);
    }

    // Runs lexigame with SCRIPT and no FM music; answers its exit status.
    int run(const std::string &script) {
        std::ofstream(dir / "session.script") << script;
        pid_t child = fork();
        if (child == 0) {
            if (chdir(dir.c_str()) != 0) _exit(127);
            int fd = open("console.txt", O_WRONLY | O_CREAT | O_TRUNC, 0600);
            if (fd < 0) _exit(127);
            dup2(fd, STDERR_FILENO);
            dup2(fd, STDOUT_FILENO);
            setenv("VERBORA_SCRIPT", (dir / "session.script").c_str(), 1);
            setenv("SBFMDRV_OUTPUT", "null", 1);
            unsetenv("VERBORA_MOUSE");
            std::string program = (dir / "lexigame").string(), refuse = "-";
            char *argv[] = {program.data(), refuse.data(), nullptr};
            execv(program.c_str(), argv);
            _exit(127);
        }
        auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        int status = 0;
        while (waitpid(child, &status, WNOHANG) == 0) {
            if (std::chrono::steady_clock::now() > deadline) {
                kill(child, SIGKILL);
                waitpid(child, &status, 0);
                ADD_FAILURE() << "lexigame did not end in time";
                return -1;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
    std::string console() const {
        std::ifstream in(dir / "console.txt");
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    }
    Snapshot snap(const std::string &name) const { return readSnapshot((dir / name).string()); }

    fs::path dir;
};

// The continue box at (140, 365): title bar in light blue, white face.
bool showsContinueBox(const Snapshot &s) {
    return s.at(145, 375) == platform::LightBlue && s.at(150, 400) == platform::White &&
           s.at(495, 460) == platform::White;
}

TEST_F(LexigameStartTest, ContinueBoxWaitsForOkThenGivesTheScreenBack) {
    int status =
        run("snap first.png\nclick 100 100\nclick 289 440\nwait 1\nsnap second.png\n"
            "click 300 440\nwait 1\nsnap menu.png\nclick 490 457\nwait 1\nkey x\n");
    EXPECT_EQ(status, 0) << console();
    Snapshot first = snap("first.png"), second = snap("second.png"), menu = snap("menu.png");
    ASSERT_FALSE(first.pixels.empty() || second.pixels.empty() || menu.pixels.empty());
    EXPECT_TRUE(showsContinueBox(first));
    EXPECT_TRUE(showsContinueBox(second)) << "clicks off the OK button are ignored";
    EXPECT_FALSE(showsContinueBox(menu));
}

TEST_F(LexigameStartTest, ContinueBoxClosesOnTheKeyO) {
    int status = run("key O\nwait 1\nsnap menu.png\nclick 490 457\nwait 1\nkey x\n");
    EXPECT_EQ(status, 0) << console();
    EXPECT_FALSE(showsContinueBox(snap("menu.png")));
}

}  // namespace
