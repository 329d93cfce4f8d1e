// The driver program over its real socket, each test in its own runtime directory.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/mman.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <ostream>
#include <random>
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

using support::commandOutput;
using support::longNote;
using support::StatusMemory;

// Polls every 5 ms and returns as soon as the condition holds. The check after the loop counts a
// condition that came true during the last sleep, so a busy machine does not turn a late success
// into a failure.
bool waitFor(const std::function<bool()> &condition, std::chrono::milliseconds limit = 3000ms) {
    auto end = std::chrono::steady_clock::now() + limit;
    while (std::chrono::steady_clock::now() < end) {
        if (condition()) return true;
        std::this_thread::sleep_for(5ms);
    }
    return condition();
}

class DriverTest : public ::testing::Test {
protected:
    // The environment is set before runtimeDirectory() is asked, because the answer depends on
    // XDG_RUNTIME_DIR, and the driver programs started later inherit the same values. Setting the
    // output here also undoes what an earlier test in this process chose; a test that wants
    // another output changes it before load().
    void SetUp() override {
        char pattern[] = "/tmp/fmdrv-test-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        runtime = pattern;
        setenv("XDG_RUNTIME_DIR", runtime.c_str(), 1);
        setenv("SBFMDRV_OUTPUT", "null", 1);
        directory = protocol::runtimeDirectory();
        ASSERT_FALSE(directory.empty());
    }
    // Unloads first, while the socket is still there to reach the driver by, and then removes the
    // directory. The result of the unload is ignored, since some tests have no driver loaded at
    // this point.
    void TearDown() override {
        run(" /u");
        fs::remove_all(runtime);
    }

    // Runs the driver program; returns its exit status, its output in `output`.
    int run(const std::string &parameters) { return support::runDriver(parameters, output); }

    // A function that returns a value cannot use ASSERT, so a failed open is recorded with EXPECT
    // and a default connection is handed back; the test goes on from there.
    DriverConnection connect(uint8_t vector = 0x80) {
        auto connection = DriverConnection::open(protocol::vectorSocketPath(directory, vector));
        EXPECT_TRUE(connection.has_value());
        return connection ? std::move(*connection) : DriverConnection();
    }

    // A failed ASSERT leaves only this helper, not the test that called it. The test is still
    // marked as failed, but its following lines run without a driver.
    void load() {
        ASSERT_EQ(run(""), 0);
        ASSERT_NE(output.find("loaded at interrupt 80h"), std::string::npos) << output;
    }

    std::string runtime, directory, output;
};

// Loading a second time and unloading with nothing loaded both exit with 0; the printed text is
// what tells the cases apart. The parameter is taken with and without a leading blank.
TEST_F(DriverTest, LoadsOnceAndUnloads) {
    load();
    EXPECT_EQ(run(""), 0);
    EXPECT_NE(output.find("already loaded at interrupt 80h"), std::string::npos) << output;
    EXPECT_EQ(run(" /u"), 0);
    EXPECT_NE(output.find("unloaded"), std::string::npos) << output;
    EXPECT_FALSE(fs::exists(protocol::vectorSocketPath(directory, 0x80)));
    EXPECT_EQ(run("/u"), 0);
    EXPECT_NE(output.find("not loaded"), std::string::npos) << output;
}

TEST_F(DriverTest, UnloadWithNoneLoaded) {
    EXPECT_EQ(run(" /u"), 0);
    EXPECT_NE(output.find("not loaded"), std::string::npos) << output;
}

