// A stand-in resident FM driver for tests: serves one vector socket in a
// private runtime directory, records every request and answers as told.
#pragma once

#include <poll.h>
#include <stdlib.h>
#include <sys/mman.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <filesystem>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "fmdriver/protocol/protocol.h"

namespace fake {

namespace proto = fmdriver::protocol;

// One request as it was received: bx is the function number, and ax, cx and dx are its arguments.
// Only the fact that a descriptor came along is kept, because mapStatus closes the descriptor
// itself.
struct DriverCall {
    uint16_t bx, ax, cx, dx;
    std::vector<uint8_t> payload;
    bool gotDescriptor;
    uint32_t statusOffset;
};

// A private XDG_RUNTIME_DIR for the life of the object.
class RuntimeDirectory {
public:
    // Must exist before a FakeDriver is built, since the driver works out its socket path in its
    // constructor. The old value is copied into a string because the pointer from getenv may not
    // survive setenv.
    RuntimeDirectory() {
        const char *old = getenv("XDG_RUNTIME_DIR");
        hadOld_ = old != nullptr;
        if (old) old_ = old;
        char pattern[] = "/tmp/fmclient-XXXXXX";
        path_ = mkdtemp(pattern);
        setenv("XDG_RUNTIME_DIR", path_.c_str(), 1);
    }
    ~RuntimeDirectory() {
        std::error_code ignored;
        std::filesystem::remove_all(path_, ignored);
        // An unset variable and an empty one are different states, which is why a flag decides and
        // not whether old_ is empty.
        if (hadOld_) {
            setenv("XDG_RUNTIME_DIR", old_.c_str(), 1);
        } else {
            unsetenv("XDG_RUNTIME_DIR");
        }
    }
    const std::string &path() const { return path_; }

private:
    std::string path_, old_;
    bool hadOld_ = false;
};

// The server thread runs serve() while the test calls the public methods. mutex_ guards the
// planned answers, the recorded calls and the status pointer; stop_ and accepted_ are atomic and
// need no lock. Requests are handled one at a time, whatever the number of clients.
class FakeDriver {
public:
    // GREET false: accept connections but never send the greeting.
    explicit FakeDriver(uint8_t vector, std::string identification = "FMDRV", bool greet = true)
        : vector_(vector), identification_(std::move(identification)), greet_(greet) {
        std::string path = proto::vectorSocketPath(proto::runtimeDirectory(), vector);
        listenFd_ = socket(AF_UNIX, SOCK_STREAM, 0);
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        std::strncpy(address.sun_path, path.c_str(), sizeof address.sun_path - 1);
        // bind fails on a path that already exists, so a leftover socket file is removed first.
        unlink(path.c_str());
        bind(listenFd_, reinterpret_cast<sockaddr *>(&address), sizeof address);
        // Listening starts before the thread does, so a client can connect as soon as the
        // constructor returns and waits in the queue until serve() accepts it.
        listen(listenFd_, 4);
        path_ = path;
        thread_ = std::thread([this] { serve(); });
    }
    // The thread is joined before anything is released, because it still uses the listening socket
    // and writes through status_. The wait is short, as poll gives up after 20 ms and stop_ is
    // looked at again.
    ~FakeDriver() {
        stop_ = true;
        thread_.join();
        close(listenFd_);
        unlink(path_.c_str());
        if (status_) munmap(statusMap_, statusMapSize_);
    }

    // Holds for every later request of this function until it is changed. Functions without an
    // entry are answered with 0, which counts as success.
    void answer(uint16_t function, uint16_t ax) {
        std::lock_guard lock(mutex_);
        answers_[function] = ax;
    }
    // Close the connection instead of answering FUNCTION.
    void hangUpOn(uint16_t function) {
        std::lock_guard lock(mutex_);
        hangUpOn_ = function;
    }
    // The song ends on its own just as a request for FUNCTION comes in: the
    // status byte reads 0 before the answer is sent, whatever the answer.
    void endSongOn(uint16_t function) {
        std::lock_guard lock(mutex_);
        endSongOn_ = function;
    }
    // The status byte as the driver writes it when a song ends or starts.
    void setStatus(uint8_t value) {
        std::lock_guard lock(mutex_);
        // Does nothing until a client has registered a status byte.
        if (status_) *status_ = value;
    }
    // Returns a copy made under the lock, so the caller can walk through it while the server
    // thread records more.
    std::vector<DriverCall> calls() {
        std::lock_guard lock(mutex_);
        return calls_;
    }
    std::vector<uint16_t> functions() {
        std::vector<uint16_t> numbers;
        // calls() takes the lock itself. Locking in this method as well would deadlock, since
        // std::mutex cannot be taken twice by one thread.
        for (const DriverCall &call : calls()) numbers.push_back(call.bx);
        return numbers;
    }
    void clearCalls() {
        std::lock_guard lock(mutex_);
        calls_.clear();
    }
    int connectionsAccepted() const { return accepted_; }

private:
    void serve() {
        std::vector<int> clients;
        while (!stop_) {
            // Built anew each round from the current clients. Accepting or dropping a client
            // changes clients but not fds, so the loop below can run on undisturbed; a new client
            // is polled from the next round on.
            std::vector<pollfd> fds{{listenFd_, POLLIN, 0}};
            for (int fd : clients) fds.push_back({fd, POLLIN, 0});
            if (poll(fds.data(), fds.size(), 20) <= 0) continue;
            if (fds[0].revents & POLLIN) acceptClient(clients);
            for (std::size_t i = 1; i < fds.size(); ++i) {
                // Any event counts, including a hang-up: reading then yields nothing, serveRequest
                // returns false and the client is dropped.
                if (fds[i].revents && !serveRequest(fds[i].fd)) {
                    close(fds[i].fd);
                    clients.erase(std::find(clients.begin(), clients.end(), fds[i].fd));
                }
            }
        }
        for (int fd : clients) close(fd);
    }

