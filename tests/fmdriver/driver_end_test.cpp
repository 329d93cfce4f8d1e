// The resident driver ends by itself when the files it lives by go: its
// program file removed or replaced (package removed or upgraded), its socket
// or its runtime directory removed (the user logged out). Each test runs a
// copy of the driver program from a scratch directory of its own.
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <ostream>
#include <string>
#include <thread>

#include "fmdriver/client.h"
#include "fmdriver/protocol/protocol.h"
#include "fmdriver/watch.h"
#include "support/driver_support.h"

namespace fmdriver {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

bool waitFor(const std::function<bool()> &condition, std::chrono::milliseconds limit) {
    auto end = Clock::now() + limit;
    while (Clock::now() < end) {
        if (condition()) return true;
        std::this_thread::sleep_for(2ms);
    }
    return condition();
}

// Gone, or a zombie nobody has reaped yet.
bool processEnded(pid_t pid) {
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    std::string line;
    if (!std::getline(stat, line)) return true;
    size_t close = line.rfind(')');
    return close != std::string::npos && close + 2 < line.size() && line[close + 2] == 'Z';
}

struct Files {
    fs::path program, runtime, socket;
};

struct EndCase {
    const char *name;
    std::function<void(const Files &)> action;
};

void PrintTo(const EndCase &c, std::ostream *out) {
    *out << c.name;
}

class DriverEndTest : public ::testing::TestWithParam<EndCase> {
protected:
    void SetUp() override {
        char pattern[] = "/tmp/fmend-XXXXXX";  // short: socket paths are limited
        ASSERT_NE(mkdtemp(pattern), nullptr);
        root_ = pattern;
        fs::create_directories(root_ / "game");
        files_.program = root_ / "game" / "sbfmdrv.com";
        fs::copy_file(support::driverProgram, files_.program);
        setenv("XDG_RUNTIME_DIR", (root_ / "run").c_str(), 1);
        fs::create_directories(root_ / "run");
        setenv("SBFMDRV_OUTPUT", "null", 1);
        files_.runtime = protocol::runtimeDirectory();
        ASSERT_FALSE(files_.runtime.empty());
        files_.socket = protocol::vectorSocketPath(files_.runtime, 0x80);
    }
    void TearDown() override {
        if (pid_ > 0 && !processEnded(pid_)) kill(pid_, SIGKILL);
        fs::remove_all(root_);
    }

    // Loads the copied driver and starts a long song with a status byte.
    void loadAndPlay() {
        std::string output;
        ASSERT_EQ(support::runDriver("", output, files_.program), 0) << output;
        driver_ = DriverConnection::open(files_.socket);
        ASSERT_TRUE(driver_);
        ucred peer{};
        socklen_t size = sizeof peer;
        ASSERT_EQ(getsockopt(driver_->fd(), SOL_SOCKET, SO_PEERCRED, &peer, &size), 0);
        pid_ = peer.pid;
        ASSERT_EQ(driver_->call(1, 1, 0, 1, {}, status_.fd, 0), 0);
        ASSERT_EQ(driver_->call(6, 0, 0, 0, support::longNote(100000)), 0);
        ASSERT_TRUE(waitFor([&] { return status_.at(0) != 0; }, 2000ms));
    }

    fs::path root_;
    Files files_;
    pid_t pid_ = -1;
    std::optional<DriverConnection> driver_;
    support::StatusMemory status_;
};

TEST_P(DriverEndTest, EndsCleanlyWithinASecond) {
    loadAndPlay();
    ASSERT_FALSE(HasFatalFailure());
    auto started = Clock::now();
    GetParam().action(files_);
    EXPECT_TRUE(waitFor([&] { return status_.at(0) == 0; }, 3000ms)) << "the song goes on";
    EXPECT_TRUE(driver_->waitForClose(3000));
    EXPECT_LT(Clock::now() - started, 1000ms);
    EXPECT_TRUE(waitFor([&] { return processEnded(pid_); }, 5000ms));
    EXPECT_FALSE(fs::exists(fs::symlink_status(files_.socket)));
}

void replaceProgram(const Files &files) {
    // As a package upgrade does: the new file is renamed over the old one.
    fs::path fresh = files.program.string() + ".new";
    fs::copy_file(support::driverProgram, fresh);
    fs::rename(fresh, files.program);
}

INSTANTIATE_TEST_SUITE_P(
    Files, DriverEndTest,
    ::testing::Values(
        EndCase{"ProgramRemoved", [](const Files &f) { fs::remove(f.program); }},
        EndCase{"ProgramReplaced", replaceProgram},
        EndCase{"ProgramRenamed",
                [](const Files &f) { fs::rename(f.program, f.program.string() + ".old"); }},
        EndCase{"SocketRemoved", [](const Files &f) { fs::remove(f.socket); }},
        EndCase{"RuntimeDirectoryRemoved", [](const Files &f) { fs::remove_all(f.runtime); }},
        EndCase{"RuntimeDirectoryRenamed",
                [](const Files &f) { fs::rename(f.runtime, f.runtime.string() + ".old"); }}),
    [](const auto &info) { return std::string(info.param.name); });

// Other files coming and going beside the program and the socket (a
// screenshot in the game directory, a stale socket) leave the driver alone.
TEST_F(DriverEndTest, OtherFilesComingAndGoingLeaveItServing) {
    loadAndPlay();
    ASSERT_FALSE(HasFatalFailure());
    for (const fs::path &directory : {files_.program.parent_path(), files_.runtime}) {
        fs::path other = directory / "other";
        std::ofstream(other) << "x";
        fs::rename(other, directory / "moved");
        fs::remove(directory / "moved");
    }
    std::this_thread::sleep_for(300ms);
    EXPECT_FALSE(processEnded(pid_));
    EXPECT_NE(status_.at(0), 0);
    EXPECT_EQ(driver_->call(0), (1 << 8) | 10);
}

// The check itself, which also serves on a timer where inotify is not to be had.
TEST(FileWatch, KnowsEachFileByWhatItIsNotByItsName) {
    char pattern[] = "/tmp/fmwatch-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    fs::path root = pattern, kept = root / "kept", replaced = root / "replaced";
    std::ofstream(kept) << "a";
    std::ofstream(replaced) << "b";
    {
        FileWatch watch({kept.string(), replaced.string()});
        ASSERT_GE(watch.fd(), 0);
        EXPECT_TRUE(watch.intact());
        std::ofstream(kept, std::ios::app) << "more";  // the same file, written to
        EXPECT_TRUE(watch.intact());
        std::ofstream(root / "fresh") << "b";
        fs::rename(root / "fresh", replaced);  // the same name, another file
        pollfd readable{watch.fd(), POLLIN, 0};
        EXPECT_EQ(poll(&readable, 1, 1000), 1) << "no event for the replacement";
        EXPECT_FALSE(watch.intact());
    }
    fs::remove_all(root);
}

}  // namespace
}  // namespace fmdriver
