// The VGA registers the picture module programs: the graphics controller
// (ports 0x3CE/0x3CF) and the sequencer (ports 0x3C4/0x3C5).
#pragma once

#include <cstdint>

namespace pictures {

constexpr uint16_t GraphicsIndexPort = 0x3CE;
constexpr uint16_t GraphicsDataPort = 0x3CF;
constexpr uint16_t SequencerIndexPort = 0x3C4;
constexpr uint16_t SequencerDataPort = 0x3C5;

constexpr uint8_t MapMaskRegister = 2;  // sequencer
constexpr uint8_t ReadMapRegister = 4;  // graphics controller
constexpr uint8_t BitMaskRegister = 8;  // graphics controller

void setGraphicsRegister(uint8_t index, uint8_t value);
void setSequencerRegister(uint8_t index, uint8_t value);
void setBitMask(uint8_t mask);
void setMapMask(uint8_t mask);
void setReadMap(uint8_t plane);
void selectWritePlane(uint8_t plane);
void enableAllPlanes();

}  // namespace pictures
