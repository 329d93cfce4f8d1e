// Any bytes as a client's request stream to the resident driver. The driver
// serves on a socket in a private directory, in this thread, one pass of its
// loop at a time, so no input waits on another thread's wake-up. Each input is
// one connection: the greeting is read, the bytes go over in pieces (with a
// status memfd passed along when the control byte asks for it), the driver
// serving after each piece, then the write side is shut and every answer is
// read until the driver hangs up. A driver that never hangs up is a finding.
#include <stdlib.h>
#include <sys/mman.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>

#include "fmdriver/client.h"
#include "fmdriver/player.h"
#include "fmdriver/protocol/protocol.h"
#include "fmdriver/server.h"

namespace {

constexpr int maxServePasses = 100000;  // passes before silence counts as a hang

struct Driver {
    std::string directory;
    fmdriver::protocol::RuntimeDirectory held;
    std::string socketPath;
    fmdriver::Player player{"null"};
    std::unique_ptr<fmdriver::Server> server;

    Driver() {
        char pattern[] = "/tmp/vfzdrvXXXXXX";
        if (!mkdtemp(pattern)) __builtin_trap();
        directory = pattern;
    }

    // (Re)starts the service after an unload request ended it.
    void ensureRunning() {
        if (server) return;
        uint8_t vector = 0;
        if (!held.valid()) held = fmdriver::protocol::RuntimeDirectory::openPath(directory);
        int listenFd = fmdriver::bindFreeVector(held, vector, nullptr);
        if (listenFd < 0) __builtin_trap();
        socketPath = held.socketPath(vector);
        server = std::make_unique<fmdriver::Server>(listenFd, vector, socketPath, player);
    }

    // One pass of the driver's loop with nothing to wait for; an unload ends it.
    void serve() {
        if (server && !server->serveOnce(-1, nullptr, 0)) server.reset();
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
    long sent;
    do {
        sent = fmdriver::protocol::sendMessage(fd, byte, 1, memory);
    } while (sent < 0 && errno == EINTR);
    if (sent != 1) __builtin_trap();
    close(memory);
}

// Reads answers, letting the driver serve, until it hangs up; false when it
// never does.
bool drainUntilHangUp(Driver &driver, int fd) {
    uint8_t buffer[4096];
    for (int pass = 0; pass < maxServePasses; ++pass) {
        driver.serve();
        ssize_t got = recv(fd, buffer, sizeof buffer, MSG_DONTWAIT);
        if (got == 0 || (got < 0 && errno != EAGAIN && errno != EINTR)) return true;
    }
    return false;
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
    if (fd < 0) __builtin_trap();
    driver->serve();  // accepts and greets
    fmdriver::protocol::Greeting greeting{};
    if (!fmdriver::readFully(fd, &greeting, sizeof greeting)) __builtin_trap();
    if (std::memcmp(greeting.identification, "FMDRV", 5) != 0) __builtin_trap();
    size_t sent = 0;
    if ((controlByte & 1) && length > 0) {
        sendWithMemfd(fd, stream);
        sent = 1;
        driver->serve();
    }
    int waits = 0;
    while (sent < length) {
        size_t count = std::min(piece, length - sent);
        ssize_t wrote = send(fd, stream + sent, count, MSG_NOSIGNAL | MSG_DONTWAIT);
        if (wrote < 0 && (errno == EINTR || errno == EAGAIN) && ++waits < maxServePasses) {
            driver->serve();  // the driver has yet to read what came before
            continue;
        }
        if (wrote <= 0) break;  // the driver hung up on a broken request
        sent += static_cast<size_t>(wrote);
        driver->serve();
    }
    shutdown(fd, SHUT_WR);
    if (!drainUntilHangUp(*driver, fd)) reportHang();
    close(fd);
    return 0;
}
