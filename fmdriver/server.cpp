// Resident driver service.
#include "fmdriver/server.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "fmdriver/client.h"

namespace fmdriver {

namespace {

constexpr int replyTimeoutMs = 2000;  // a client that does not read its answers is dropped

using namespace protocol;  // the driver functions and their answers

// Returns false with `fd` still open, so the caller closes it. The length test is strict because
// the terminating null is copied too and must fit in sun_path.
bool bindTo(int fd, const std::string &path) {
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    if (path.size() >= sizeof address.sun_path) return false;
    std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
    // bind creates the socket file under the current umask, so 0077 keeps group and others out
    // from the first moment. The mask belongs to the whole process and is put back whether bind
    // worked or not.
    mode_t previous = umask(0077);
    bool bound = bind(fd, reinterpret_cast<sockaddr *>(&address), sizeof address) == 0;
    umask(previous);
    return bound && listen(fd, 16) == 0;
}

// A socket file nobody listens on any more.
bool isStaleSocket(const std::string &path) {
    struct stat st {};
    sockaddr_un address{};
    if (path.size() >= sizeof address.sun_path) return false;
    // lstat looks at the path itself, so a symbolic link or an ordinary file of that name is never
    // taken for a stale socket.
    if (lstat(path.c_str(), &st) != 0 || !S_ISSOCK(st.st_mode)) return false;
    int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) return false;
    address.sun_family = AF_UNIX;
    std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
    // Only a refused connection counts as stale; a live listener, or a failure such as missing
    // permission, leaves the file alone. errno is read here, before close can change it.
    bool refused = connect(fd, reinterpret_cast<sockaddr *>(&address), sizeof address) != 0 &&
                   errno == ECONNREFUSED;
    close(fd);
    return refused;
}

void setReplyTimeout(int fd) {
    // timeval wants seconds and microseconds: 2000 ms becomes 2 s and 0 µs, while 2500 would give
    // 2 s and 500000 µs.
    timeval timeout{replyTimeoutMs / 1000, (replyTimeoutMs % 1000) * 1000};
    setsockopt(fd, SOL_SOCKET, SO_SNDTIMEO, &timeout, sizeof timeout);
}

constexpr size_t receiveChunk = 64 * 1024;

// Reads what has arrived, with any descriptors passed along: the first one is
// kept in `passedFd` (when none is held yet), every other one closed at once.
ssize_t receiveSome(int fd, uint8_t *buffer, size_t size, int &passedFd) {
    iovec part{buffer, size};
    msghdr message{};
    message.msg_iov = &part;
    message.msg_iovlen = 1;
    // Room for four descriptors in one message; the kernel discards what does not fit. The
    // alignment is needed because the CMSG macros read cmsghdr structures straight out of this
    // array.
    alignas(cmsghdr) char control[CMSG_SPACE(4 * sizeof(int))];
    message.msg_control = control;
    message.msg_controllen = sizeof control;
    ssize_t got;
    do {
        // MSG_DONTWAIT keeps one client from blocking the loop when poll reported it ready but
        // nothing can be read.
        got = recvmsg(fd, &message, MSG_CMSG_CLOEXEC | MSG_DONTWAIT);
    } while (got < 0 && errno == EINTR);
    // The results differ from recvmsg's own: 0 means nothing to read yet and keeps the client, -1
    // means failure or end of stream and drops it.
    if (got < 0) return errno == EAGAIN || errno == EWOULDBLOCK ? 0 : -1;
    for (cmsghdr *header = CMSG_FIRSTHDR(&message); header;
         header = CMSG_NXTHDR(&message, header)) {
        if (header->cmsg_level != SOL_SOCKET || header->cmsg_type != SCM_RIGHTS) continue;
        // cmsg_len counts the header as well. With a 16-byte header and two descriptors it is 24,
        // and (24 - 16) / 4 gives 2.
        size_t count = (header->cmsg_len - CMSG_LEN(0)) / sizeof(int);
        for (size_t i = 0; i < count; ++i) {
            int received;
            std::memcpy(&received, CMSG_DATA(header) + i * sizeof(int), sizeof(int));
            if (passedFd < 0) {
                passedFd = received;
            } else {
                close(received);
            }
        }
    }
    return got == 0 ? -1 : got;  // 0 bytes: the client has gone
}

uint32_t payloadLimit(uint16_t function) {
    switch (function) {
        case setInstrumentTable:
            return protocol::maxInstrumentPayload;
        case playMusic:
            return protocol::maxMusicPayload;
        default:
            // Functions not listed take no payload, so a single byte sent with one of them is
            // already too much.
            return 0;
    }
}

}  // namespace

