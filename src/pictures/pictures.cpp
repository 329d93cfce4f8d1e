/*
 * Probes the display adapter and shows PCX pictures full screen. detectAdapter sets the two flags
 * from a BIOS call and a register read-back; showPicture depends on vgaPresent, so without an
 * earlier successful detection it halts the program. A picture object lives for one showPicture
 * call, and its status field carries the outcome of the load back.
 */
#include "pictures/pictures.h"

#include "pictures/pcx_picture.h"
#include "pictures/vga_registers.h"
#include "platform/dos/console.h"
#include "platform/dos/dos.h"
#include "platform/dos/vga.h"
#include "platform/graphics/graph.h"

namespace pictures {

bool egaVgaPresent = false;
bool vgaPresent = false;

namespace {

constexpr uint16_t EgaInfoByte = 0x87;  // 0040:0087
constexpr std::size_t MaxPictureName = 79;

// Video BIOS function 0x12, BL = 0x10: the EGA information of the adapter.
bool biosAnswersAsEga() {
    uint8_t info = platform::BiosDataByte(EgaInfoByte);
    platform::Registers regs;
    regs.setAh(0x12);
    regs.setBl(0x10);
    regs.setBh(0xFF);
    platform::Intr(0x10, regs);
    // A BIOS without this function leaves BL at 0x10 and BH at 0xFF; neither can equal a two-bit
    // or one-bit field, so all three tests fail.
    return regs.bl() == ((info >> 5) & 3) || regs.bh() == ((info >> 1) & 1) || regs.bh() != 0xFF;
}

// Only a VGA lets the graphics controller's bit mask be read back.
bool bitMaskReadsBack() {
    setBitMask(1);
    // setBitMask leaves the index port on the bit mask register, so this read reaches it.
    return platform::PortIn(GraphicsDataPort) == 1;
}

}  // namespace

bool detectAdapter() {
    if (!biosAnswersAsEga()) return false;
    egaVgaPresent = true;
    vgaPresent = bitMaskReadsBack();
    // The probe left only bit 0 writable; open all eight again.
    setBitMask(0xFF);
    return true;
}

bool showPicture(std::string_view fileName) {
    fileName = fileName.substr(0, MaxPictureName);
    bool result = true;
    std::unique_ptr<PcxPicture> picture;
    if (vgaPresent) picture = PcxPicture::construct();
    if (!picture) platform::Halt(0);
    picture->load(fileName);
    if (picture->status != pcxOk) result = false;
    picture.reset();
    platform::PaletteType palette;
    platform::GetDefaultPalette(palette);
    platform::SetAllPalette(palette);
    return result;
}

void boardLoadFailed() {
    platform::WriteLn("Can not load board, aborting ...");
    platform::CloseGraph();
    platform::Halt(1);
}

}  // namespace pictures
