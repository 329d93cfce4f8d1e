// The interrupt vectors 0x80-0xBF and emulated memory, filled in by the FM
// driver client; Intr hands those vectors' calls here.
#pragma once

#include "platform/dos.h"

namespace platform::detail {

// Serve a call through vector N (0x80-0xBF). Answers false when no driver
// holds the vector (the registers are left unchanged).
bool callVector(uint8_t interruptNo, Registers &regs);

// Reset memory blocks, addresses and vector connections (tests).
void resetVectorsAndMemory();

}  // namespace platform::detail