// A runtime directory whose socket paths would not fit a socket address
// gives way to the one in /tmp; one that fits is used.
TEST_F(DriverTest, RuntimeDirectoryTooLongForSocketsFallsBackToTmp) {
    const std::string fallback = "/tmp/verbora-" + std::to_string(getuid());
    const char *tmpdir = getenv("TMPDIR");
    std::string savedTmpdir = tmpdir ? tmpdir : "";
    unsetenv("TMPDIR");  // the fallback is made there
    struct Case {
        size_t length;  // of XDG_RUNTIME_DIR; its sockets are 14 characters longer
        bool fits;
    };
    // On Linux sun_path holds 108 bytes. With 93 characters the socket path is 93 + 14 = 107 long,
    // which leaves one byte for the terminating zero; with 94 it is 108 and the zero no longer
    // fits. 180 is far beyond the limit.
    for (Case c : {Case{93, true}, Case{94, false}, Case{180, false}}) {
        std::string xdg = runtime + "/";
        // Pads the path to exactly the wanted length. The scratch directory and its slash take 23
        // characters, so 93 needs 70 more. The subtraction is unsigned: a case shorter than 23
        // would wrap round to a huge count.
        xdg += std::string(c.length - xdg.size(), 'r');
        fs::create_directories(xdg);
        setenv("XDG_RUNTIME_DIR", xdg.c_str(), 1);
        std::string chosen = protocol::runtimeDirectory();
        EXPECT_EQ(chosen, c.fits ? xdg + "/verbora" : fallback) << c.length;
        EXPECT_LT(protocol::vectorSocketPath(chosen, protocol::lastVector).size(),
                  sizeof(sockaddr_un{}.sun_path))
            << c.length;
    }
    setenv("XDG_RUNTIME_DIR", runtime.c_str(), 1);
    // SetUp sets XDG_RUNTIME_DIR anew for each test but does not touch TMPDIR, so this test has to
    // put it back for those that follow in the same process.
    if (!savedTmpdir.empty()) setenv("TMPDIR", savedTmpdir.c_str(), 1);
}

// Leaves a socket file with no listener, as a driver that was killed would. The name is taken, so
// a plain bind by the new driver would fail; load() succeeding and the greeting arriving show that
// a live driver now owns the path.
TEST_F(DriverTest, StaleSocketIsReplaced) {
    std::string path = protocol::vectorSocketPath(directory, 0x80);
    int fd = socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::strcpy(address.sun_path, path.c_str());
    ASSERT_EQ(bind(fd, reinterpret_cast<sockaddr *>(&address), sizeof address), 0);
    close(fd);  // the file stays, nobody answers
    load();
    EXPECT_EQ(connect().greeting().vector, 0x80);
}

TEST_F(DriverTest, VersionAndUnknownFunctions) {
    load();
    DriverConnection driver = connect();
    EXPECT_EQ(driver.greeting().vector, 0x80);
    // Function 0 answers with the version, the major number in the high byte and the minor in the
    // low one: (1 << 8) | 10 is 266, or 0x10A, for 1.10. Later tests use this call to see whether
    // the driver still serves.
    EXPECT_EQ(driver.call(0), (1 << 8) | 10);
    EXPECT_EQ(driver.call(3, 1234), 0);
    EXPECT_EQ(driver.call(42), protocol::errorAnswer);
    // 11 is the number just past the functions these tests use, so it checks the edge of the range
    // where 42 lies well outside it.
    EXPECT_EQ(driver.call(11), protocol::errorAnswer);
}

TEST_F(DriverTest, StatusByteFollowsTheSong) {
    load();
    DriverConnection driver = connect();
    StatusMemory status;
    // The last two arguments are the shared memory's descriptor and the offset of the status byte
    // in it. An offset other than 0 shows that the driver honours it.
    ASSERT_EQ(driver.call(1, 0x10, 0, 0x1234, {}, status.fd, 100), 0);
    // The value divides the PC timer's clock of 1,193,182 Hz: 1,193,182 / 1193 is about 1000. The
    // 300 ticks of the song below therefore last 0.3 s.
    ASSERT_EQ(driver.call(4, 1193), 0);  // 1000 ticks per second
    ASSERT_EQ(driver.call(6, 0, 0, 0, longNote(300)), 0);
    EXPECT_TRUE(waitFor([&] { return status.at(100) == 0xFF; }, 200ms));
    // The clock starts after the byte was seen to change, so a little of the song has already
    // passed. That is why the lower bound is 200 ms and not the full 300.
    auto started = std::chrono::steady_clock::now();
    EXPECT_TRUE(waitFor([&] { return status.at(100) == 0; }));
    auto took = std::chrono::steady_clock::now() - started;
    EXPECT_GT(took, 200ms);  // the song lasts 0.3 s: it is not played faster
    EXPECT_LT(took, 1500ms);
    EXPECT_EQ(driver.call(7), 1);  // nothing plays any more
}

