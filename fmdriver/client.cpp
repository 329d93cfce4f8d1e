// Vector socket client.
#include "fmdriver/client.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace fmdriver {

// Owns one socket to a resident driver and exchanges requests and replies over it. Opening
// connects, sets the timeouts and checks the greeting; after that each call sends one request and
// blocks for its reply. A descriptor has one owner: moving closes the target's own, takes over the
// other's and leaves -1 behind, so that it is closed once. The search functions probe the vectors
// by opening a connection and dropping it again.
DriverConnection &DriverConnection::operator=(DriverConnection &&other) noexcept {
    if (this != &other) {
        if (fd_ >= 0) close(fd_);
        fd_ = other.fd_;
        greeting_ = other.greeting_;
        other.fd_ = -1;
    }
    return *this;
}

DriverConnection::~DriverConnection() {
    if (fd_ >= 0) close(fd_);
}

// A stream may deliver less than asked: if 12 of 16 bytes arrive, the next round asks for 4. An
// interrupted call is repeated. On false, part of the data may already have been taken from the
// stream.
bool readFully(int fd, void *buffer, size_t length) {
    auto *bytes = static_cast<uint8_t *>(buffer);
    while (length > 0) {
        ssize_t got = recv(fd, bytes, length, 0);
        if (got < 0 && errno == EINTR) continue;
        if (got <= 0) return false;
        bytes += got;
        length -= static_cast<size_t>(got);
    }
    return true;
}

bool writeFully(int fd, const void *buffer, size_t length) {
    auto *bytes = static_cast<const uint8_t *>(buffer);
    while (length > 0) {
        // MSG_NOSIGNAL turns a closed peer into an error return instead of a SIGPIPE that could
        // end the process.
        ssize_t sent = send(fd, bytes, length, MSG_NOSIGNAL);
        if (sent < 0 && errno == EINTR) continue;
        if (sent <= 0) return false;
        bytes += sent;
        length -= static_cast<size_t>(sent);
    }
    return true;
}

namespace {

bool connectWithin(int fd, const std::string &path, int timeoutMs) {
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    // The path must leave room for its terminating zero, which the copy below includes.
    if (path.size() >= sizeof address.sun_path) return false;
    std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
    if (connect(fd, reinterpret_cast<sockaddr *>(&address), sizeof address) == 0) return true;
    if (errno != EINPROGRESS && errno != EAGAIN) return false;
    pollfd waiting{fd, POLLOUT, 0};
    if (poll(&waiting, 1, timeoutMs) != 1) return false;
    int error = 0;
    socklen_t size = sizeof error;
    // For a connect in progress, readiness only says that the attempt has ended; SO_ERROR says
    // how.
    return getsockopt(fd, SOL_SOCKET, SO_ERROR, &error, &size) == 0 && error == 0;
}

void setTimeout(int fd, int timeoutMs) {
    // Split into seconds and microseconds: 1500 ms becomes 1 s and 500000 us.
    timeval timeout{timeoutMs / 1000, (timeoutMs % 1000) * 1000};
    setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &timeout, sizeof timeout);
    setsockopt(fd, SOL_SOCKET, SO_SNDTIMEO, &timeout, sizeof timeout);
}

}  // namespace

std::optional<DriverConnection> DriverConnection::open(const std::string &socketPath,
                                                       int timeoutMs) {
    int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (fd < 0) return std::nullopt;
    // Wrapped at once, so that every early return below closes the descriptor.
    DriverConnection connection(fd);
    if (!connectWithin(fd, socketPath, timeoutMs)) return std::nullopt;
    // Non-blocking mode served only to bound the connect. Left on, a read would fail at once when
    // the greeting has not yet arrived, and the timeouts set next would have no effect.
    fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    setTimeout(fd, timeoutMs);
    protocol::Greeting greeting{};
    if (!readFully(fd, &greeting, sizeof greeting)) return std::nullopt;
    if (std::memcmp(greeting.identification, protocol::identification, 5) != 0) {
        return std::nullopt;
    }
    connection.greeting_ = greeting;
    return connection;
}

// The request carries the payload's length and the payload follows as plain bytes. An empty result
// means the exchange failed; a driver's error code comes back as a value, so callers must check
// both.
std::optional<uint16_t> DriverConnection::call(uint16_t bx, uint16_t ax, uint16_t cx, uint16_t dx,
                                               const std::vector<uint8_t> &payload, int statusFd,
                                               uint32_t statusOffset) {
    if (fd_ < 0) return std::nullopt;
    protocol::Request request{protocol::requestMagic,
                              bx,
                              ax,
                              cx,
                              dx,
                              static_cast<uint32_t>(payload.size()),
                              statusOffset};
    if (protocol::sendRequest(fd_, request, statusFd) != static_cast<long>(sizeof request)) {
        return std::nullopt;
    }
    if (!payload.empty() && !writeFully(fd_, payload.data(), payload.size())) return std::nullopt;
    protocol::Reply reply{};
    if (!readFully(fd_, &reply, sizeof reply) || reply.magic != protocol::replyMagic) {
        return std::nullopt;
    }
    return reply.ax;
}

bool DriverConnection::waitForClose(int timeoutMs) {
    pollfd waiting{fd_, POLLIN, 0};
    if (poll(&waiting, 1, timeoutMs) != 1) return false;
    char byte;
    // Readable with zero bytes means the peer has closed; a byte still waiting gives false.
    return recv(fd_, &byte, 1, MSG_DONTWAIT) == 0;
}

std::optional<uint8_t> findResidentDriver(const std::string &directory) {
    for (int v = protocol::firstVector; v <= protocol::lastVector; ++v) {
        std::string path = protocol::vectorSocketPath(directory, static_cast<uint8_t>(v));
        // Skips vectors without a socket file; a leftover file that nobody serves fails in open
        // instead.
        if (access(path.c_str(), F_OK) != 0) continue;
        if (DriverConnection::open(path)) return static_cast<uint8_t>(v);
    }
    return std::nullopt;
}

std::optional<uint8_t> findResidentDriver(const protocol::RuntimeDirectory &directory,
                                          int timeoutMs) {
    for (int v = protocol::firstVector; v <= protocol::lastVector; ++v) {
        auto vector = static_cast<uint8_t>(v);
        // Looks the name up in the directory held open, without following a symbolic link. The
        // lowest vector that answers wins.
        if (faccessat(directory.fd(), protocol::vectorSocketName(vector).c_str(), F_OK,
                      AT_SYMLINK_NOFOLLOW) != 0) {
            continue;
        }
        if (DriverConnection::open(directory.socketPath(vector), timeoutMs)) return vector;
    }
    return std::nullopt;
}

}  // namespace fmdriver
