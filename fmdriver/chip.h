// The FM chip as the sequencer sees it: register writes only.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string_view>

class Copl;

namespace fmdriver {

constexpr int oplSampleRate = 49716;  // the OPL2's native output rate

class Chip {
public:
    virtual ~Chip() = default;
    virtual void write(uint8_t reg, uint8_t value) = 0;
};

// The OPL3 emulators of libadplug: Nuked OPL3 (exact to the chip, the
// default) and the DOSBox team's (close, and far cheaper to run).
enum class OplEmulator { nuked, dosbox };

// "nuked" or "dosbox"; empty for any other name.
std::optional<OplEmulator> oplEmulatorNamed(std::string_view name);
const char *oplEmulatorName(OplEmulator emulator);

// The emulated chip in OPL2 mode; renders interleaved stereo at
// `sampleRate`, resampling from the chip's own rate inside the emulator.
class EmulatedChip : public Chip {
public:
    explicit EmulatedChip(int sampleRate = oplSampleRate,
                          OplEmulator emulator = OplEmulator::nuked);
    ~EmulatedChip() override;
    void write(uint8_t reg, uint8_t value) override;
    void render(int16_t *stereo, int frames);

private:
    std::unique_ptr<Copl> opl_;
};

}  // namespace fmdriver
