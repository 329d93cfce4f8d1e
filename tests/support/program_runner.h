// Running the built programs as a player would: in a directory of their own,
// with an environment of the test's choosing, their exit status and their
// output captured. GameCopyTest gives each test a fresh copy of the game
// directory and runs lexigame there under a script.
#pragma once

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include "support/game_files.h"
#include "support/snapshot.h"

namespace support {

namespace fs = std::filesystem;

// One run of a program.
struct Launch {
    std::string program;  // as execv gets it, after the change of directory
    std::vector<std::string> args;
    fs::path directory;                      // the working directory
    std::map<std::string, std::string> env;  // set; an empty value unsets
    fs::path out;                            // standard output (absolute)
    fs::path err;                            // standard error; empty: with the output
};

namespace detail {

inline int openOutput(const fs::path &file) {
    return open(file.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
}

// The child's side of a launch: never returns.
[[noreturn]] inline void execLaunch(const Launch &launch, std::vector<char *> &argv) {
    if (chdir(launch.directory.c_str()) != 0) _exit(127);
    int out = openOutput(launch.out);
    if (out < 0) _exit(127);
    int err = launch.err.empty() ? out : openOutput(launch.err);
    if (err < 0) _exit(127);
    dup2(out, STDOUT_FILENO);
    dup2(err, STDERR_FILENO);
    for (const auto &[name, value] : launch.env) {
        if (value.empty()) {
            unsetenv(name.c_str());
        } else {
            setenv(name.c_str(), value.c_str(), 1);
        }
    }
    execv(launch.program.c_str(), argv.data());
    _exit(127);
}

}  // namespace detail

// Waits for CHILD to end and answers its exit status, or -1 when a signal
// ended it. With a limit of SECONDS (0: none) a child still running then is
// killed and counts -1; LATE, when given, is then reported as a failure.
inline int waitForExit(pid_t child, int seconds = 0, const char *late = nullptr) {
    int status = 0;
    if (seconds <= 0) {
        waitpid(child, &status, 0);
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
    while (waitpid(child, &status, WNOHANG) == 0) {
        if (std::chrono::steady_clock::now() > deadline) {
            kill(child, SIGKILL);
            waitpid(child, &status, 0);
            if (late != nullptr) ADD_FAILURE() << late;
            return -1;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// Runs LAUNCH to its end (see waitForExit for SECONDS and LATE).
inline int runProgram(const Launch &launch, int seconds = 0, const char *late = nullptr) {
    std::vector<std::string> words = launch.args;
    words.insert(words.begin(), launch.program);
    std::vector<char *> argv;
    for (std::string &word : words) argv.push_back(word.data());
    argv.push_back(nullptr);
    pid_t child = fork();
    if (child == 0) detail::execLaunch(launch, argv);
    if (child < 0) {
        ADD_FAILURE() << "cannot start " << launch.program;
        return -1;
    }
    return waitForExit(child, seconds, late);
}

struct Outcome {
    int status = -1;  // exit status, or -1 when the program did not exit normally
    std::string console;
};

// A fresh copy of the game directory for each test, made in a directory named
// after PATTERN (a mkdtemp pattern) and removed afterwards, unless
// VERBORA_KEEP_SNAPS is set to look at the snapshots.
class GameCopyTest : public ::testing::Test {
protected:
    explicit GameCopyTest(std::string pattern = "/tmp/lexigame-test-XXXXXX")
        : pattern_(std::move(pattern)) {}

    void SetUp() override {
        ASSERT_NE(mkdtemp(pattern_.data()), nullptr);
        dir = pattern_;
        ASSERT_TRUE(fs::exists(fs::path(VERBORA_GAME_DIR) / "lexigame")) << "build lexigame first";
        copyGameFiles(dir);
    }
    void TearDown() override { removeTestDirectory(dir); }

    // Runs lexigame in the copy with ENV set (an empty value unsets a
    // variable); SCRIPT, when not empty, becomes its VERBORA_SCRIPT. Its
    // standard output and error both go to console.txt.
    Outcome run(const std::string &script, std::map<std::string, std::string> env = {},
                std::vector<std::string> args = {"-"}, int seconds = 30) {
        if (!script.empty()) {
            std::ofstream(dir / "session.script") << script;
            env["VERBORA_SCRIPT"] = (dir / "session.script").string();
        }
        env.emplace("VERBORA_MOUSE", "");
        env.emplace("SBFMDRV_OUTPUT", "null");
        Launch launch{(dir / "lexigame").string(),
                      std::move(args),
                      dir,
                      std::move(env),
                      dir / "console.txt",
                      {}};
        Outcome outcome;
        outcome.status = runProgram(launch, seconds, "lexigame did not end in time");
        outcome.console = fileText(dir / "console.txt");
        return outcome;
    }

    Snapshot snap(const std::string &name) const { return readSnapshot(dir / name); }

    fs::path dir;

private:
    std::string pattern_;
};

}  // namespace support
