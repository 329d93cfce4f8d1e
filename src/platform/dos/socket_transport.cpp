// The socket transport: a resident program holds vector V as the Unix stream
// socket "intVV" in the per-user runtime directory. Connecting reads the
// vector and takes the greeting; a call is one request (with its payload)
// and one reply on that connection. The status byte is handed over as the
// conventional-memory arena's memfd, so the driver writes it in place.
#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <string>

#include "platform/dos/transport.h"

namespace platform {

namespace {

namespace proto = fmdriver::protocol;

constexpr int greetingTimeoutMs = 1000;
constexpr int replyTimeoutMs = 5000;
constexpr int vectorCount = proto::lastVector - proto::firstVector + 1;

long long nowMs() {
    using namespace std::chrono;
    return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

// Wait until FD is ready for EVENTS, at most until DEADLINE.
bool waitFor(int fd, short events, long long deadline) {
    while (true) {
        long long left = deadline - nowMs();
        if (left <= 0) return false;
        pollfd p{fd, events, 0};
        int n = poll(&p, 1, static_cast<int>(left));
        if (n > 0) return (p.revents & (events | POLLHUP | POLLERR)) != 0;
        if (n < 0 && errno != EINTR) return false;
    }
}

bool receiveAll(int fd, void *destination, std::size_t count, int timeoutMs) {
    auto *bytes = static_cast<uint8_t *>(destination);
    long long deadline = nowMs() + timeoutMs;
    std::size_t done = 0;
    while (done < count) {
        if (!waitFor(fd, POLLIN, deadline)) return false;
        ssize_t n = recv(fd, bytes + done, count - done, MSG_DONTWAIT);
        if (n == 0) return false;
        if (n < 0) {
            if (errno == EINTR || errno == EAGAIN || errno == EWOULDBLOCK) continue;
            return false;
        }
        done += static_cast<std::size_t>(n);
    }
    return true;
}

bool sendAll(int fd, const void *source, std::size_t count, int timeoutMs) {
    const auto *bytes = static_cast<const uint8_t *>(source);
    long long deadline = nowMs() + timeoutMs;
    std::size_t done = 0;
    while (done < count) {
        if (!waitFor(fd, POLLOUT, deadline)) return false;
        ssize_t n = send(fd, bytes + done, count - done, MSG_DONTWAIT | MSG_NOSIGNAL);
        if (n < 0) {
            if (errno == EINTR || errno == EAGAIN || errno == EWOULDBLOCK) continue;
            return false;
        }
        done += static_cast<std::size_t>(n);
    }
    return true;
}

// Send the request header with FD attached (SCM_RIGHTS on its first byte).
bool sendWithDescriptor(int socketFd, const proto::Request &request, int passedFd) {
    if (!waitFor(socketFd, POLLOUT, nowMs() + replyTimeoutMs)) return false;
    long n = proto::sendRequest(socketFd, request, passedFd);
    if (n <= 0) return false;
    auto sent = static_cast<std::size_t>(n);
    return sent == sizeof request ||
           sendAll(socketFd, reinterpret_cast<const uint8_t *>(&request) + sent,
                   sizeof request - sent, replyTimeoutMs);
}

// Whether the program listening at the other end of FD is run by this user;
// nothing is sent to anyone else.
bool peerIsOurs(int fd) {
    ucred peer{};
    socklen_t size = sizeof peer;
    return getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &peer, &size) == 0 && size == sizeof peer &&
           peer.uid == getuid();
}

int connectTo(const std::string &path) {
    sockaddr_un address{};
    if (path.size() >= sizeof address.sun_path) return -1;
    address.sun_family = AF_UNIX;
    std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
    int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) return -1;
    if (connect(fd, reinterpret_cast<sockaddr *>(&address), sizeof address) != 0 ||
        !peerIsOurs(fd)) {
        close(fd);
        return -1;
    }
    return fd;
}

class SocketTransport final : public ResidentTransport {
public:
    ~SocketTransport() override {
        for (int &fd : fds_) closeFd(fd);
    }

    bool connect(uint8_t vector, proto::Greeting &greeting) override {
        int &fd = fdOf(vector);
        closeFd(fd);
        // The directory is checked through its descriptor and the socket
        // reached through that descriptor, so that a directory swapped in
        // after the check is never used.
        proto::RuntimeDirectory directory = proto::RuntimeDirectory::open();
        if (!directory.valid()) return false;
        int connected = connectTo(directory.socketPath(vector));
        if (connected < 0) return false;
        if (!receiveAll(connected, &greeting, sizeof greeting, greetingTimeoutMs)) {
            close(connected);
            return false;
        }
        fd = connected;
        return true;
    }

    // A live connection has nothing to read between calls; a readable one
    // was closed by the driver (or sent bytes nobody asked for).
    bool isConnected(uint8_t vector) override {
        int fd = fdOf(vector);
        if (fd < 0) return false;
        pollfd p{fd, POLLIN, 0};
        return poll(&p, 1, 0) == 0;
    }

    bool call(uint8_t vector, const ResidentCall &call, proto::Reply &reply) override {
        int fd = fdOf(vector);
        return fd >= 0 && send(fd, call) && receiveAll(fd, &reply, sizeof reply, replyTimeoutMs);
    }

    void disconnect(uint8_t vector) override { closeFd(fdOf(vector)); }

private:
    static void closeFd(int &fd) {
        if (fd >= 0) close(fd);
        fd = -1;
    }

    int &fdOf(uint8_t vector) { return fds_[vector - proto::firstVector]; }

    static bool send(int fd, const ResidentCall &call) {
        if (call.statusByte) {
            proto::Request request = call.request;
            request.statusOffset = static_cast<uint32_t>(call.statusByte->offset);
            return sendWithDescriptor(fd, request, call.statusByte->arenaFd);
        }
        proto::Request request = call.request;
        request.payloadLength = static_cast<uint32_t>(call.payloadSize);
        return sendAll(fd, &request, sizeof request, replyTimeoutMs) &&
               sendAll(fd, call.payload, call.payloadSize, replyTimeoutMs);
    }

    std::array<int, vectorCount> fds_ = filled(-1);

    static std::array<int, vectorCount> filled(int value) {
        std::array<int, vectorCount> values{};
        values.fill(value);
        return values;
    }
};

}  // namespace

std::unique_ptr<ResidentTransport> makeSocketTransport() {
    return std::make_unique<SocketTransport>();
}

}  // namespace platform
