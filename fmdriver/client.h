// The calling side of a vector socket, used by the driver program itself (to
// find and unload a resident copy) and by its tests.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "fmdriver/protocol/protocol.h"

namespace fmdriver {

class DriverConnection {
public:
    DriverConnection() = default;
    explicit DriverConnection(int fd) : fd_(fd) {}
    DriverConnection(DriverConnection &&other) noexcept
        : fd_(other.fd_), greeting_(other.greeting_) {
        other.fd_ = -1;
    }
    DriverConnection &operator=(DriverConnection &&other) noexcept;
    ~DriverConnection();

    // Connects to a vector and reads its greeting; empty when nobody answers
    // within `timeoutMs` or the greeting is not the FM driver's.
    static std::optional<DriverConnection> open(const std::string &socketPath,
                                                int timeoutMs = 1000);

    // One call; empty when the connection failed. `statusFd` goes along with
    // SCM_RIGHTS when not negative.
    std::optional<uint16_t> call(uint16_t bx, uint16_t ax = 0, uint16_t cx = 0, uint16_t dx = 0,
                                 const std::vector<uint8_t> &payload = {}, int statusFd = -1,
                                 uint32_t statusOffset = 0);
    // Waits until the driver closes the connection.
    bool waitForClose(int timeoutMs);

    int fd() const { return fd_; }
    const protocol::Greeting &greeting() const { return greeting_; }

private:
    int fd_ = -1;
    protocol::Greeting greeting_{};
};

// The first vector whose socket answers with the FM driver's greeting (each
// given TIMEOUTMS to greet).
std::optional<uint8_t> findResidentDriver(const std::string &directory);
std::optional<uint8_t> findResidentDriver(const protocol::RuntimeDirectory &directory,
                                          int timeoutMs = 1000);

// Reads exactly `length` bytes (false on end, error or timeout).
bool readFully(int fd, void *buffer, size_t length);
bool writeFully(int fd, const void *buffer, size_t length);

}  // namespace fmdriver