TEST_F(DriverTest, MarkerValueReachesTheStatusByte) {
    load();
    DriverConnection driver = connect();
    StatusMemory status;
    ASSERT_EQ(driver.call(1, 1, 0, 1, {}, status.fd, 0), 0);
    ASSERT_EQ(driver.call(4, 1193), 0);
    ASSERT_EQ(driver.call(6, 0, 0, 0, longNote(2000, 0x2A)), 0);
    // The byte may hold another non-zero value before the marker is reached, so the test waits for
    // 0x2A itself rather than for any change.
    EXPECT_TRUE(waitFor([&] { return status.at(0) == 0x2A; }));
    EXPECT_EQ(driver.call(7), 0);
    // Read at once, without waitFor: the byte has to be cleared by the time the stop call has been
    // answered.
    EXPECT_EQ(status.at(0), 0);
}

TEST_F(DriverTest, StopResetPauseAndContinue) {
    load();
    DriverConnection driver = connect();
    StatusMemory status;
    ASSERT_EQ(driver.call(1, 1, 0, 1, {}, status.fd, 7), 0);
    // Stopping answers 1 when nothing plays and 0 when it ended a song. The later calls rely on
    // this: the 0 after pause and continue shows that the song had survived both, and the 1 after
    // function 8 shows that the reset had already ended it.
    EXPECT_EQ(driver.call(7), 1);
    ASSERT_EQ(driver.call(6, 0, 0, 0, longNote(5000)), 0);
    EXPECT_TRUE(waitFor([&] { return status.at(7) == 0xFF; }, 200ms));
    EXPECT_EQ(driver.call(9), 0);
    EXPECT_EQ(driver.call(10), 0);
    EXPECT_EQ(driver.call(7), 0);
    EXPECT_EQ(status.at(7), 0);
    ASSERT_EQ(driver.call(6, 0, 0, 0, longNote(5000)), 0);
    EXPECT_EQ(driver.call(8), 0);
    EXPECT_EQ(status.at(7), 0);
    EXPECT_EQ(driver.call(7), 1);
}

TEST_F(DriverTest, WithdrawnStatusByteIsLeftAlone) {
    load();
    DriverConnection driver = connect();
    StatusMemory status;
    ASSERT_EQ(driver.call(1, 1, 0, 1, {}, status.fd, 0), 0);
    ASSERT_EQ(driver.call(1, 0, 0, 0), 0);
    ASSERT_EQ(driver.call(6, 0, 0, 0, longNote(5000)), 0);
    std::this_thread::sleep_for(100ms);
    EXPECT_EQ(status.at(0), 0);
    // The answer 0 means a song was playing until now. Without this check, a byte that stayed 0
    // could just as well mean that no music had started.
    EXPECT_EQ(driver.call(7), 0);
}

TEST_F(DriverTest, InstrumentTableIsChecked) {
    load();
    DriverConnection driver = connect();
    // The third argument counts instruments of 16 bytes each, so 2 need 32 bytes. 3 would need 48
    // and get 32, which is refused. 257 come with their full 4112 bytes and are refused all the
    // same, so a matching length is not enough.
    EXPECT_EQ(driver.call(2, 0, 2, 0, std::vector<uint8_t>(32, 1)), 0);
    EXPECT_EQ(driver.call(2, 0, 3, 0, std::vector<uint8_t>(32, 1)), protocol::errorAnswer);
    EXPECT_EQ(driver.call(2, 0, 257, 0, std::vector<uint8_t>(257 * 16, 1)), protocol::errorAnswer);
    EXPECT_EQ(driver.call(0), (1 << 8) | 10);  // still served
}

// Three requests for a status byte that must fail: no descriptor at all, an offset of 4096, and a
// pipe, which is a valid descriptor but cannot be mapped as memory.
TEST_F(DriverTest, StatusByteNeedsSharedMemory) {
    load();
    DriverConnection driver = connect();
    EXPECT_EQ(driver.call(1, 1, 0, 1), protocol::errorAnswer);
    StatusMemory status;
    EXPECT_EQ(driver.call(1, 1, 0, 1, {}, status.fd, 4096), protocol::errorAnswer);
    int pipeFds[2];
    ASSERT_EQ(pipe(pipeFds), 0);
    EXPECT_EQ(driver.call(1, 1, 0, 1, {}, pipeFds[0], 0), protocol::errorAnswer);
    close(pipeFds[0]);
    close(pipeFds[1]);
}

