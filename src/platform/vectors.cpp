// The interrupt vectors 0x80-0xBF and the emulated memory a program reads
// through them. A resident driver holds a vector as a Unix socket; reading the
// vector connects and takes the driver's greeting, and a call through the
// vector is one request and one reply on that connection.
#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <vector>

#include "fmdriver/protocol.h"
#include "platform/memory_internal.h"
#include "platform/vectors_internal.h"

namespace platform {

namespace {

namespace proto = fmdriver::protocol;

// Turns calls through a vector into exchanges on a Unix socket. GetIntVec and callVector both go
// through connectVector, which reuses the vector's open connection or makes a new one, so a driver
// started later is found by the next call. ReadMemory and payloadFor resolve far pointers with
// spanAt, which searches the memory blocks, the driver segments and the objects registered by
// AddressOf. The tables connections and addressedObjects keep this state between calls without a
// lock, so calls must not overlap across threads.
constexpr int greetingTimeoutMs = 1000;
// Applies to one send or receive, so a whole call can take longer than this.
constexpr int replyTimeoutMs = 5000;
constexpr int vectorCount = proto::lastVector - proto::firstVector + 1;

// Each driver vector points into a small segment of its own, well above the
// memory blocks, that holds the identification the driver greeted with.
constexpr uint16_t driverSegmentBase = 0xD000;
// Counted in 16-byte paragraphs: 0x20 is 512 bytes, more than driverSegmentSize (272), so
// neighbouring segments do not overlap. The vector at firstVector + 5 gets segment 0xD0A0.
constexpr uint16_t driverSegmentStride = 0x20;
constexpr std::size_t driverSegmentSize = 0x110;

// Host objects handed out by AddressOf get segments from here on.
constexpr uint16_t objectSegmentBase = 0xE000;

struct VectorConnection {
    int fd = -1;
    std::array<uint8_t, driverSegmentSize> segmentBytes{};
};

// The bytes belong to the caller of AddressOf and must stay alive while the segment may still be
// read.
struct AddressedObject {
    uint16_t segment;
    uint8_t *bytes;
    std::size_t size;
};

std::array<VectorConnection, vectorCount> connections;
std::vector<AddressedObject> addressedObjects;

bool isDriverVector(uint8_t v) {
    return v >= proto::firstVector && v <= proto::lastVector;
}

VectorConnection &connectionOf(uint8_t v) {
    return connections[v - proto::firstVector];
}

uint16_t driverSegmentOf(uint8_t v) {
    return static_cast<uint16_t>(driverSegmentBase +
                                 (v - proto::firstVector) * driverSegmentStride);
}

// Works on an unused slot too. Clearing the bytes keeps an old driver's identification from
// outliving its connection.
void forget(VectorConnection &connection) {
    if (connection.fd >= 0) close(connection.fd);
    connection.fd = -1;
    connection.segmentBytes.fill(0);
}

long long nowMs() {
    using namespace std::chrono;
    return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

// Wait until FD is ready for EVENTS, at most until DEADLINE.
bool waitFor(int fd, short events, long long deadline) {
    while (true) {
        // The time left is worked out afresh on each turn, so a signal that interrupts poll does
        // not extend the wait.
        long long left = deadline - nowMs();
        if (left <= 0) return false;
        pollfd p{fd, events, 0};
        int n = poll(&p, 1, static_cast<int>(left));
        // A hang-up or error counts as ready, so that the recv or send that follows meets it and
        // ends the transfer.
        if (n > 0) return (p.revents & (events | POLLHUP | POLLERR)) != 0;
        if (n < 0 && errno != EINTR) return false;
    }
}

// One deadline covers all COUNT bytes. After false, part of the message may already have been
// consumed, so the connection cannot carry another exchange.
bool receiveAll(int fd, void *destination, std::size_t count, int timeoutMs) {
    auto *bytes = static_cast<uint8_t *>(destination);
    long long deadline = nowMs() + timeoutMs;
    std::size_t done = 0;
    while (done < count) {
        if (!waitFor(fd, POLLIN, deadline)) return false;
        // The socket itself is in blocking mode; MSG_DONTWAIT keeps a readiness report that no
        // longer holds from blocking past the deadline.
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
        // MSG_NOSIGNAL turns a write to a closed peer into an error return; otherwise SIGPIPE
        // could end the program.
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
    // After a short send the descriptor has already gone with the first byte, so the rest of the
    // header follows as plain bytes.
    return sent == sizeof request ||
           sendAll(socketFd, reinterpret_cast<const uint8_t *>(&request) + sent,
                   sizeof request - sent, replyTimeoutMs);
}

int connectTo(const std::string &path) {
    sockaddr_un address{};
    // The path must leave room for its terminating zero, which the copy below includes.
    if (path.size() >= sizeof address.sun_path) return -1;
    address.sun_family = AF_UNIX;
    std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
    int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) return -1;
    if (connect(fd, reinterpret_cast<sockaddr *>(&address), sizeof address) != 0) {
        close(fd);
        return -1;
    }
    return fd;
}

// A live connection has nothing to read between calls; a readable one was
// closed by the driver (or sent bytes nobody asked for).
bool stillConnected(const VectorConnection &connection) {
    if (connection.fd < 0) return false;
    pollfd p{connection.fd, POLLIN, 0};
    // The zero timeout makes this a check without waiting. A poll error also counts as not
    // connected and leads to a new connection.
    return poll(&p, 1, 0) == 0;
}

bool connectVector(uint8_t v) {
    VectorConnection &connection = connectionOf(v);
    if (stillConnected(connection)) return true;
    forget(connection);
    std::string directory = proto::runtimeDirectory();
    if (directory.empty()) return false;
    int fd = connectTo(proto::vectorSocketPath(directory, v));
    if (fd < 0) return false;
    proto::Greeting greeting{};
    // The descriptor enters the table only after a complete greeting, so an open fd there implies
    // that the identification has been received.
    if (!receiveAll(fd, &greeting, sizeof greeting, greetingTimeoutMs)) {
        close(fd);
        return false;
    }
    connection.fd = fd;
    std::memcpy(connection.segmentBytes.data() + proto::identificationOffset,
                greeting.identification, sizeof greeting.identification);
    return true;
}

// Bytes of emulated memory at ADDRESS: host pointer and how many follow.
struct MemorySpan {
    const uint8_t *bytes = nullptr;
    std::size_t size = 0;
};

MemorySpan blockSpan(FarPointer address) {
    const uint8_t *block = BlockPointer(address.segment);
    std::size_t size = block ? BlockSize(address.segment) : 0;
    // An offset at or past the end gives an empty span, which also keeps the subtraction below
    // from wrapping.
    if (!block || address.offset >= size) return {};
    return {block + address.offset, size - address.offset};
}

MemorySpan driverSegmentSpan(FarPointer address) {
    for (int i = 0; i < vectorCount; ++i) {
        auto v = static_cast<uint8_t>(proto::firstVector + i);
        // Segments must match exactly; an address that reaches the same bytes through another
        // segment value is not found.
        if (driverSegmentOf(v) != address.segment) continue;
        const VectorConnection &connection = connectionOf(v);
        if (connection.fd < 0 || address.offset >= driverSegmentSize) return {};
        return {connection.segmentBytes.data() + address.offset,
                driverSegmentSize - address.offset};
    }
    return {};
}

MemorySpan objectSpan(FarPointer address) {
    for (const AddressedObject &object : addressedObjects) {
        if (object.segment != address.segment || address.offset >= object.size) continue;
        return {object.bytes + address.offset, object.size - address.offset};
    }
    return {};
}

MemorySpan spanAt(FarPointer address) {
    // An empty span means the address is not in that region, so the search moves on; memory blocks
    // take precedence.
    if (MemorySpan span = blockSpan(address); span.bytes) return span;
    if (MemorySpan span = driverSegmentSpan(address); span.bytes) return span;
    return objectSpan(address);
}

// The payload a driver function takes from memory: the instrument table for
// function 2, the music data up to the end of its block for function 6.
bool payloadFor(const Registers &regs, MemorySpan &payload) {
    payload = {};
    // Other functions succeed with an empty payload; false is kept for an address or length that
    // cannot be served.
    if (regs.bx != 2 && regs.bx != 6) return true;
    MemorySpan span = spanAt({regs.dx, regs.ax});
    if (regs.bx == 2) {
        // CX counts 16-byte units, so 3 asks for 48 bytes. The table must fit whole, while music
        // data below is cut to the protocol's limit.
        std::size_t length = static_cast<std::size_t>(regs.cx) * 16;
        if (length > proto::maxInstrumentPayload || length > span.size) return false;
        payload = {span.bytes, length};
        return true;
    }
    if (!span.bytes) return false;
    payload = {span.bytes, std::min<std::size_t>(span.size, proto::maxMusicPayload)};
    return true;
}

bool sendRequest(VectorConnection &connection, const Registers &regs) {
    proto::Request request{proto::requestMagic, regs.bx, regs.ax, regs.cx, regs.dx, 0, 0};
    // Function 1 with a nonzero address sends no payload: it passes the arena's descriptor and the
    // status byte's offset in it. With a zero address it takes the ordinary path below.
    bool withStatusByte = regs.bx == 1 && (regs.ax != 0 || regs.dx != 0);
    if (withStatusByte) {
        std::size_t offset = 0;
        int arena = detail::memoryArenaFd();
        if (arena < 0 || !detail::arenaOffset({regs.dx, regs.ax}, offset)) return false;
        request.statusOffset = static_cast<uint32_t>(offset);
        return sendWithDescriptor(connection.fd, request, arena);
    }
    MemorySpan payload;
    if (!payloadFor(regs, payload)) return false;
    request.payloadLength = static_cast<uint32_t>(payload.size);
    return sendAll(connection.fd, &request, sizeof request, replyTimeoutMs) &&
           sendAll(connection.fd, payload.bytes, payload.size, replyTimeoutMs);
}

// A request the program cannot form (an address outside its memory) is
// answered here without troubling the driver.
bool requestIsFormable(const Registers &regs) {
    if (regs.bx == 1 && (regs.ax != 0 || regs.dx != 0)) {
        std::size_t offset = 0;
        return detail::memoryArenaFd() >= 0 && detail::arenaOffset({regs.dx, regs.ax}, offset);
    }
    MemorySpan payload;
    return payloadFor(regs, payload);
}

}  // namespace

// Connecting here also fills the driver segment, so ReadMemory can then find the identification
// through the returned pointer. A null pointer means that no driver answered.
FarPointer GetIntVec(uint8_t interruptNo) {
    if (!isDriverVector(interruptNo) || !connectVector(interruptNo)) return {};
    return {driverSegmentOf(interruptNo), 0};
}

// DESTINATION is always filled to COUNT, with zeros after the last readable byte. Reading 16 bytes
// at offset 0x108 of a connected driver segment copies 8, adds 8 zeros and returns 8.
std::size_t ReadMemory(FarPointer address, void *destination, std::size_t count) {
    MemorySpan span = spanAt(address);
    std::size_t copied = std::min(count, span.size);
    if (copied > 0) std::memcpy(destination, span.bytes, copied);
    if (count > copied)
        std::memset(static_cast<uint8_t *>(destination) + copied, 0, count - copied);
    return copied;
}

FarPointer AddressOf(void *object, std::size_t size) {
    for (const AddressedObject &known : addressedObjects) {
        // The same object asked for again with an equal or smaller size keeps its segment; a
        // larger size needs a new entry.
        if (known.bytes == object && known.size >= size) return {known.segment, 0};
    }
    // A 16-bit offset reaches 0x10000 bytes, and 0x1000 entries use segments 0xE000 to 0xEFFF.
    if (!object || size == 0 || size > 0x10000 || addressedObjects.size() >= 0x1000) return {};
    auto segment = static_cast<uint16_t>(objectSegmentBase + addressedObjects.size());
    addressedObjects.push_back({segment, static_cast<uint8_t *>(object), size});
    return {segment, 0};
}

}  // namespace platform

namespace platform::detail {

// True means that a driver holds the vector, even if the call failed; the failure is then reported
// in AX. No other register is changed.
bool callVector(uint8_t interruptNo, Registers &regs) {
    if (!isDriverVector(interruptNo) || !connectVector(interruptNo)) return false;
    VectorConnection &connection = connectionOf(interruptNo);
    if (!requestIsFormable(regs)) {
        regs.ax = proto::errorAnswer;
        return true;
    }
    proto::Reply reply{};
    if (!sendRequest(connection, regs) ||
        !receiveAll(connection.fd, &reply, sizeof reply, replyTimeoutMs) ||
        reply.magic != proto::replyMagic) {
        // After a failed exchange a late reply could be taken for the answer to the next request,
        // so the connection is dropped and the next call connects anew.
        forget(connection);
        regs.ax = proto::errorAnswer;
        return true;
    }
    regs.ax = reply.ax;
    return true;
}

void resetVectorsAndMemory() {
    for (VectorConnection &connection : connections) forget(connection);
    // Numbering starts again at objectSegmentBase, so far pointers from before the reset may later
    // name other objects.
    addressedObjects.clear();
}

}  // namespace platform::detail