    void acceptClient(std::vector<int> &clients) {
        int fd = accept(listenFd_, nullptr, nullptr);
        if (fd < 0) return;
        ++accepted_;
        clients.push_back(fd);
        if (!greet_) return;
        proto::Greeting greeting{};
        // Copies at most five bytes, so a longer name is cut and a shorter one is padded by the
        // zeros of the greeting.
        std::memcpy(greeting.identification, identification_.data(),
                    std::min<std::size_t>(5, identification_.size()));
        greeting.versionMajor = 1;
        greeting.versionMinor = 10;
        greeting.vector = vector_;
        // MSG_NOSIGNAL turns a client that has already gone into an error return; otherwise
        // SIGPIPE would end the test process.
        send(fd, &greeting, sizeof greeting, MSG_NOSIGNAL);
    }

    // A stream may deliver a message in pieces, so reading goes on until count bytes are in. A
    // count of 0 succeeds without touching the socket, which is how requests without payload pass.
    static bool readAll(int fd, void *destination, std::size_t count) {
        auto *bytes = static_cast<uint8_t *>(destination);
        while (count > 0) {
            ssize_t n = recv(fd, bytes, count, 0);
            if (n <= 0) return false;
            bytes += n;
            count -= static_cast<std::size_t>(n);
        }
        return true;
    }

    // Returns false when the connection is to be closed, which the caller does. Everything is read
    // before the lock is taken, so a slow client cannot hold up the test thread.
    bool serveRequest(int fd) {
        proto::Request request{};
        alignas(cmsghdr) char control[CMSG_SPACE(sizeof(int))] = {};
        iovec iov{&request, sizeof request};
        msghdr message{};
        message.msg_iov = &iov;
        message.msg_iovlen = 1;
        message.msg_control = control;
        message.msg_controllen = sizeof control;
        // The first piece needs recvmsg, because a passed descriptor travels beside the first
        // bytes and a plain recv would lose it. The remaining bytes carry none.
        ssize_t n = recvmsg(fd, &message, 0);
        if (n <= 0) return false;
        if (static_cast<std::size_t>(n) < sizeof request &&
            !readAll(fd, reinterpret_cast<uint8_t *>(&request) + n, sizeof request - n)) {
            return false;
        }
        DriverCall call{request.bx, request.ax, request.cx,          request.dx,
                        {},         false,      request.statusOffset};
        int passed = -1;
        if (cmsghdr *header = CMSG_FIRSTHDR(&message); header && header->cmsg_type == SCM_RIGHTS) {
            std::memcpy(&passed, CMSG_DATA(header), sizeof passed);
            call.gotDescriptor = true;
        }
        call.payload.resize(request.payloadLength);
        if (!readAll(fd, call.payload.data(), call.payload.size())) return false;
        std::lock_guard lock(mutex_);
        if (passed >= 0) mapStatus(passed, request.statusOffset);
        // Recorded before the answer goes out and before a planned hang-up, so a client that has
        // its answer or has lost its link will find the request in calls().
        calls_.push_back(call);
        if (request.bx == hangUpOn_) return false;
        if (status_ && request.bx == endSongOn_) *status_ = 0;
        auto found = answers_.find(request.bx);
        proto::Reply reply{proto::replyMagic, found == answers_.end() ? uint16_t{0} : found->second,
                           0};
        // A successful 6 starts a song and a successful 7 or 8 ends it. The byte is written before
        // the answer is sent, so the client sees the new state once its call returns. A refused
        // call leaves the byte as it was.
        if (status_ && reply.ax == 0 && request.bx == 6) *status_ = 1;
        if (status_ && reply.ax == 0 && (request.bx == 7 || request.bx == 8)) *status_ = 0;
        send(fd, &reply, sizeof reply, MSG_NOSIGNAL);
        return true;
    }

    // Takes over memfd and closes it; the mapping stays valid without it. The mapping is shared,
    // so what is written through status_ appears in the client's memory. An earlier mapping is
    // released first.
    void mapStatus(int memfd, uint32_t offset) {
        struct stat info {};
        fstat(memfd, &info);
        if (status_) munmap(statusMap_, statusMapSize_);
        status_ = nullptr;
        statusMapSize_ = static_cast<std::size_t>(info.st_size);
        void *mapped = mmap(nullptr, statusMapSize_, PROT_READ | PROT_WRITE, MAP_SHARED, memfd, 0);
        close(memfd);
        if (mapped == MAP_FAILED || offset >= statusMapSize_) return;
        statusMap_ = mapped;
        status_ = static_cast<uint8_t *>(mapped) + offset;
    }

    uint8_t vector_;
    std::string identification_;
    bool greet_;
    std::string path_;
    int listenFd_ = -1;
    std::thread thread_;
    std::atomic<bool> stop_{false};
    std::atomic<int> accepted_{0};
    std::mutex mutex_;
    std::map<uint16_t, uint16_t> answers_;
    // No function the tests use has this number, so nothing is cut off until hangUpOn is called.
    uint16_t hangUpOn_ = 0xFFFF;
    uint16_t endSongOn_ = 0xFFFF;
    std::vector<DriverCall> calls_;
    void *statusMap_ = nullptr;
    std::size_t statusMapSize_ = 0;
    // Points into statusMap_. Null means that no status byte is registered, and every write checks
    // for that.
    uint8_t *status_ = nullptr;
};

}  // namespace fake