int bindFreeVector(const protocol::RuntimeDirectory &directory, uint8_t &vector,
                   std::string *reason) {
    for (int v = protocol::firstVector; v <= protocol::lastVector; ++v) {
        std::string path = directory.socketPath(static_cast<uint8_t>(v));
        if (isStaleSocket(path)) {
            unlinkat(directory.fd(), protocol::vectorSocketName(static_cast<uint8_t>(v)).c_str(),
                     0);
        }
        int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
        if (fd < 0) break;
        // A vector with a live driver fails here because its socket file still exists, and the
        // search moves on to the next one.
        if (bindTo(fd, path)) {
            vector = static_cast<uint8_t>(v);
            return fd;
        }
        close(fd);
    }
    if (reason) *reason = "no free interrupt vector in " + directory.path();
    return -1;
}

Server::Server(int listenFd, uint8_t vector, std::string socketPath, Player &player)
    : listenFd_(listenFd), vector_(vector), socketPath_(std::move(socketPath)), player_(player) {
    struct stat st {};
    // The inode identifies the file this server bound, so the destructor can tell it from one that
    // another driver has since put at the same path.
    if (stat(socketPath_.c_str(), &st) == 0) socketInode_ = st.st_ino;
}

Server::~Server() {
    // Only remove the socket file if it is still ours; then a client that sees
    // its connection close finds the vector already free.
    struct stat st {};
    if (stat(socketPath_.c_str(), &st) == 0 && st.st_ino == socketInode_) {
        unlink(socketPath_.c_str());
    }
    close(listenFd_);
    while (!clients_.empty()) dropClient(clients_.size() - 1);
}

void Server::run(int stopFd, FileWatch *watch) {
    int timeoutMs = watch ? watch->pollTimeoutMs() : -1;
    while (serveOnce(stopFd, watch, timeoutMs)) {
    }
}

bool Server::serveOnce(int stopFd, FileWatch *watch, int timeoutMs) {
    if (unloading_) return false;
    int watchFd = watch ? watch->fd() : -1;
    constexpr size_t firstClient = 3;
    std::vector<pollfd> waiting;
    waiting.reserve(firstClient + clients_.size());
    // The order is fixed: stop, listener and watch take slots 0 to 2, and clients_[n] sits in slot
    // n + 3. The code below relies on these positions.
    waiting.push_back({stopFd, POLLIN, 0});
    waiting.push_back({listenFd_, POLLIN, 0});
    waiting.push_back({watchFd, POLLIN, 0});  // ignored by poll when -1
    for (const Client &client : clients_) waiting.push_back({client.fd, POLLIN, 0});
    int ready = poll(waiting.data(), waiting.size(), timeoutMs);
    // A signal only ends this pass and the loop goes round again; any other poll failure ends the
    // service.
    if (ready < 0) return errno == EINTR;
    if (waiting[0].revents) return false;
    // A timeout checks the watch too, so a change is noticed even when its descriptor reports
    // nothing.
    if ((ready == 0 || waiting[2].revents) && watch && !watch->intact()) return false;
    // Serve the clients first: indices into clients_ stay valid going backwards.
    for (size_t i = waiting.size() - 1; i >= firstClient && !unloading_; --i) {
        if (!waiting[i].revents) continue;
        // With two clients the slots visited are 4 and then 3. Dropping clients_[1] first leaves
        // clients_[0] where slot 3 expects it.
        size_t index = i - firstClient;
        if (!receiveFrom(clients_[index])) dropClient(index);
    }
    // Accepting comes last, so places given up by clients dropped in this pass already count as
    // free against maxClients.
    if (waiting[1].revents & POLLIN) acceptClient();
    return !unloading_;
}