TEST_F(DriverTest, KilledClientSilencesItsMusic) {
    load();
    int ready[2];
    ASSERT_EQ(pipe(ready), 0);
    pid_t child = fork();
    // The child reports through the pipe instead of using test assertions, whose results would
    // stay in its own process. It then sleeps in pause() with the connection open and the song
    // running until it is killed.
    if (child == 0) {
        auto driver = DriverConnection::open(protocol::vectorSocketPath(directory, 0x80));
        StatusMemory status;
        bool ok = driver && driver->call(1, 1, 0, 1, {}, status.fd, 0) == 0 &&
                  driver->call(6, 0, 0, 0, longNote(100000)) == 0;
        char answer = ok ? 'y' : 'n';
        [[maybe_unused]] ssize_t written = write(ready[1], &answer, 1);
        pause();
        _exit(0);
    }
    // The parent gives up its copy of the write end, so that a child that dies before answering
    // makes the read return 0 instead of blocking for ever.
    close(ready[1]);
    char answer = 0;
    ASSERT_EQ(read(ready[0], &answer, 1), 1);
    close(ready[0]);
    EXPECT_EQ(answer, 'y');
    DriverConnection watcher = connect();
    EXPECT_EQ(watcher.call(9), 0);  // someone else's call does not end the song
    EXPECT_EQ(watcher.call(10), 0);
    // SIGKILL leaves the client no chance to send a stop call. The driver can learn of its end
    // only from the kernel closing the connection.
    kill(child, SIGKILL);
    waitpid(child, nullptr, 0);
    // Once the driver has seen the client go, nothing plays and it serves on.
    EXPECT_TRUE(waitFor([&] { return watcher.call(7) == 1; }));
    EXPECT_EQ(watcher.call(0), (1 << 8) | 10);
}

TEST_F(DriverTest, AnotherUserIsRefused) {
    load();
    std::string path = protocol::vectorSocketPath(directory, 0x80);
    // Open the way so that only the driver's own check stands between.
    chmod(runtime.c_str(), 0755);
    chmod(directory.c_str(), 0755);
    // Connecting to a Unix socket needs write permission on its file, and search permission on the
    // directories above it.
    chmod(path.c_str(), 0777);
    pid_t child = fork();
    if (child == 0) {
        // The group is changed first, because after setuid the process no longer has the right to
        // do so. Both calls need root; run as an ordinary user, the child exits with 2 and the
        // test fails with that explanation.
        if (setgid(65534) != 0 || setuid(65534) != 0) _exit(2);
        auto driver = DriverConnection::open(path, 500);
        _exit(driver ? 1 : 0);
    }
    int status = 0;
    waitpid(child, &status, 0);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0) << "1: served, 2: could not switch user";
    chmod(directory.c_str(), 0700);
    EXPECT_EQ(connect().call(0), (1 << 8) | 10);
}

// Gives a bare descriptor for sending bytes that DriverConnection would not produce. The greeting
// has been read by open(), so the next bytes to arrive are a reply. The duplicate outlives the
// connection object and the caller must close it; the result is -1 if the driver cannot be
// reached.
int rawConnection(const std::string &path) {
    auto connection = DriverConnection::open(path);
    if (!connection) return -1;
    return dup(connection->fd());
}

TEST_F(DriverTest, GarbageIsAnsweredOrCutOff) {
    load();
    std::string path = protocol::vectorSocketPath(directory, 0x80);
    int fd = rawConnection(path);
    ASSERT_GE(fd, 0);
    std::vector<uint8_t> garbage(1000);
    for (size_t i = 0; i < garbage.size(); ++i) garbage[i] = static_cast<uint8_t>(i * 37 + 11);
    writeFully(fd, garbage.data(), garbage.size());
    protocol::Reply reply{};
    // Both outcomes are accepted: an error answer, or a connection closed without one. What
    // matters is the fresh connection below.
    if (readFully(fd, &reply, sizeof reply)) {
        EXPECT_EQ(reply.ax, protocol::errorAnswer);
    }
    close(fd);
    EXPECT_EQ(connect().call(0), (1 << 8) | 10);
}

