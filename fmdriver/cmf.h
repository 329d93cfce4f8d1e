// Creative Music File layout: the header fields the driver needs and the
// 16-byte FM instrument record.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace fmdriver {

constexpr size_t instrumentSize = 16;
constexpr uint32_t timerFrequency = 1193180;  // the PC timer's input clock in Hz

// One OPL2 patch as a CMF file stores it.
struct Instrument {
    uint8_t modulatorCharacteristic;  // register 0x20: AM, vibrato, sustain, KSR, multiple
    uint8_t carrierCharacteristic;
    uint8_t modulatorLevel;  // register 0x40: key scaling level, total level
    uint8_t carrierLevel;
    uint8_t modulatorAttackDecay;  // register 0x60
    uint8_t carrierAttackDecay;
    uint8_t modulatorSustainRelease;  // register 0x80
    uint8_t carrierSustainRelease;
    uint8_t modulatorWave;  // register 0xE0
    uint8_t carrierWave;
    uint8_t feedbackConnection;  // register 0xC0
    uint8_t padding[5];
};
static_assert(sizeof(Instrument) == instrumentSize);

Instrument instrumentFromBytes(const uint8_t *bytes);

struct CmfHeader {
    uint16_t version = 0;
    uint16_t instrumentOffset = 0;
    uint16_t musicOffset = 0;
    uint16_t ticksPerQuarter = 0;
    uint16_t ticksPerSecond = 0;
    uint16_t instrumentCount = 0;
    uint16_t basicTempo = 0;
};

// Reads the header of a whole file; false when it is too short, not "CTMF",
// or its blocks lie outside the file.
bool parseCmfHeader(const std::vector<uint8_t> &file, CmfHeader &header);

}  // namespace fmdriver
