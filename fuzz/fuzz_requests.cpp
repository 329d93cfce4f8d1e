// Any bytes as a client's request stream to the resident driver. The driver
// serves on a socket in a private directory; each input is one connection:
// the greeting is read, the bytes go over in pieces (with a status memfd
// passed along when the control byte asks for it), the write side is shut and
// every answer is read until the driver hangs up. A driver that stops
// answering (no hang-up within the time limit) is a finding.
#include <poll.h>
#include <stdlib.h>
#include <sys/mman.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <thread>

#include "fmdriver/client.h"
#include "fmdriver/player.h"
#include "fmdriver/server.h"

namespace {

constexpr int hangUpTimeoutMs = 10000;

struct Driver {
    std::string directory;
    std::string socketPath;
    fmdriver::Player player{"null"};
    int stopPipe[2] = {-1, -1};
    std::thread thread;
    std::atomic<bool> ended{true};

    Driver() {
        char pattern[] = "/tmp/vfzdrvXXXXXX";
        if (!mkdtemp(pattern)) __builtin_trap();
        directory = pattern;
        if (pipe(stopPipe) != 0) __builtin_trap();
    }

    // (Re)starts the service after an unload request ended it.
    void ensureRunning() {
        if (!ended) return;
        if (thread.joinable()) thread.join();
        uint8_t vector = 0;
        int listenFd = fmdriver::bindFreeVector(directory, vector, nullptr);
        if (listenFd < 0) __builtin_trap();
        socketPath = fmdriver::protocol::vectorSocketPath(directory, vector);
        ended = false;
        thread = std::thread([this, listenFd, vector] {
            {
                // Gone before "ended" is seen, so no input's leak check
                // catches the server half destroyed.
                fmdriver::Server server(listenFd, vector, socketPath, player);
                server.run(stopPipe[0]);
            }
            ended = true;
        });
    }
};

int connectTo(const std::string &path) {
    int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
    if (connect(fd, reinterpret_cast<sockaddr *>(&address), sizeof address) == 0) return fd;
    close(fd);
    return -1;
}

void sendWithMemfd(int fd, const uint8_t *byte) {
    int memory = memfd_create("status", MFD_CLOEXEC);
    if (memory < 0 || ftruncate(memory, 16) != 0) __builtin_trap();
    iovec part{const_cast<uint8_t *>(byte), 1};
    alignas(cmsghdr) char control[CMSG_SPACE(sizeof(int))] = {};
    msghdr message{};
    message.msg_iov = &part;
    message.msg_iovlen = 1;
    message.msg_control = control;
    message.msg_controllen = sizeof control;
    cmsghdr *header = CMSG_FIRSTHDR(&message);
    header->cmsg_level = SOL_SOCKET;
    header->cmsg_type = SCM_RIGHTS;
    header->cmsg_len = CMSG_LEN(sizeof(int));
    std::memcpy(CMSG_DATA(header), &memory, sizeof(int));
    ssize_t sent;
    do {
        sent = sendmsg(fd, &message, MSG_NOSIGNAL);
    } while (sent < 0 && errno == EINTR);
    if (sent != 1) __builtin_trap();
    close(memory);
}

// Reads answers until the driver hangs up; false when it never does. The
// fuzzer's own timer signals interrupt the wait: those are not silence.
bool drainUntilHangUp(int fd) {
    using Clock = std::chrono::steady_clock;
    auto deadline = Clock::now() + std::chrono::milliseconds(hangUpTimeoutMs);
    uint8_t buffer[4096];
    for (;;) {
        auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
        if (left.count() <= 0) return false;
        pollfd waiting{fd, POLLIN, 0};
        int ready = poll(&waiting, 1, static_cast<int>(left.count()));
        if (ready < 0 && errno == EINTR) continue;
        if (ready <= 0) return false;
        ssize_t got = read(fd, buffer, sizeof buffer);
        if (got < 0 && errno == EINTR) continue;
        if (got <= 0) return true;
    }
}

// Before a hang is reported: every thread's stack, when gdb is there to show them.
[[noreturn]] void reportHang() {
    std::string command =
        "gdb -p " + std::to_string(getpid()) + " -batch -ex 'thread apply all bt' >&2 2>/dev/null";
    [[maybe_unused]] int status = std::system(command.c_str());
    __builtin_trap();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    if (size < 1) return 0;
    static Driver *driver = new Driver;
    static bool cleanUp = (std::atexit([] {
                               std::error_code ignored;
                               std::filesystem::remove_all(driver->directory, ignored);
                           }),
                           true);
    (void)cleanUp;
    driver->ensureRunning();
    uint8_t controlByte = data[0];
    const uint8_t *stream = data + 1;
    size_t length = size - 1;
    size_t piece = size_t{1} << (controlByte >> 1 & 7);  // 1 to 128 bytes at a time

    int fd = connectTo(driver->socketPath);
    if (fd < 0) {
        // An unload request of the previous input is still ending the service.
        for (int i = 0; i < 2000 && !driver->ended; ++i) usleep(1000);
        driver->ensureRunning();
        fd = connectTo(driver->socketPath);
        if (fd < 0) __builtin_trap();
    }
    fmdriver::protocol::Greeting greeting{};
    if (!fmdriver::readFully(fd, &greeting, sizeof greeting)) __builtin_trap();
    if (std::memcmp(greeting.identification, "FMDRV", 5) != 0) __builtin_trap();
    size_t sent = 0;
    if ((controlByte & 1) && length > 0) {
        sendWithMemfd(fd, stream);
        sent = 1;
    }
    while (sent < length) {
        size_t count = std::min(piece, length - sent);
        ssize_t wrote = send(fd, stream + sent, count, MSG_NOSIGNAL);
        if (wrote < 0 && errno == EINTR) continue;
        if (wrote <= 0) break;  // the driver hung up on a broken request
        sent += static_cast<size_t>(wrote);
    }
    shutdown(fd, SHUT_WR);
    if (!drainUntilHangUp(fd)) reportHang();
    close(fd);
    return 0;
}
