// The FM chip as the sequencer sees it: register writes only.
#pragma once

#include <cstdint>
#include <memory>

class CNemuopl;

namespace fmdriver {

constexpr int oplSampleRate = 49716;  // the OPL2's native output rate

class Chip {
public:
    virtual ~Chip() = default;
    virtual void write(uint8_t reg, uint8_t value) = 0;
};

// The Nuked OPL3 emulator, used in OPL2 mode; renders interleaved stereo.
class EmulatedChip : public Chip {
public:
    explicit EmulatedChip(int sampleRate = oplSampleRate);
    ~EmulatedChip() override;
    void write(uint8_t reg, uint8_t value) override;
    void render(int16_t *stereo, int frames);

private:
    std::unique_ptr<CNemuopl> opl_;
};

}  // namespace fmdriver