TEST_F(DriverTest, RandomRequestsNeverBringItDown) {
    load();
    std::string path = protocol::vectorSocketPath(directory, 0x80);
    // A fixed seed, together with the left-to-right evaluation inside the braces below, gives the
    // same requests in every run, so a failing round can be repeated.
    std::mt19937 random(99);
    for (int round = 0; round < 30; ++round) {
        int fd = rawConnection(path);
        ASSERT_GE(fd, 0) << "round " << round;
        // Well-formed headers with random functions and registers, then noise.
        for (int call = 0; call < 5; ++call) {
            protocol::Request request{
                protocol::requestMagic,          static_cast<uint16_t>(random() % 16),
                static_cast<uint16_t>(random()), static_cast<uint16_t>(random() % 4),
                static_cast<uint16_t>(random()), static_cast<uint32_t>(random() % 64),
                static_cast<uint32_t>(random())};
            // As many bytes are sent as the header announces, which keeps the requests in step;
            // only the noise after the loop breaks the framing.
            std::vector<uint8_t> payload(request.payloadLength);
            for (uint8_t &byte : payload) byte = static_cast<uint8_t>(random());
            writeFully(fd, &request, sizeof request);
            writeFully(fd, payload.data(), payload.size());
            protocol::Reply reply{};
            if (!readFully(fd, &reply, sizeof reply)) break;
            EXPECT_EQ(reply.magic, protocol::replyMagic);
        }
        std::vector<uint8_t> noise(random() % 100);
        for (uint8_t &byte : noise) byte = static_cast<uint8_t>(random());
        writeFully(fd, noise.data(), noise.size());
        close(fd);
    }
    DriverConnection driver = connect();
    EXPECT_EQ(driver.call(8), 0);
    EXPECT_EQ(driver.call(0), (1 << 8) | 10);
}

// Only the header is sent, so the refusal has to come from the announced length, before any
// payload is read. The second half shows the contrast: function 5 with 10 bytes is refused too,
// but that connection stays open and answers the next call.
TEST_F(DriverTest, OversizedPayloadIsRefused) {
    load();
    int fd = rawConnection(protocol::vectorSocketPath(directory, 0x80));
    ASSERT_GE(fd, 0);
    protocol::Request request{protocol::requestMagic, 6, 0, 0, 0, protocol::maxMusicPayload + 1, 0};
    ASSERT_TRUE(writeFully(fd, &request, sizeof request));
    protocol::Reply reply{};
    ASSERT_TRUE(readFully(fd, &reply, sizeof reply));
    EXPECT_EQ(reply.ax, protocol::errorAnswer);
    char byte;
    EXPECT_EQ(recv(fd, &byte, 1, 0), 0);  // and the connection is closed
    close(fd);
    DriverConnection driver = connect();
    EXPECT_EQ(driver.call(5, 0, 0, 0, std::vector<uint8_t>(10)), protocol::errorAnswer);
    EXPECT_EQ(driver.call(0), (1 << 8) | 10);
}

// The client hangs up at two different points: 10 bytes into the header, and after a whole header
// that promises 5000 bytes which do not come.
TEST_F(DriverTest, HalfARequestThenHangingUp) {
    load();
    int fd = rawConnection(protocol::vectorSocketPath(directory, 0x80));
    ASSERT_GE(fd, 0);
    protocol::Request request{protocol::requestMagic, 6, 0, 0, 0, 5000, 0};
    ASSERT_TRUE(writeFully(fd, &request, 10));
    close(fd);
    fd = rawConnection(protocol::vectorSocketPath(directory, 0x80));
    ASSERT_TRUE(writeFully(fd, &request, sizeof request));
    close(fd);
    EXPECT_EQ(connect().call(0), (1 << 8) | 10);
}

