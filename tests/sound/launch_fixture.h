// A game directory of its own for the driver launch and the driver tools:
// stand-in driver programs that log how they were run, songs, the "Sound"
// and "PATH" lists, and a private runtime directory for resident drivers.
#pragma once

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "support/snapshot.h"

namespace launch_test {

namespace fs = std::filesystem;

// Sets or unsets an environment variable for the life of the object.
class EnvironmentValue {
public:
    explicit EnvironmentValue(std::string name) : name_(std::move(name)) {
        if (const char *old = std::getenv(name_.c_str())) old_ = old;
    }
    ~EnvironmentValue() {
        if (old_) {
            setenv(name_.c_str(), old_->c_str(), 1);
        } else {
            unsetenv(name_.c_str());
        }
    }
    void set(const std::string &value) { setenv(name_.c_str(), value.c_str(), 1); }
    void unset() { unsetenv(name_.c_str()); }

private:
    std::string name_;
    std::optional<std::string> old_;
};

// The colour indices of a 640 x 480 palette snapshot; empty when unreadable.
inline std::vector<uint8_t> readSnapshot(const fs::path &path) {
    return support::readSnapshot(path).pixels;
}

class GameDirectory {
public:
    GameDirectory() {
        char pattern[] = "/tmp/launch-test-XXXXXX";
        root_ = mkdtemp(pattern);
        fs::create_directories(game());
        fs::create_directories(runtime());
        runtimeDir_.set(runtime().string());
        sound_.unset();
        path_.set((root_ / "nowhere").string());
        driverOutput_.set("null");
    }
    ~GameDirectory() {
        if (driverResident()) unloadDriver();  // a test that failed half-way
        std::error_code ignored;
        fs::remove_all(root_, ignored);
    }

    fs::path root() const { return root_; }
    fs::path game() const { return root_ / "game"; }
    fs::path runtime() const { return root_ / "run"; }
    fs::path log() const { return root_ / "driver.log"; }

    // A directory under the root, made on first use.
    fs::path directory(const std::string &name) const {
        fs::create_directories(root_ / name);
        return root_ / name;
    }

    void setSound(const std::string &list) { sound_.set(list); }
    void setPath(const std::string &list) { path_.set(list); }

    // A driver program that only appends "its path|its parameters" to the log.
    void putLoggingDriver(const fs::path &directory) const {
        fs::path program = directory / "sbfmdrv.com";
        std::ofstream(program) << "#!/bin/sh\nprintf '%s|%s\\n' \"$0\" \"$*\" >> '"
                               << log().string() << "'\n";
        fs::permissions(program, fs::perms::owner_all);
    }
    // A driver program file that cannot be run: MODE and CONTENT decide why.
    void putBrokenDriver(const fs::path &directory, fs::perms mode,
                         const std::string &content) const {
        fs::path program = directory / "sbfmdrv.com";
        std::ofstream(program, std::ios::binary) << content;
        fs::permissions(program, mode);
    }
    void putRealDriver(const fs::path &directory) const {
        fs::copy_file(fs::path(VERBORA_GAME_DIR) / "sbfmdrv.com", directory / "sbfmdrv.com",
                      fs::copy_options::overwrite_existing);
    }
    bool realDriverBuilt() const { return fs::exists(fs::path(VERBORA_GAME_DIR) / "sbfmdrv.com"); }

    // The three songs: the shipped ones where built, else placeholder files.
    void putSongs() const {
        for (const char *name : {"voc1.cmf", "voc2.cmf", "voc3.cmf"}) {
            fs::path shipped = fs::path(VERBORA_GAME_DIR) / name;
            if (fs::exists(shipped)) {
                fs::copy_file(shipped, game() / name, fs::copy_options::overwrite_existing);
            } else {
                std::ofstream(game() / name) << "CTMF";
            }
        }
    }

    // One line per run of a logging driver: "program|parameters".
    std::vector<std::string> driverRuns() const {
        std::vector<std::string> lines;
        std::ifstream in(log());
        for (std::string line; std::getline(in, line);) lines.push_back(line);
        return lines;
    }

    // Sends any resident driver of the private runtime directory away.
    void unloadDriver() const {
        std::string program = (fs::path(VERBORA_GAME_DIR) / "sbfmdrv.com").string();
        pid_t child = fork();
        if (child == 0) {
            execl(program.c_str(), program.c_str(), "/u", static_cast<char *>(nullptr));
            _exit(127);
        }
        int status = 0;
        if (child > 0) waitpid(child, &status, 0);
    }

    // Whether a resident driver serves in the private runtime directory.
    bool driverResident() const {
        fs::path sockets = runtime() / "verbora";
        if (!fs::exists(sockets)) return false;
        for (const auto &entry : fs::directory_iterator(sockets)) {
            if (entry.is_socket()) return true;
        }
        return false;
    }

private:
    fs::path root_;
    EnvironmentValue runtimeDir_{"XDG_RUNTIME_DIR"}, sound_{"Sound"}, path_{"PATH"},
        driverOutput_{"SBFMDRV_OUTPUT"};
};

}  // namespace launch_test
