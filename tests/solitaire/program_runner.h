// Runs the built lexigame in a fresh copy of the game directory under a
// script, and hands back its exit status, its console text and its files.
#pragma once

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "snapshot.h"

namespace solitaire::testsupport {

namespace fs = std::filesystem;

struct Outcome {
    int status = -1;  // exit status, or -1 when the program did not exit normally
    std::string console;
};

class ProgramTest : public ::testing::Test {
protected:
    void SetUp() override {
        char pattern[] = "/tmp/solitaire-test-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        dir = pattern;
        fs::path game = VERBORA_GAME_DIR;
        ASSERT_TRUE(fs::exists(game / "lexigame")) << "build lexigame first";
        for (const auto &entry : fs::directory_iterator(game)) {
            if (entry.is_regular_file()) fs::copy_file(entry.path(), dir / entry.path().filename());
        }
    }
    void TearDown() override {
        if (std::getenv("VERBORA_KEEP_SNAPS") != nullptr) {  // to look at them
            std::fprintf(stderr, "snapshots kept in %s\n", dir.c_str());
            return;
        }
        std::error_code ignored;
        fs::remove_all(dir, ignored);
    }

    // Runs lexigame in the copy with ENV set (an empty value unsets a
    // variable); SCRIPT becomes its VERBORA_SCRIPT.
    Outcome run(const std::string &script, std::map<std::string, std::string> env = {},
                std::vector<std::string> args = {"-"}, int seconds = 60) {
        std::ofstream(dir / "session.script") << script;
        env["VERBORA_SCRIPT"] = (dir / "session.script").string();
        env.emplace("VERBORA_MOUSE", "");
        env.emplace("VERBORA_SEED", "7");
        env.emplace("SBFMDRV_OUTPUT", "null");
        fs::path consoleFile = dir / "console.txt";
        pid_t child = fork();
        if (child == 0) exec(env, args, consoleFile);
        Outcome outcome;
        outcome.status = waitWithTimeout(child, std::chrono::seconds(seconds));
        std::ifstream in(consoleFile);
        std::stringstream text;
        text << in.rdbuf();
        outcome.console = text.str();
        return outcome;
    }

    Snapshot snap(const std::string &name) const { return readSnapshot((dir / name).string()); }

    fs::path dir;

private:
    [[noreturn]] void exec(const std::map<std::string, std::string> &env,
                           const std::vector<std::string> &args, const fs::path &consoleFile) {
        if (chdir(dir.c_str()) != 0) _exit(127);
        int fd = open(consoleFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        if (fd < 0) _exit(127);
        dup2(fd, STDERR_FILENO);
        dup2(fd, STDOUT_FILENO);
        for (const auto &[name, value] : env) {
            if (value.empty()) {
                unsetenv(name.c_str());
            } else {
                setenv(name.c_str(), value.c_str(), 1);
            }
        }
        std::vector<char *> argv;
        std::string program = (dir / "lexigame").string();
        argv.push_back(program.data());
        std::vector<std::string> copies = args;
        for (std::string &a : copies) argv.push_back(a.data());
        argv.push_back(nullptr);
        execv(program.c_str(), argv.data());
        _exit(127);
    }

    static int waitWithTimeout(pid_t child, std::chrono::seconds limit) {
        auto deadline = std::chrono::steady_clock::now() + limit;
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
};

}  // namespace solitaire::testsupport