// The driver has to keep a partly received request for each connection and go on serving the
// others. Here 7 bytes of a header wait while another client gets its answer, and the rest is then
// joined to them.
TEST_F(DriverTest, SlowClientHoldsUpNobody) {
    load();
    std::string path = protocol::vectorSocketPath(directory, 0x80);
    int slow = rawConnection(path);
    ASSERT_GE(slow, 0);
    protocol::Request request{protocol::requestMagic, 0, 0, 0, 0, 0, 0};
    ASSERT_TRUE(writeFully(slow, &request, 7));  // and then nothing for a while
    DriverConnection other = connect();
    auto started = std::chrono::steady_clock::now();
    EXPECT_EQ(other.call(0), (1 << 8) | 10);
    EXPECT_LT(std::chrono::steady_clock::now() - started, 300ms);
    // The slow one's request completes later and is answered all the same.
    ASSERT_TRUE(writeFully(slow, reinterpret_cast<uint8_t *>(&request) + 7, sizeof request - 7));
    protocol::Reply reply{};
    ASSERT_TRUE(readFully(slow, &reply, sizeof reply));
    EXPECT_EQ(reply.ax, (1 << 8) | 10);
    close(slow);
}

TEST_F(DriverTest, TermSignalRemovesTheSocket) {
    load();
    DriverConnection driver = connect();
    ucred peer{};
    socklen_t size = sizeof peer;
    // The kernel names the process at the other end of the socket. runDriver gives back just an
    // exit status and text, not the pid of the resident driver.
    ASSERT_EQ(getsockopt(driver.fd(), SOL_SOCKET, SO_PEERCRED, &peer, &size), 0);
    ASSERT_EQ(kill(peer.pid, SIGTERM), 0);
    EXPECT_TRUE(driver.waitForClose(3000));
    EXPECT_TRUE(waitFor([&] { return !fs::exists(protocol::vectorSocketPath(directory, 0x80)); }));
}

TEST_F(DriverTest, WavOutputRecordsTheSongInRealTime) {
    std::string wav = runtime + "/out.wav";
    setenv("SBFMDRV_OUTPUT", ("wav:" + wav).c_str(), 1);
    load();
    {
        DriverConnection driver = connect();
        StatusMemory status;
        ASSERT_EQ(driver.call(1, 1, 0, 1, {}, status.fd, 0), 0);
        ASSERT_EQ(driver.call(4, 1193), 0);  // 1000 ticks per second
        ASSERT_EQ(driver.call(6, 0, 0, 0, longNote(400)), 0);
        EXPECT_TRUE(waitFor([&] { return status.at(0) == 0xFF; }, 200ms));
        EXPECT_TRUE(waitFor([&] { return status.at(0) == 0; }));
    }
    ASSERT_EQ(run(" /u"), 0);
    std::ifstream in(wav, std::ios::binary);
    std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), {});
    ASSERT_GT(bytes.size(), 44u);
    // After the 44 header bytes each frame takes 4 bytes, two 16-bit samples, at 49716 frames per
    // second. 0.4 s of music is thus about 79,546 bytes.
    double seconds = double(bytes.size() - 44) / 4 / 49716;
    // 0.4 s of music and up to a second of notes dying away.
    EXPECT_GT(seconds, 0.38);
    EXPECT_LT(seconds, 1.6);
    long loud = 0;
    for (size_t i = 44; i + 1 < bytes.size(); i += 2) {
        // Joins two bytes, low one first, and makes the result signed: 0x0C and 0xFE give 0xFE0C,
        // which is -500 and just not loud. Counting loud samples keeps a silent file of the right
        // length from passing.
        loud += std::abs(int(int16_t(bytes[i] | bytes[i + 1] << 8))) > 500 ? 1 : 0;
    }
    EXPECT_GT(loud, 1000);
}

uint32_t le32(const std::vector<uint8_t> &bytes, size_t at) {
    // The top byte is made unsigned before its shift, since shifting it as an int could reach the
    // sign bit. The bytes 80 36 01 00 give 0x13680, or 79488.
    return bytes[at] | bytes[at + 1] << 8 | bytes[at + 2] << 16 | uint32_t(bytes[at + 3]) << 24;
}

// A file that cannot be opened gives an empty vector, so callers check the size before they index
// into it.
std::vector<uint8_t> fileBytes(const std::string &path) {
    std::ifstream in(path, std::ios::binary);
    return std::vector<uint8_t>((std::istreambuf_iterator<char>(in)), {});
}

