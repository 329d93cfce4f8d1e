// The emulated OPL chip.
#include "fmdriver/chip.h"

#include <adplug/nemuopl.h>
#include <adplug/wemuopl.h>

namespace fmdriver {

namespace {

// Puts a libadplug emulator behind the chip interface. The constructor has makeOpl build the
// chosen emulator and initialises it before any register write; write and render then go straight
// through to it.
std::unique_ptr<Copl> makeOpl(int sampleRate, OplEmulator emulator) {
    switch (emulator) {
        case OplEmulator::dosbox:
            return std::make_unique<CWemuopl>(sampleRate, true, true);
        case OplEmulator::nuked:
            break;
    }
    return std::make_unique<CNemuopl>(sampleRate);
}

}  // namespace

// The match is exact, case included; the caller chooses what to do with an unknown name.
std::optional<OplEmulator> oplEmulatorNamed(std::string_view name) {
    if (name == "nuked") return OplEmulator::nuked;
    if (name == "dosbox") return OplEmulator::dosbox;
    return std::nullopt;
}

const char *oplEmulatorName(OplEmulator emulator) {
    return emulator == OplEmulator::dosbox ? "dosbox" : "nuked";
}

EmulatedChip::EmulatedChip(int sampleRate, OplEmulator emulator)
    : opl_(makeOpl(sampleRate, emulator)) {
    opl_->init();
}

// Defined here because unique_ptr needs the complete Copl type to delete it.
EmulatedChip::~EmulatedChip() = default;

void EmulatedChip::write(uint8_t reg, uint8_t value) {
    opl_->write(reg, value);
}

// A frame is a left and right pair: 512 frames fill 1024 samples.
void EmulatedChip::render(int16_t *stereo, int frames) {
    opl_->update(stereo, frames);
}

}  // namespace fmdriver
