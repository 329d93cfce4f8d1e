// Conventional memory: the DOS memory blocks live in one shared mapping, so
// a driver process handed its file descriptor sees the same bytes.
#pragma once

#include <cstddef>
#include <cstdint>

#include "platform/dos/dos.h"

namespace platform::detail {

// The arena's file descriptor (created on first use); -1 when it cannot be had.
int memoryArenaFd();

// The byte offset in the arena of ADDRESS; false unless it lies in a held block.
bool arenaOffset(FarPointer address, std::size_t &offset);

// The host address of the arena's byte at OFFSET (one arenaOffset gave).
uint8_t *arenaByte(std::size_t offset);

// Free every block (tests).
void resetMemoryBlocks();

// How many times SwapVectors ran since start (tests).
int swapVectorsCount();

}  // namespace platform::detail