// A recording is a valid WAV file at every moment: read while the song
// plays, and again after the driver was killed mid-song, it holds what was
// played so far, and sox reads it.
TEST_F(DriverTest, AKilledRecordingIsAPlayableFileOfWhatWasPlayed) {
    std::string wav = runtime + "/out.wav";
    setenv("SBFMDRV_OUTPUT", ("wav:" + wav).c_str(), 1);
    load();
    DriverConnection driver = connect();
    ucred peer{};
    socklen_t size = sizeof peer;
    ASSERT_EQ(getsockopt(driver.fd(), SOL_SOCKET, SO_PEERCRED, &peer, &size), 0);
    StatusMemory status;
    ASSERT_EQ(driver.call(1, 1, 0, 1, {}, status.fd, 0), 0);
    ASSERT_EQ(driver.call(4, 1193), 0);  // 1000 ticks per second
    ASSERT_EQ(driver.call(6, 0, 0, 0, longNote(100000)), 0);
    auto started = std::chrono::steady_clock::now();
    ASSERT_TRUE(waitFor([&] { return status.at(0) != 0; }));
    // About a fiftieth of a second of sound: 49716 / 50 is 994 in whole frames, times 4 bytes
    // makes 3976.
    constexpr uint32_t blockBytes = 49716 / 50 * 4;
    for (int look = 0; look < 2; ++look) {
        std::this_thread::sleep_for(400ms);
        if (look == 1) {
            ASSERT_EQ(kill(peer.pid, SIGKILL), 0);
            // Waits until the connection is gone, so that the file is read after the driver has
            // stopped writing to it.
            EXPECT_TRUE(driver.waitForClose(3000));
        }
        double elapsed =
            std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
        std::vector<uint8_t> bytes = fileBytes(wav);
        ASSERT_GE(bytes.size(), 44u);
        uint32_t data = le32(bytes, 40);
        // Offset 40 holds the length of the samples and offset 4 the length of everything after
        // the first 8 bytes. The header has 44, so 36 of them count: 79488 bytes of samples give
        // 79524.
        EXPECT_EQ(le32(bytes, 4), 36 + data);
        // The sizes follow the samples. While the driver writes, the file
        // grows as it is read; once it is killed, at most the block it was
        // writing is left uncounted.
        EXPECT_LE(data, bytes.size() - 44) << "look " << look;
        if (look == 1) {
            EXPECT_LE(bytes.size() - 44 - data, blockBytes);
        }
        double seconds = double(data) / 4 / 49716;
        // The recording must keep pace with the clock: it may lag by up to 0.3 s, for what is not
        // yet written, but hardly run ahead, as it would if the song were rendered faster than it
        // plays.
        EXPECT_GT(seconds, elapsed - 0.3) << "look " << look;
        EXPECT_LT(seconds, elapsed + 0.1) << "look " << look;
    }
    std::string soxSays;
    // sox prints its statistics on the error stream, hence the redirection. A maximum amplitude of
    // zero would mean a readable but silent file.
    ASSERT_EQ(commandOutput("sox '" + wav + "' -n stat 2>&1", soxSays), 0) << soxSays;
    EXPECT_NE(soxSays.find("Length (seconds):"), std::string::npos) << soxSays;
    EXPECT_EQ(soxSays.find("Maximum amplitude:     0.000000"), std::string::npos) << soxSays;
}

struct DeviceCase {
    const char *output;       // SBFMDRV_OUTPUT; nullptr leaves it unset
    const char *audioDriver;  // SDL_AUDIODRIVER
    bool explained;           // the silence is explained on the terminal
};

// GoogleTest calls this to show the parameter. The unset case needs its own text because streaming
// a null char pointer is undefined.
void PrintTo(const DeviceCase &c, std::ostream *out) {
    *out << (c.output ? c.output : "(unset)") << " " << c.audioDriver;
}

class AudioDeviceTest : public DriverTest, public ::testing::WithParamInterface<DeviceCase> {
protected:
    // SetUp does not reset SDL_AUDIODRIVER, so it is cleared here for later tests. The base class
    // must still be called to unload the driver and remove its directory.
    void TearDown() override {
        unsetenv("SDL_AUDIODRIVER");
        DriverTest::TearDown();
    }
};

