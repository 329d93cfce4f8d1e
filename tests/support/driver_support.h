// The FM driver program for the tests that talk to it: running it with
// parameters, a status byte in shared memory, and music data to play.
#pragma once

#include <gtest/gtest.h>
#include <sys/mman.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

namespace support {

inline const std::string driverProgram = std::string(VERBORA_GAME_DIR) + "/sbfmdrv.com";

// Runs COMMAND through the shell; answers its exit status (-1 when it did
// not exit normally) and leaves what it wrote on standard output in OUTPUT.
inline int commandOutput(const std::string &command, std::string &output) {
    FILE *pipe = popen(command.c_str(), "r");
    if (!pipe) return -1;
    output.clear();
    char buffer[256];
    while (fgets(buffer, sizeof buffer, pipe)) output += buffer;
    int status = pclose(pipe);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// Runs the driver program (PROGRAM, else the built one) with PARAMETERS;
// answers its exit status and leaves its output and errors in OUTPUT.
inline int runDriver(const std::string &parameters, std::string &output,
                     const std::string &program = driverProgram) {
    return commandOutput("'" + program + "' " + parameters + " 2>&1", output);
}

// Music data: a note, a marker MARKER when not negative, one more note per
// 100 ticks of LENGTH, then the end of the track.
inline std::vector<uint8_t> longNote(int length, int marker = -1) {
    std::vector<uint8_t> data = {0x00, 0x90, 60, 100};
    if (marker >= 0) data.insert(data.end(), {0x05, 0xB0, 0x66, uint8_t(marker)});
    for (int left = length; left > 0; left -= 100) {
        data.insert(data.end(), {uint8_t(std::min(left, 100)), 0x90, 62, 100});
    }
    data.insert(data.end(), {0x00, 0xFF, 0x2F, 0x00});
    return data;
}

// A status byte in shared memory, as the game holds it.
struct StatusMemory {
    StatusMemory() {
        fd = memfd_create("status", MFD_CLOEXEC);
        EXPECT_EQ(ftruncate(fd, 4096), 0);
        byte = static_cast<volatile uint8_t *>(
            mmap(nullptr, 4096, PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0));
    }
    ~StatusMemory() {
        munmap(const_cast<uint8_t *>(byte), 4096);
        close(fd);
    }
    StatusMemory(const StatusMemory &) = delete;
    StatusMemory &operator=(const StatusMemory &) = delete;
    uint8_t at(int offset) const { return byte[offset]; }
    int fd = -1;
    volatile uint8_t *byte = nullptr;
};

}  // namespace support
