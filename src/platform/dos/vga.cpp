// The VGA hardware as the picture module and the adapter check see it: the
// sequencer and graphics-controller registers, the planes of video memory
// over the framebuffer, the video BIOS's EGA information call and the BIOS
// data bytes at 0040:xxxx.
#include "platform/dos/vga.h"

#include <algorithm>
#include <array>
#include <cstring>

#include "platform/backend/backend.h"
#include "platform/dos/dos_internal.h"
#include "platform/dos/machine.h"
#include "platform/dos/test_hooks.h"
#include "platform/graphics/planar.h"
#include "platform/graphics/screen.h"

namespace platform {

namespace {

constexpr uint16_t sequencerIndexPort = 0x3C4, sequencerDataPort = 0x3C5;
constexpr uint16_t graphicsIndexPort = 0x3CE, graphicsDataPort = 0x3CF;
constexpr uint8_t mapMaskRegister = 2;
constexpr uint8_t bytesPerRow = screen::Width / 8;
constexpr std::size_t planeBytes = static_cast<std::size_t>(bytesPerRow) * screen::Height;
static_assert(planeBytes == testing::BarePlaneBytes);

int rowOf(std::size_t address) {
    return static_cast<int>(address / bytesPerRow);
}

constexpr uint16_t videoModeByte = 0x49, egaInfoByte = 0x87;
constexpr uint8_t textMode = 0x03, vgaHiMode = 0x12, egaInfo = 0x60;

struct VgaState {
    std::array<uint8_t, 8> sequencer{0, 0, 0x0F, 0, 0, 0, 0, 0};
    std::array<uint8_t, 16> graphics{0, 0, 0, 0, 0, 0, 0, 0, 0xFF, 0, 0, 0, 0, 0, 0, 0};
    uint8_t sequencerIndex = 0, graphicsIndex = 0;
    std::array<uint8_t, 256> biosData{};
};

VgaState freshState() {
    VgaState fresh;
    fresh.biosData[videoModeByte] = textMode;
    fresh.biosData[egaInfoByte] = egaInfo;
    return fresh;
}

VgaState &vga() {
    static VgaState current = freshState();
    return current;
}

testing::BarePlanes *barePlanes = nullptr;

// The eight pixels of BITS: in each enabled plane a set bit sets the pixel's
// plane bit, a clear one clears it.
void writePlaneByte(std::size_t offset, uint8_t bits, uint8_t planes) {
    uint8_t *pixel =
        screen::pixels() + (offset / bytesPerRow) * screen::Width + (offset % bytesPerRow) * 8;
    uint64_t enabled = planes * planar::lowBits, set = planar::spread(bits) * 0xFF;
    uint64_t word = planar::load(pixel);
    word = ((word & ~enabled) | (set & enabled)) & (0x0F * planar::lowBits);
    planar::store(pixel, word);
}

// The bytes as they are, into every enabled plane of the bare planes.
void writeBarePlanes(std::size_t offset, const uint8_t *bytes, std::size_t count, uint8_t planes) {
    if (offset >= planeBytes) return;
    count = std::min(count, planeBytes - offset);
    for (std::size_t plane = 0; plane < barePlanes->size(); ++plane) {
        if (planes & (1u << plane)) std::memcpy((*barePlanes)[plane].data() + offset, bytes, count);
    }
}

}  // namespace

void PortOut(uint16_t port, uint8_t value) {
    auto &state = vga();
    switch (port) {
        case sequencerIndexPort:
            state.sequencerIndex = value & 0x07;
            break;
        case sequencerDataPort:
            state.sequencer[state.sequencerIndex] = value;
            break;
        case graphicsIndexPort:
            state.graphicsIndex = value & 0x0F;
            break;
        case graphicsDataPort:
            state.graphics[state.graphicsIndex] = value;
            break;
        default:
            break;
    }
}

uint8_t PortIn(uint16_t port) {
    const auto &state = vga();
    switch (port) {
        case sequencerIndexPort:
            return state.sequencerIndex;
        case sequencerDataPort:
            return state.sequencer[state.sequencerIndex];
        case graphicsIndexPort:
            return state.graphicsIndex;
        case graphicsDataPort:
            return state.graphics[state.graphicsIndex];
        default:
            return 0xFF;
    }
}

void WriteVideoMemory(uint16_t offset, const uint8_t *bytes, std::size_t count) {
    if (!bytes || count == 0) return;
    uint8_t planes = vga().sequencer[mapMaskRegister] & 0x0F;
    if (barePlanes) return writeBarePlanes(offset, bytes, count, planes);
    // Page 1 and beyond stay off-screen.
    std::size_t first = offset, end = std::min(first + count, planeBytes);
    for (std::size_t address = first; address < end; ++address) {
        if (planes) writePlaneByte(address, bytes[address - first], planes);
    }
    if (first < end) screen::markChanged(0, rowOf(first), screen::Width - 1, rowOf(end - 1));
}

uint8_t BiosDataByte(uint16_t offset) {
    return offset < 256 ? vga().biosData[offset] : 0;
}

void SetBiosDataByte(uint16_t offset, uint8_t value) {
    if (offset < 256) vga().biosData[offset] = value;
}

}  // namespace platform

namespace platform::detail {

// Video BIOS: only AH = 0x12, BL = 0x10 (EGA information) is served: a colour
// EGA/VGA with 256K and the usual switch settings.
void videoBiosService(Registers &regs) {
    if (regs.ah() != 0x12 || regs.bl() != 0x10) return;
    regs.setBh(0);
    regs.setBl(3);
    regs.cx = 0x0009;
}

void setVideoModeByte(bool graphics) {
    SetBiosDataByte(videoModeByte, graphics ? vgaHiMode : textMode);
}

int openGraphicsScreen(std::string &reason) {
    int result = backend().openScreen(reason);
    if (result == 0) setVideoModeByte(true);
    return result;
}

void closeGraphicsScreen() {
    backend().closeScreen();
    setVideoModeByte(false);
}

void resetVga() {
    vga() = freshState();
    barePlanes = nullptr;
}

}  // namespace platform::detail

namespace platform::testing {

void useBarePlanes(BarePlanes *planes) {
    barePlanes = planes;
}

}  // namespace platform::testing
