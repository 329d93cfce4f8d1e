// The DOS machine room: DOS services (environment, file search, running
// child programs, memory blocks, interrupt calls with a register block and
// the interrupt vectors) here; the run-time library beside them: console,
// keyboard, Delay, Halt (console.h), fixed-capacity strings (text.h), the
// VGA registers (vga.h), the transport to a resident program (transport.h)
// and --help/--version (program_info.h). It runs on the backend start-up set
// (machine.h) and may use the backend room and the graphics library.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace platform {

struct Registers {
    uint16_t ax = 0, bx = 0, cx = 0, dx = 0, bp = 0, si = 0, di = 0, ds = 0, es = 0, flags = 0;

    uint8_t al() const { return ax & 0xFF; }
    uint8_t ah() const { return ax >> 8; }
    uint8_t bl() const { return bx & 0xFF; }
    uint8_t bh() const { return bx >> 8; }
    void setAh(uint8_t v) { ax = static_cast<uint16_t>((ax & 0x00FF) | (v << 8)); }
    void setAl(uint8_t v) { ax = static_cast<uint16_t>((ax & 0xFF00) | v); }
    void setBh(uint8_t v) { bx = static_cast<uint16_t>((bx & 0x00FF) | (v << 8)); }
    void setBl(uint8_t v) { bx = static_cast<uint16_t>((bx & 0xFF00) | v); }
};

// One software interrupt: 0x10 video BIOS, 0x33 mouse driver, 0x80-0xBF the
// vectors a resident driver may hold. An interrupt nobody serves leaves the
// registers unchanged.
void Intr(uint8_t interruptNo, Registers &regs);

struct FarPointer {
    uint16_t segment = 0;
    uint16_t offset = 0;
};

FarPointer GetIntVec(uint8_t interruptNo);

// Copy bytes from emulated memory at segment:offset; answers the count copied
// (0 where nothing is mapped).
std::size_t ReadMemory(FarPointer address, void *destination, std::size_t count);

std::string GetEnv(std::string_view name);
std::string FSearch(std::string_view path, std::string_view dirList);
std::string FExpand(std::string_view path);
void SwapVectors();
void Exec(std::string_view path, std::string_view commandLine);
int DosExitCode();
extern int DosError;  // 0, or DOS's number: 2 not found, 5 denied, 8 memory, 11 format

// Memory blocks in paragraphs of 16 bytes; the segment maps to host memory.
// Answers 0 or the DOS error (8 not enough memory, 9 block not held).
int AllocateBlock(uint32_t bytes, uint16_t &segment);
int FreeBlock(uint16_t segment);
uint8_t *BlockPointer(uint16_t segment);  // nullptr when the block is not held
std::size_t BlockSize(uint16_t segment);

// A stable segment:offset for a host object the program hands to a driver.
FarPointer AddressOf(void *object, std::size_t size);

}  // namespace platform
