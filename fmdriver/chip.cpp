// The emulated OPL chip.
#include "fmdriver/chip.h"

#include <adplug/nemuopl.h>

namespace fmdriver {

EmulatedChip::EmulatedChip(int sampleRate) : opl_(std::make_unique<CNemuopl>(sampleRate)) {
    opl_->init();
}

EmulatedChip::~EmulatedChip() = default;

void EmulatedChip::write(uint8_t reg, uint8_t value) {
    opl_->write(reg, value);
}

void EmulatedChip::render(int16_t *stereo, int frames) {
    opl_->update(stereo, frames);
}

}  // namespace fmdriver