// No test here ever opens a real sound card: the device either cannot open
// or is SDL's dummy one.
TEST_P(AudioDeviceTest, ASilentDeviceIsExplainedOnceAndTheDriverServes) {
    const DeviceCase &c = GetParam();
    if (c.output) {
        setenv("SBFMDRV_OUTPUT", c.output, 1);
    } else {
        unsetenv("SBFMDRV_OUTPUT");
    }
    setenv("SDL_AUDIODRIVER", c.audioDriver, 1);
    load();
    // The text between the two parts is the reason, which is left unchecked.
    const std::string start = "FM music: no audio device (", end = "); music is silent\n";
    size_t at = output.find(start);
    if (c.explained) {
        ASSERT_NE(at, std::string::npos) << output;
        EXPECT_NE(output.find(end, at), std::string::npos) << output;
        EXPECT_EQ(output.find(start, at + 1), std::string::npos) << "said twice: " << output;
    } else {
        EXPECT_EQ(output.find("FM music:"), std::string::npos) << output;
    }
    DriverConnection driver = connect();
    StatusMemory status;
    ASSERT_EQ(driver.call(1, 1, 0, 1, {}, status.fd, 0), 0);
    ASSERT_EQ(driver.call(4, 1193), 0);
    ASSERT_EQ(driver.call(6, 0, 0, 0, longNote(200)), 0);
    EXPECT_TRUE(waitFor([&] { return status.at(0) != 0; }, 500ms));
    EXPECT_TRUE(waitFor([&] { return status.at(0) == 0; })) << "the song never ends";
}

// An SDL driver name that does not exist makes opening fail, whether SDL is asked for by name or
// by default. "null" asks for no device and the dummy one opens, so neither has anything to
// explain.
INSTANTIATE_TEST_SUITE_P(Outputs, AudioDeviceTest,
                         ::testing::Values(DeviceCase{nullptr, "verbora-none", true},
                                           DeviceCase{"sdl", "verbora-none", true},
                                           DeviceCase{"null", "verbora-none", false},
                                           DeviceCase{"sdl", "dummy", false}));

// Renders a song with the emulator SBFMDRV_OPL names; the program's errors
// in ERRORS.
std::vector<uint8_t> renderWith(const char *emulator, const std::string &song,
                                std::string &errors) {
    // Every render writes to this same path, so the bytes are read back before the next one
    // overwrites them.
    std::string wav = testing::TempDir() + "/emulator.wav";
    std::string command = std::string("SBFMDRV_OPL=") + emulator + " '" + support::driverProgram +
                          "' --render '" + song + "' '" + wav + "' 2>&1";
    EXPECT_EQ(commandOutput(command, errors), 0) << errors;
    return fileBytes(wav);
}

// The root mean square of all samples after the header, both channels together: 300 and -400 give
// the root of 125,000, about 354. A file without samples gives 0 instead of a division by zero.
double rms(const std::vector<uint8_t> &wav) {
    double sum = 0;
    size_t count = 0;
    for (size_t i = 44; i + 1 < wav.size(); i += 2, ++count) {
        double sample = int16_t(wav[i] | wav[i + 1] << 8);
        sum += sample * sample;
    }
    return count ? std::sqrt(sum / double(count)) : 0;
}

TEST(Emulators, BothPlayTheSongForTheSameLengthEachInItsOwnVoice) {
    std::string song = std::string(VERBORA_FIXTURES) + "/cmf/melodic.cmf", errors;
    std::vector<uint8_t> nuked = renderWith("nuked", song, errors);
    EXPECT_EQ(errors, "");
    std::vector<uint8_t> dosbox = renderWith("dosbox", song, errors);
    EXPECT_EQ(errors, "");
    ASSERT_GT(nuked.size(), 44u);
    EXPECT_EQ(dosbox.size(), nuked.size());
    // Rules out silence, which would also make the ratio below meaningless. That ratio may lie
    // between 0.5 and 1.5.
    EXPECT_GT(rms(nuked), 300);
    EXPECT_GT(rms(dosbox), 300);
    EXPECT_NEAR(rms(dosbox) / rms(nuked), 1.0, 0.5) << "the same song, near the same loudness";
    EXPECT_NE(dosbox, nuked) << "the same emulator twice";
    std::vector<uint8_t> unknown = renderWith("ymf262", song, errors);
    EXPECT_EQ(errors, "FM music: unknown SBFMDRV_OPL \"ymf262\"; using nuked\n");
    // Comparing whole files works because the same emulator has to give the same bytes for the
    // same song each time.
    EXPECT_EQ(unknown, nuked);
}

}  // namespace
}  // namespace fmdriver
