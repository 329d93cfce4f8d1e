// The interrupt vectors 0x80-0xBF and the emulated memory a program reads
// through them. A resident program holds a vector; reading the vector reaches
// it through the resident transport and takes its greeting, and a call through
// the vector is one request and one reply.
#include <algorithm>
#include <array>
#include <cstring>
#include <vector>

#include "fmdriver/protocol/protocol.h"
#include "platform/dos/memory_internal.h"
#include "platform/dos/transport.h"
#include "platform/dos/vectors_internal.h"

namespace platform {

namespace {

namespace proto = fmdriver::protocol;

constexpr int vectorCount = proto::lastVector - proto::firstVector + 1;

// Each driver vector points into a small segment of its own, well above the
// memory blocks, that holds the identification the driver greeted with.
constexpr uint16_t driverSegmentBase = 0xD000;
constexpr uint16_t driverSegmentStride = 0x20;
constexpr std::size_t driverSegmentSize = 0x110;

// Host objects handed out by AddressOf get segments from here on.
constexpr uint16_t objectSegmentBase = 0xE000;

struct VectorConnection {
    bool held = false;  // connected through the transport
    std::array<uint8_t, driverSegmentSize> segmentBytes{};
};

struct AddressedObject {
    uint16_t segment;
    uint8_t *bytes;
    std::size_t size;
};

std::array<VectorConnection, vectorCount> connections;
std::vector<AddressedObject> addressedObjects;
std::unique_ptr<ResidentTransport> installedTransport;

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

ResidentTransport &transport() {
    if (!installedTransport) installedTransport = makeSocketTransport();
    return *installedTransport;
}

void forget(uint8_t v) {
    VectorConnection &connection = connectionOf(v);
    if (connection.held) transport().disconnect(v);
    connection.held = false;
    connection.segmentBytes.fill(0);
}

void forgetAll() {
    for (int i = 0; i < vectorCount; ++i) forget(static_cast<uint8_t>(proto::firstVector + i));
}

bool connectVector(uint8_t v) {
    VectorConnection &connection = connectionOf(v);
    if (connection.held && transport().isConnected(v)) return true;
    forget(v);
    proto::Greeting greeting{};
    if (!transport().connect(v, greeting)) return false;
    connection.held = true;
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
    if (!block || address.offset >= size) return {};
    return {block + address.offset, size - address.offset};
}

MemorySpan driverSegmentSpan(FarPointer address) {
    for (int i = 0; i < vectorCount; ++i) {
        auto v = static_cast<uint8_t>(proto::firstVector + i);
        if (driverSegmentOf(v) != address.segment) continue;
        const VectorConnection &connection = connectionOf(v);
        if (!connection.held || address.offset >= driverSegmentSize) return {};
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
    if (MemorySpan span = blockSpan(address); span.bytes) return span;
    if (MemorySpan span = driverSegmentSpan(address); span.bytes) return span;
    return objectSpan(address);
}

// The payload a driver function takes from memory: the instrument table for
// function 2, the music data up to the end of its block for function 6.
bool payloadFor(const Registers &regs, MemorySpan &payload) {
    payload = {};
    if (regs.bx != 2 && regs.bx != 6) return true;
    MemorySpan span = spanAt({regs.dx, regs.ax});
    if (regs.bx == 2) {
        std::size_t length = static_cast<std::size_t>(regs.cx) * 16;
        if (length > proto::maxInstrumentPayload || length > span.size) return false;
        payload = {span.bytes, length};
        return true;
    }
    if (!span.bytes) return false;
    payload = {span.bytes, std::min<std::size_t>(span.size, proto::maxMusicPayload)};
    return true;
}

bool withStatusByte(const Registers &regs) {
    return regs.bx == 1 && (regs.ax != 0 || regs.dx != 0);
}

// The status byte at DX:AX, which must lie in a held memory block.
bool statusByteAt(const Registers &regs, StatusByte &status) {
    std::size_t offset = 0;
    if (!detail::arenaOffset({regs.dx, regs.ax}, offset)) return false;
    // Without a descriptor (the browser build) the transport writes the byte.
    status = {detail::memoryArenaFd(), offset, detail::arenaByte(offset)};
    return true;
}

// The call REGS asks for; false when the program cannot form it (an address
// outside its memory).
bool formCall(const Registers &regs, ResidentCall &call, StatusByte &status) {
    call.request = {proto::requestMagic, regs.bx, regs.ax, regs.cx, regs.dx, 0, 0};
    if (withStatusByte(regs)) {
        if (!statusByteAt(regs, status)) return false;
        call.statusByte = &status;
        return true;
    }
    MemorySpan payload;
    if (!payloadFor(regs, payload)) return false;
    call.payload = payload.bytes;
    call.payloadSize = payload.size;
    call.request.payloadLength = static_cast<uint32_t>(payload.size);
    return true;
}

}  // namespace

FarPointer GetIntVec(uint8_t interruptNo) {
    if (!isDriverVector(interruptNo) || !connectVector(interruptNo)) return {};
    return {driverSegmentOf(interruptNo), 0};
}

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
        if (known.bytes == object && known.size >= size) return {known.segment, 0};
    }
    if (!object || size == 0 || size > 0x10000 || addressedObjects.size() >= 0x1000) return {};
    auto segment = static_cast<uint16_t>(objectSegmentBase + addressedObjects.size());
    addressedObjects.push_back({segment, static_cast<uint8_t *>(object), size});
    return {segment, 0};
}

}  // namespace platform

namespace platform::detail {

bool callVector(uint8_t interruptNo, Registers &regs) {
    if (!isDriverVector(interruptNo) || !connectVector(interruptNo)) return false;
    ResidentCall call;
    StatusByte status;
    // A request the program cannot form is answered here without troubling
    // the driver.
    if (!formCall(regs, call, status)) {
        regs.ax = proto::errorAnswer;
        return true;
    }
    proto::Reply reply{};
    if (!transport().call(interruptNo, call, reply) || reply.magic != proto::replyMagic) {
        forget(interruptNo);
        regs.ax = proto::errorAnswer;
        return true;
    }
    regs.ax = reply.ax;
    return true;
}

bool runOnTransport(std::string_view path, std::string_view commandLine, int &exitCode) {
    return transport().runProgram(path, commandLine, exitCode);
}

void resetVectorsAndMemory() {
    forgetAll();
    addressedObjects.clear();
}

}  // namespace platform::detail

namespace platform {

ResidentTransport &residentTransport() {
    return transport();
}

void setResidentTransport(std::unique_ptr<ResidentTransport> replacement) {
    forgetAll();
    installedTransport = std::move(replacement);
}

}  // namespace platform