void Server::acceptClient() {
    int fd = accept4(listenFd_, nullptr, nullptr, SOCK_CLOEXEC);
    if (fd < 0) return;
    ucred peer{};
    socklen_t size = sizeof peer;
    // The kernel supplies the peer's user id, not the client. If it cannot be had, the connection
    // is refused like one from another user.
    bool sameUser =
        getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &peer, &size) == 0 && peer.uid == getuid();
    if (!sameUser || clients_.size() >= maxClients) {
        close(fd);
        return;
    }
    // Set before the greeting, since that is the first write that could block on this client.
    setReplyTimeout(fd);
    protocol::Greeting greeting{};
    std::memcpy(greeting.identification, protocol::identification, 5);
    greeting.versionMajor = driverVersionMajor;
    greeting.versionMinor = driverVersionMinor;
    greeting.vector = vector_;
    if (!writeFully(fd, &greeting, sizeof greeting)) {
        close(fd);
        return;
    }
    // Ids start at 1 because a musicOwner_ of 0 means that nobody owns the chip.
    clients_.push_back({fd, nextClientId_++, {}, -1});
}

void Server::dropClient(size_t index) {
    // Moved out before the erase, because the descriptors and the id are still needed once the
    // list entry is gone.
    Client client = std::move(clients_[index]);
    clients_.erase(clients_.begin() + static_cast<std::ptrdiff_t>(index));
    if (client.passedFd >= 0) close(client.passedFd);
    if (musicOwner_ == client.id) {
        // Stopping comes before detaching, so the final status can still reach this client's byte.
        player_.stop();
        followOwner(nullptr);
        musicOwner_ = 0;
    }
    if (client.statusFd >= 0) close(client.statusFd);
    close(client.fd);
}

bool Server::receiveFrom(Client &client) {
    // Read into one buffer kept for every read, then keep only what came:
    // growing the client's bytes by a whole chunk would clear 64 KiB a read.
    if (scratch_.size() < receiveChunk) scratch_.resize(receiveChunk);
    ssize_t got = receiveSome(client.fd, scratch_.data(), receiveChunk, client.passedFd);
    if (got > 0)
        client.received.insert(client.received.end(), scratch_.begin(), scratch_.begin() + got);
    return got >= 0 && serveGathered(client);
}

bool Server::serveGathered(Client &client) {
    // One read may bring several requests, or only part of one, so whole requests are served until
    // too few bytes remain.
    while (client.received.size() >= sizeof(protocol::Request)) {
        protocol::Request request{};
        std::memcpy(&request, client.received.data(), sizeof request);
        // The length is checked before waiting for the payload, which bounds how much a client can
        // make the driver gather. The tighter limit for each function follows in dispatch.
        if (request.magic != protocol::requestMagic ||
            request.payloadLength > protocol::maxMusicPayload) {
            // Nothing after a broken header can be trusted: answer and hang up.
            protocol::Reply reply{protocol::replyMagic, protocol::errorAnswer, 0};
            writeFully(client.fd, &reply, sizeof reply);
            return false;
        }
        size_t whole = sizeof request + request.payloadLength;
        if (client.received.size() < whole) return true;  // the rest is still to come
        std::vector<uint8_t> payload(client.received.begin() + sizeof request,
                                     client.received.begin() + static_cast<std::ptrdiff_t>(whole));
        client.received.erase(client.received.begin(),
                              client.received.begin() + static_cast<std::ptrdiff_t>(whole));
        // The descriptor goes with the first request completed after it arrived. dispatch sets
        // `passedFd` to -1 if it keeps the descriptor; otherwise it is closed below.
        int passedFd = client.passedFd;
        client.passedFd = -1;
        uint16_t answer = dispatch(client, request, payload, passedFd);
        if (passedFd >= 0) close(passedFd);
        protocol::Reply reply{protocol::replyMagic, answer, 0};
        if (!writeFully(client.fd, &reply, sizeof reply)) return false;
        // Tested after the reply is written, so the client that asked for the unload still gets
        // its answer.
        if (unloading_) return true;
    }
    return true;
}

