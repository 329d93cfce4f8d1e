// The resident driver program over a long life: many clients coming and
// going, clients and drivers killed, the driver told to end.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/mman.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "fmdriver/client.h"
#include "fmdriver/protocol/protocol.h"
#include "support/driver_support.h"

namespace fmdriver {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

using support::longNote;
using support::StatusMemory;

// Polls every 5 ms and returns as soon as the condition holds, so a generous limit costs time only
// when a test fails.
bool waitFor(const std::function<bool()> &condition, std::chrono::milliseconds limit = 5000ms) {
    auto end = std::chrono::steady_clock::now() + limit;
    while (std::chrono::steady_clock::now() < end) {
        if (condition()) return true;
        std::this_thread::sleep_for(5ms);
    }
    // One last check after the deadline, so a condition that came true during the final sleep
    // still counts.
    return condition();
}

// A killed process keeps its /proc entry until its parent has reaped it, so this can stay true for
// a moment after a SIGKILL.
bool processExists(pid_t pid) {
    return fs::exists("/proc/" + std::to_string(pid));
}

// Counts the entries of the process's fd directory. The iterator throws if the process is gone, so
// the pid must belong to a live one.
int openDescriptors(pid_t pid) {
    int count = 0;
    for ([[maybe_unused]] const auto &entry :
         fs::directory_iterator("/proc/" + std::to_string(pid) + "/fd")) {
        ++count;
    }
    return count;
}

// Reads the status text word by word until the VmRSS label, whose next word is the size in kB.
// Gives -1 when the file cannot be opened or has no such line.
long residentKilobytes(pid_t pid) {
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    std::string word;
    while (status >> word) {
        if (word == "VmRSS:") {
            long kilobytes = 0;
            status >> kilobytes;
            return kilobytes;
        }
    }
    return -1;
}

class DriverLifecycle : public ::testing::Test {
protected:
    void SetUp() override {
        char pattern[] = "/tmp/fmdrv-life-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        runtime = pattern;
        setenv("XDG_RUNTIME_DIR", runtime.c_str(), 1);
        setenv("SBFMDRV_OUTPUT", "null", 1);
        // Under AddressSanitizer freed memory would wait in quarantine and
        // look like growth; without it the resident size shows real leaks.
        setenv("ASAN_OPTIONS", "quarantine_size_mb=0:thread_local_quarantine_size_kb=0", 1);
        directory = protocol::runtimeDirectory();
        ASSERT_FALSE(directory.empty());
        socketPath = protocol::vectorSocketPath(directory, 0x80);
    }
    void TearDown() override {
        // Unloads while the runtime directory still exists; it is removed only afterwards.
        run("/u");
        unsetenv("ASAN_OPTIONS");
        fs::remove_all(runtime);
    }

    int run(const std::string &parameters) { return support::runDriver(parameters, output); }

    // Loads the driver and answers the resident copy's process id.
    pid_t load() {
        // EXPECT rather than ASSERT, because a fatal assertion cannot be used in a function that
        // returns a value; callers check for a pid above 0 instead.
        EXPECT_EQ(run(""), 0);
        EXPECT_NE(output.find("loaded at interrupt 80h"), std::string::npos) << output;
        auto driver = DriverConnection::open(socketPath);
        if (!driver) return -1;
        ucred peer{};
        socklen_t size = sizeof peer;
        // The kernel keeps the credentials of the socket's other end, which gives the pid without
        // the driver having to report it.
        if (getsockopt(driver->fd(), SOL_SOCKET, SO_PEERCRED, &peer, &size) != 0) return -1;
        return peer.pid;
    }

    // A client's whole life: a status byte, instruments, a song, and gone.
    void oneClient() {
        auto driver = DriverConnection::open(socketPath);
        ASSERT_TRUE(driver);
        StatusMemory status;
        ASSERT_EQ(driver->call(1, 1, 0, 1, {}, status.fd, 0), 0);
        ASSERT_EQ(driver->call(2, 0, 1, 0, std::vector<uint8_t>(16, 0x11)), 0);
        ASSERT_EQ(driver->call(6, 0, 0, 0, longNote(50)), 0);
    }

