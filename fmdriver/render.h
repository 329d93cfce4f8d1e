// Plays one pass of a CMF file into a WAV file, as the resident driver would.
#pragma once

#include <string>

#include "fmdriver/chip.h"

namespace fmdriver {

// Writes stereo 16-bit samples at the chip's own rate; false with `reason` set
// when the file cannot be read, is not CMF, or the output cannot be written.
bool renderCmfToWav(const std::string &input, const std::string &output, std::string *reason,
                    OplEmulator emulator = OplEmulator::nuked);

}  // namespace fmdriver
