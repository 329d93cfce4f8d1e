// The VGA hardware the picture module writes through: ports of the sequencer
// and graphics controller, video memory at segment 0xA000 (four planes of 80
// bytes per line), and the BIOS data bytes at 0040:xxxx.
#pragma once

#include <cstddef>
#include <cstdint>

namespace platform {

void PortOut(uint16_t port, uint8_t value);
uint8_t PortIn(uint16_t port);

// Write bytes into video memory at an offset of segment 0xA000: every plane
// enabled in the sequencer's map mask takes the bytes, 8 pixels a byte.
void WriteVideoMemory(uint16_t offset, const uint8_t *bytes, std::size_t count);

uint8_t BiosDataByte(uint16_t offset);
void SetBiosDataByte(uint16_t offset, uint8_t value);

}  // namespace platform
