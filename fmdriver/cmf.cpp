// Creative Music File header parsing.
#include "fmdriver/cmf.h"

#include <cstring>

namespace fmdriver {

namespace {

// Reads CMF header fields and instrument records from bytes in memory. The word helper takes the
// low byte first (00 01 gives 0x0100) and checks no bounds, so parseCmfHeader verifies the file's
// size before using it.
uint16_t word(const std::vector<uint8_t> &file, size_t offset) {
    return static_cast<uint16_t>(file[offset] | file[offset + 1] << 8);
}

}  // namespace

// The caller must provide 16 readable bytes, at any alignment.
Instrument instrumentFromBytes(const uint8_t *bytes) {
    Instrument instrument;
    std::memcpy(&instrument, bytes, instrumentSize);
    return instrument;
}

bool parseCmfHeader(const std::vector<uint8_t> &file, CmfHeader &header) {
    constexpr size_t headerSize = 40;
    if (file.size() < headerSize || std::memcmp(file.data(), "CTMF", 4) != 0) return false;
    header.version = word(file, 4);
    header.instrumentOffset = word(file, 6);
    header.musicOffset = word(file, 8);
    header.ticksPerQuarter = word(file, 10);
    header.ticksPerSecond = word(file, 12);
    // Version 1.0 files hold the instrument count in one byte.
    header.instrumentCount = header.version == 0x0100 ? file[36] : word(file, 36);
    header.basicTempo = word(file, 38);
    // Instruments at offset 40, 128 of them, end at 40 + 128 * 16 = 2088.
    size_t instrumentsEnd =
        size_t{header.instrumentOffset} + size_t{header.instrumentCount} * instrumentSize;
    // The header is already filled in when this check fails, so its fields count only on true.
    return instrumentsEnd <= file.size() && header.musicOffset <= file.size();
}

}  // namespace fmdriver
