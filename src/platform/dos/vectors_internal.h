// The interrupt vectors 0x80-0xBF and emulated memory, filled in by the FM
// driver client; Intr hands those vectors' calls here.
#pragma once

#include <string_view>

#include "platform/dos/dos.h"

namespace platform::detail {

// Serve a call through vector N (0x80-0xBF). Answers false when no driver
// holds the vector (the registers are left unchanged).
bool callVector(uint8_t interruptNo, Registers &regs);

// Exec hands a run to the resident transport first: true when it took it.
bool runOnTransport(std::string_view path, std::string_view commandLine, int &exitCode);

// Reset memory blocks, addresses and vector connections (tests).
void resetVectorsAndMemory();

}  // namespace platform::detail