uint16_t Server::dispatch(Client &client, const protocol::Request &request,
                          std::vector<uint8_t> &payload, int &passedFd) {
    if (request.bx == protocol::unloadFunction && payload.empty()) {
        unloading_ = true;
        return 0;
    }
    if (payload.size() > payloadLimit(request.bx)) return protocol::errorAnswer;
    switch (request.bx) {
        case getVersion:
            return driverVersionMajor << 8 | driverVersionMinor;
        case setStatusAddress:
            return setStatusByte(client, request, passedFd);
        case setInstrumentTable:
            // The player gets only a pointer and a count, so the payload must hold exactly that
            // many records.
            if (payload.size() != size_t{request.cx} * instrumentSize) {
                return protocol::errorAnswer;
            }
            player_.setInstruments(payload.data(), request.cx);
            return 0;
        case setSystemClock:
            return 0;
        case setDriverClock:
            player_.setClockDivisor(request.ax);
            return 0;
        case transposeMusic:
            // The register value is read as signed: 0xFFF4 becomes -12.
            player_.setTranspose(static_cast<int16_t>(request.ax));
            return 0;
        case playMusic:
            return play(client, payload);
        case stopMusic:
            // Another client's song is not this client's to stop: its own
            // song stopped when the other one started.
            if (!ownsChip(client)) return nothingPlaying;
            return player_.stop() ? 0 : nothingPlaying;
        case resetDriver:
            if (ownsChip(client)) player_.reset();
            return 0;
        case pauseMusic:
            if (ownsChip(client)) player_.pause();
            return 0;
        case continueMusic:
            if (ownsChip(client)) player_.resume();
            return 0;
        default:
            return protocol::errorAnswer;
    }
}

// The last client to start a song owns the chip: the song of the one before
// stops (its status byte reads 0 from then on), as on the one machine.
uint16_t Server::play(Client &client, std::vector<uint8_t> &payload) {
    // A client replacing its own song skips the handover, as its status byte is already the one
    // followed.
    if (musicOwner_ != client.id) {
        player_.stop();  // the previous owner's byte gets its 0
        musicOwner_ = client.id;
        followOwner(&client);
    }
    player_.play(std::move(payload));
    return 0;
}

void Server::followOwner(const Client *owner) {
    if (!owner || owner->statusFd < 0) {
        player_.setStatusMemory(-1, 0);
        return;
    }
    // The player gets a duplicate, so closing or replacing the client's descriptor leaves the
    // player's usable. If duplication fails, -1 is passed on, the same as having no status byte.
    int fd = fcntl(owner->statusFd, F_DUPFD_CLOEXEC, 0);
    player_.setStatusMemory(fd, fd >= 0 ? owner->statusOffset : 0);
}

// Each client's status byte is its own, written with pwrite into the caller's
// memfd, so that a caller shrinking its memory cannot hurt the driver.
uint16_t Server::setStatusByte(Client &client, const protocol::Request &request, int &passedFd) {
    if (request.ax == 0 && request.dx == 0) {
        if (client.statusFd >= 0) close(client.statusFd);
        client.statusFd = -1;
        client.statusOffset = 0;
        // The player still holds a duplicate of the old descriptor, so it has to be told as well.
        if (musicOwner_ == client.id) followOwner(&client);
        return 0;
    }
    struct stat st {};
    // A memfd counts as a regular file. The offset must lie inside it: for 4096 bytes, 4095 is the
    // last one accepted. On an error the client's earlier status byte stays in use.
    if (passedFd < 0 || fstat(passedFd, &st) != 0 || !S_ISREG(st.st_mode) ||
        uint64_t{request.statusOffset} >= static_cast<uint64_t>(st.st_size)) {
        return protocol::errorAnswer;
    }
    if (client.statusFd >= 0) close(client.statusFd);
    client.statusFd = passedFd;
    client.statusOffset = request.statusOffset;
    // Marks the descriptor as taken over, so that serveGathered does not close it.
    passedFd = -1;
    if (musicOwner_ == client.id) followOwner(&client);
    return 0;
}

}  // namespace fmdriver
