// The VGA hardware view: EGA information, register read-back, plane writes.
#include "platform/dos/vga.h"

#include <gtest/gtest.h>

#include "platform/boot/testing.h"
#include "platform/dos/dos.h"
#include "platform/graphics/graph.h"
#include "platform/graphics/screen.h"

namespace {

TEST(Vga, VideoBiosAnswersAsAColourEgaVga) {
    platform::testing::startScript("");
    platform::Registers regs;
    regs.setAh(0x12);
    regs.setBl(0x10);
    regs.setBh(0xFF);
    platform::Intr(0x10, regs);
    EXPECT_EQ(regs.bh(), 0);
    EXPECT_EQ(regs.bl(), 3);
    uint8_t info = platform::BiosDataByte(0x87);
    EXPECT_EQ(regs.bl(), (info >> 5) & 3);
}

TEST(Vga, BitMaskReadsBack) {
    platform::testing::startScript("");
    platform::PortOut(0x3CE, 8);
    platform::PortOut(0x3CF, 1);
    EXPECT_EQ(platform::PortIn(0x3CF), 1);
    platform::PortOut(0x3CF, 0xFF);
    EXPECT_EQ(platform::PortIn(0x3CF), 0xFF);
}

TEST(Vga, PlaneWritesSetTheMaskedBitsOfEachPixel) {
    platform::testing::startScript("");
    uint8_t *pixels = platform::screen::pixels();
    platform::PortOut(0x3C4, 2);
    platform::PortOut(0x3C5, 0x01);  // plane 0
    const uint8_t ones[] = {0xFF, 0x80};
    platform::WriteVideoMemory(80 * 3 + 1, ones, 2);  // row 3, pixels 8-23
    platform::PortOut(0x3C5, 0x0C);                   // planes 2 and 3
    const uint8_t pattern = 0xA0;                     // pixels 0 and 2 of the byte
    platform::WriteVideoMemory(80 * 3 + 1, &pattern, 1);
    const uint8_t *row = pixels + 3 * 640;
    EXPECT_EQ(row[7], 0);
    EXPECT_EQ(row[8], 13);  // 1 | 4 | 8
    EXPECT_EQ(row[9], 1);
    EXPECT_EQ(row[10], 13);
    EXPECT_EQ(row[16], 1);
    EXPECT_EQ(row[17], 0);
    platform::PortOut(0x3C5, 0x04);
    const uint8_t clear = 0;
    platform::WriteVideoMemory(80 * 3 + 1, &clear, 1);
    EXPECT_EQ(row[8], 9);  // plane 2 cleared, the others kept
}

TEST(Vga, WritesPastTheVisiblePageAreIgnored) {
    platform::testing::startScript("");
    platform::PortOut(0x3C4, 2);
    platform::PortOut(0x3C5, 0x0F);
    std::vector<uint8_t> bytes(200, 0xFF);
    platform::WriteVideoMemory(80 * 480 - 80, bytes.data(), bytes.size());
    platform::WriteVideoMemory(0x8000, bytes.data(), bytes.size());
    platform::WriteVideoMemory(0xFFF0, bytes.data(), bytes.size());
    EXPECT_EQ(platform::screen::pixels()[479 * 640 + 639], 15);
    EXPECT_EQ(platform::screen::pixels()[478 * 640 + 639], 0);
}

TEST(Vga, VideoModeByteFollowsTheGraphicsScreen) {
    platform::testing::startScript("");
    EXPECT_EQ(platform::BiosDataByte(0x49), 3);
    platform::RegisterBGIdriver(platform::EgaVgaDriverProc());
    int driver = platform::VGA, mode = platform::VGAHi;
    platform::InitGraph(driver, mode, "");
    ASSERT_EQ(platform::GraphResult(), platform::grOk);
    EXPECT_EQ(platform::BiosDataByte(0x49), 0x12);
    platform::CloseGraph();
    EXPECT_EQ(platform::BiosDataByte(0x49), 3);
}

}  // namespace
