/*
 * Programs VGA registers through index and data port pairs. The index must go out first, because
 * it decides which register the data port reaches. It stays selected afterwards, so a caller can
 * read the same register back.
 */
#include "pictures/vga_registers.h"

#include "platform/dos/vga.h"

namespace pictures {

void setGraphicsRegister(uint8_t index, uint8_t value) {
    platform::PortOut(GraphicsIndexPort, index);
    platform::PortOut(GraphicsDataPort, value);
}

void setSequencerRegister(uint8_t index, uint8_t value) {
    platform::PortOut(SequencerIndexPort, index);
    platform::PortOut(SequencerDataPort, value);
}

void setBitMask(uint8_t mask) {
    setGraphicsRegister(BitMaskRegister, mask);
}

void setMapMask(uint8_t mask) {
    setSequencerRegister(MapMaskRegister, mask);
}

void setReadMap(uint8_t plane) {
    setGraphicsRegister(ReadMapRegister, plane);
}

void selectWritePlane(uint8_t plane) {
    // Plane 2 gives mask 4; the & 3 keeps the shift within the four planes.
    setSequencerRegister(MapMaskRegister, static_cast<uint8_t>(1u << (plane & 3)));
}

void enableAllPlanes() {
    setSequencerRegister(MapMaskRegister, 0x0F);
    setGraphicsRegister(BitMaskRegister, 0xFF);
}

}  // namespace pictures
