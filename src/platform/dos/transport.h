// How the program reaches a resident program that holds one of the interrupt
// vectors 0x80-0xBF. The vector calls of dos.h go through the one installed
// transport; the game never sees which one it is. Today's transport is the
// per-user Unix sockets with the status byte in shared memory; another (a
// browser worker, say) plugs in through setResidentTransport.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string_view>

#include "fmdriver/protocol/protocol.h"

namespace platform {

// Where the program's status byte lives, for the resident program to write
// into on its own: the conventional-memory arena (its file descriptor and
// the byte's offset in it) and the byte's host address. A transport that
// shares the arena hands over the descriptor; one that hears of the status by
// messages writes each value it hears into the byte itself.
struct StatusByte {
    int arenaFd = -1;
    std::size_t offset = 0;
    uint8_t *host = nullptr;
};

// One call through a vector: the request, the bytes behind its address (the
// instrument table, the music data) and, for function 1 with an address, the
// status byte handed over.
struct ResidentCall {
    fmdriver::protocol::Request request{};
    const uint8_t *payload = nullptr;
    std::size_t payloadSize = 0;
    const StatusByte *statusByte = nullptr;
};

class ResidentTransport {
public:
    virtual ~ResidentTransport() = default;

    // Reading vector V: reach the program that holds it and take its
    // greeting. False when nobody answers in time.
    virtual bool connect(uint8_t vector, fmdriver::protocol::Greeting &greeting) = 0;

    // Whether the link made by connect still stands.
    virtual bool isConnected(uint8_t vector) = 0;

    // One request and its reply. False when the link broke; the caller then
    // disconnects, as it does when REPLY lacks the reply magic.
    virtual bool call(uint8_t vector, const ResidentCall &call,
                      fmdriver::protocol::Reply &reply) = 0;

    // Let the link go; the resident program stops what this client started.
    virtual void disconnect(uint8_t vector) = 0;

    // Exec asks this first: a transport that starts the resident program
    // itself (with no child process) takes the run of PATH with COMMANDLINE,
    // sets EXITCODE and answers true. False: Exec runs a child process.
    virtual bool runProgram(std::string_view path, std::string_view commandLine, int &exitCode) {
        (void)path;
        (void)commandLine;
        (void)exitCode;
        return false;
    }
};

// The transport in use: the Unix sockets unless another was installed.
ResidentTransport &residentTransport();

// Install TRANSPORT for every vector from now on (nullptr: the sockets
// again). Links made through the previous one are let go first.
void setResidentTransport(std::unique_ptr<ResidentTransport> transport);

// The per-user Unix sockets "intXX" of the runtime directory, with the
// arena's memfd passed for the status byte.
std::unique_ptr<ResidentTransport> makeSocketTransport();

}  // namespace platform