    std::string runtime, directory, socketPath, output;
};

// The descriptor count once the last client's hang-up has been seen.
int settledDescriptors(pid_t pid) {
    int count = openDescriptors(pid);
    // Needs three equal readings in a row, 50 ms apart, and any change starts the count again: 9,
    // 8, 8, 8, 8 settles at 8.
    for (int same = 0; same < 3;) {
        std::this_thread::sleep_for(50ms);
        int now = openDescriptors(pid);
        same = now == count ? same + 1 : 0;
        count = now;
    }
    return count;
}

TEST_F(DriverLifecycle, AThousandClientsLeaveDescriptorsAndMemoryFlat) {
    pid_t pid = load();
    ASSERT_GT(pid, 0);
    for (int i = 0; i < 50; ++i) oneClient();  // let the allocator settle
    int descriptors = settledDescriptors(pid);
    long memory = residentKilobytes(pid);
    // A failed ASSERT inside oneClient only leaves that helper, so the loop checks for it and
    // stops early.
    for (int i = 0; i < 1000 && !HasFatalFailure(); ++i) oneClient();
    EXPECT_LE(settledDescriptors(pid), descriptors);
    // 2048 kB over 1000 clients allows about 2 kB each; a leak of 4 kB per client would add some
    // 4000 kB and fail.
    EXPECT_LT(residentKilobytes(pid) - memory, 2048) << "from " << memory << " kB";
}

TEST_F(DriverLifecycle, ClientKilledMidSongSilencesTheMusic) {
    ASSERT_GT(load(), 0);
    StatusMemory status;  // shared with the child: the driver writes into it
    int ready[2];
    ASSERT_EQ(pipe(ready), 0);
    pid_t child = fork();
    // The child reports through the pipe instead of using assertions, and never returns into the
    // test framework's code.
    if (child == 0) {
        auto driver = DriverConnection::open(socketPath);
        bool ok = driver && driver->call(1, 1, 0, 1, {}, status.fd, 7) == 0 &&
                  driver->call(6, 0, 0, 0, longNote(100000)) == 0;
        char answer = ok ? 'y' : 'n';
        [[maybe_unused]] ssize_t written = write(ready[1], &answer, 1);
        // Keeps the connection open until the SIGKILL, so the kernel closes it with no goodbye
        // from the client.
        pause();
        _exit(0);
    }
    // With the parent's write end closed, a child that dies before answering makes the read return
    // 0 instead of blocking for good.
    close(ready[1]);
    char answer = 0;
    ASSERT_EQ(read(ready[0], &answer, 1), 1);
    close(ready[0]);
    ASSERT_EQ(answer, 'y');
    EXPECT_TRUE(waitFor([&] { return status.byte[7] != 0; })) << "the song never started";
    kill(child, SIGKILL);
    waitpid(child, nullptr, 0);
    EXPECT_TRUE(waitFor([&] { return status.byte[7] == 0; })) << "still playing";
    auto watcher = DriverConnection::open(socketPath);
    ASSERT_TRUE(watcher);
    EXPECT_EQ(watcher->call(7), 1);  // nothing left to stop
}

TEST_F(DriverLifecycle, TermSignalEndsItCleanlyMidSong) {
    pid_t pid = load();
    ASSERT_GT(pid, 0);
    auto driver = DriverConnection::open(socketPath);
    ASSERT_TRUE(driver);
    StatusMemory status;
    ASSERT_EQ(driver->call(1, 1, 0, 1, {}, status.fd, 0), 0);
    ASSERT_EQ(driver->call(6, 0, 0, 0, longNote(100000)), 0);
    ASSERT_TRUE(waitFor([&] { return status.byte[0] != 0; }));
    ASSERT_EQ(kill(pid, SIGTERM), 0);
    EXPECT_TRUE(driver->waitForClose(5000));
    // The connection can close slightly before the process is gone, hence a second wait.
    EXPECT_TRUE(waitFor([&] { return !processExists(pid); }));
    EXPECT_FALSE(fs::exists(socketPath));
    EXPECT_EQ(status.byte[0], 0) << "the song was left sounding";
}

TEST_F(DriverLifecycle, SocketOfAKilledDriverIsTakenOverByTheNextLoad) {
    pid_t first = load();
    ASSERT_GT(first, 0);
    ASSERT_EQ(kill(first, SIGKILL), 0);
    // The old process must be gone before the next load, so that only its leftover socket file is
    // met.
    ASSERT_TRUE(waitFor([&] { return !processExists(first); }));
    ASSERT_TRUE(fs::exists(socketPath)) << "a killed driver cannot remove its socket";
    pid_t second = load();
    EXPECT_GT(second, 0);
    EXPECT_NE(second, first);
    auto driver = DriverConnection::open(socketPath);
    ASSERT_TRUE(driver);
    EXPECT_EQ(driver->greeting().vector, 0x80);
    // The expected value is 266, or 0x010A: 1 in the high byte and 10 in the low byte.
    EXPECT_EQ(driver->call(0), (1 << 8) | 10);
}

}  // namespace
}  // namespace fmdriver
