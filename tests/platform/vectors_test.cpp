// The driver vectors 0x80-0xBF: reading a vector, emulated memory and driver
// calls, against a stand-in driver and (once built) the real one.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <chrono>
#include <cstring>
#include <filesystem>

#include "fmdriver/protocol/protocol.h"
#include "platform/boot/testing.h"
#include "platform/dos/dos.h"
#include "platform/dos/memory_internal.h"
#include "platform/dos/vectors_internal.h"
#include "tests/sound/fake_driver.h"

namespace {

using platform::FarPointer;
using platform::Registers;

std::string bytesAt(FarPointer address, std::size_t count) {
    std::string bytes(count, '?');
    platform::ReadMemory(address, bytes.data(), count);
    return bytes;
}

FarPointer plus(FarPointer address, uint16_t offset) {
    return {address.segment, static_cast<uint16_t>(address.offset + offset)};
}

Registers call(uint16_t bx, uint16_t ax = 0, uint16_t cx = 0, uint16_t dx = 0) {
    Registers regs;
    regs.bx = bx;
    regs.ax = ax;
    regs.cx = cx;
    regs.dx = dx;
    return regs;
}

class VectorsTest : public ::testing::Test {
protected:
    void SetUp() override { platform::testing::startScript(""); }
    void TearDown() override { platform::detail::resetVectorsAndMemory(); }

    fake::RuntimeDirectory runtime_;
    fake::FakeDriver driver_{0x8A};
};

TEST_F(VectorsTest, TheDriversVectorShowsItsIdentification) {
    FarPointer vector = platform::GetIntVec(0x8A);
    EXPECT_NE(vector.segment, 0);
    EXPECT_EQ(bytesAt(plus(vector, 0x103), 5), "FMDRV");
    EXPECT_EQ(bytesAt(plus(vector, 0x100), 3), std::string(3, '\0'));
}

TEST_F(VectorsTest, VectorsNobodyHoldsPointNowhereAndReadAsZeros) {
    for (uint8_t v : {0x80, 0x8B, 0xBF, 0x10, 0x33, 0xC0}) {
        FarPointer vector = platform::GetIntVec(v);
        EXPECT_EQ(vector.segment, 0) << int(v);
        EXPECT_EQ(vector.offset, 0) << int(v);
        EXPECT_EQ(bytesAt(plus(vector, 0x103), 5), std::string(5, '\0'));
    }
}

TEST_F(VectorsTest, ReadingTheVectorAgainKeepsTheConnection) {
    platform::GetIntVec(0x8A);
    platform::GetIntVec(0x8A);
    Registers regs = call(8);
    platform::Intr(0x8A, regs);
    EXPECT_EQ(driver_.connectionsAccepted(), 1);
}

TEST_F(VectorsTest, ACallSendsTheRegistersAndAnswersTheDriversAx) {
    driver_.answer(0, 0x010A);
    Registers regs = call(0, 0x1111, 0x2222, 0x3333);
    platform::Intr(0x8A, regs);
    EXPECT_EQ(regs.ax, 0x010A);
    ASSERT_EQ(driver_.calls().size(), 1u);
    fake::DriverCall sent = driver_.calls()[0];
    EXPECT_EQ(sent.ax, 0x1111);
    EXPECT_EQ(sent.cx, 0x2222);
    EXPECT_EQ(sent.dx, 0x3333);
    EXPECT_TRUE(sent.payload.empty());
}

TEST_F(VectorsTest, InstrumentsAndMusicGoWithTheBytesBehindTheAddress) {
    uint16_t segment = 0;
    ASSERT_EQ(platform::AllocateBlock(100, segment), 0);  // 7 paragraphs: 112 bytes
    uint8_t *block = platform::BlockPointer(segment);
    for (int i = 0; i < 112; ++i) block[i] = static_cast<uint8_t>(i);

    Registers instruments = call(2, 8, 2, segment);
    platform::Intr(0x8A, instruments);
    Registers music = call(6, 40, 0, segment);
    platform::Intr(0x8A, music);

    auto calls = driver_.calls();
    ASSERT_EQ(calls.size(), 2u);
    ASSERT_EQ(calls[0].payload.size(), 32u);
    EXPECT_EQ(calls[0].payload.front(), 8);
    EXPECT_EQ(calls[0].payload.back(), 39);
    ASSERT_EQ(calls[1].payload.size(), 72u);
    EXPECT_EQ(calls[1].payload.front(), 40);
    EXPECT_EQ(calls[1].payload.back(), 111);
}

TEST_F(VectorsTest, AddressesOutsideProgramMemoryAreRefusedWithoutADriverCall) {
    uint16_t segment = 0;
    ASSERT_EQ(platform::AllocateBlock(32, segment), 0);
    for (Registers regs : {call(2, 0, 3, segment), call(6, 0, 0, 0x9F00), call(1, 0, 0, 0x9F00),
                           call(2, 0, 300, segment)}) {
        platform::Intr(0x8A, regs);
        EXPECT_EQ(regs.ax, fmdriver::protocol::errorAnswer);
    }
    EXPECT_TRUE(driver_.calls().empty());
}

TEST_F(VectorsTest, TheStatusByteIsSharedWithTheDriver) {
    uint16_t segment = 0;
    ASSERT_EQ(platform::AllocateBlock(16, segment), 0);
    Registers regs = call(1, 5, 0, segment);
    platform::Intr(0x8A, regs);
    ASSERT_EQ(driver_.calls().size(), 1u);
    fake::DriverCall sent = driver_.calls()[0];
    EXPECT_TRUE(sent.gotDescriptor);
    std::size_t offset = 0;
    ASSERT_TRUE(platform::detail::arenaOffset({segment, 5}, offset));
    EXPECT_EQ(sent.statusOffset, offset);

    driver_.setStatus(0x42);
    EXPECT_EQ(platform::BlockPointer(segment)[5], 0x42);
    EXPECT_EQ(bytesAt({segment, 5}, 1), "\x42");

    Registers withdraw = call(1);
    platform::Intr(0x8A, withdraw);
    EXPECT_FALSE(driver_.calls().back().gotDescriptor);
}

TEST_F(VectorsTest, ABrokenConnectionAnswersAnErrorAndIsMadeAgain) {
    driver_.hangUpOn(9);
    Registers broken = call(9);
    platform::Intr(0x8A, broken);
    EXPECT_EQ(broken.ax, fmdriver::protocol::errorAnswer);
    Registers next = call(8);
    platform::Intr(0x8A, next);
    EXPECT_EQ(next.ax, 0);
    EXPECT_EQ(driver_.connectionsAccepted(), 2);
}

TEST_F(VectorsTest, ACallThroughAnEmptyVectorLeavesTheRegisters) {
    Registers regs = call(8, 0x1234);
    platform::Intr(0x8B, regs);
    EXPECT_EQ(regs.ax, 0x1234);
}

TEST(VectorsSilent, AListenerThatNeverGreetsIsNoDriverAndDoesNotHang) {
    fake::RuntimeDirectory runtime;
    fake::FakeDriver mute(0x90, "FMDRV", false);
    platform::testing::startScript("");
    auto start = std::chrono::steady_clock::now();
    FarPointer vector = platform::GetIntVec(0x90);
    auto waited = std::chrono::steady_clock::now() - start;
    EXPECT_EQ(vector.segment, 0);
    EXPECT_LT(waited, std::chrono::seconds(3));
    platform::detail::resetVectorsAndMemory();
}

TEST(VectorsMemory, ReadMemoryCopiesFromBlocksAndStopsAtTheirEnd) {
    platform::testing::startScript("");
    uint16_t segment = 0;
    ASSERT_EQ(platform::AllocateBlock(16, segment), 0);
    std::memcpy(platform::BlockPointer(segment), "0123456789ABCDEF", 16);
    char out[8];
    EXPECT_EQ(platform::ReadMemory({segment, 12}, out, sizeof out), 4u);
    EXPECT_EQ(std::string(out, 8), std::string("CDEF\0\0\0\0", 8));
    EXPECT_EQ(platform::ReadMemory({segment, 16}, out, 1), 0u);
}

TEST(VectorsMemory, AddressOfGivesAStableReadableAddress) {
    platform::testing::startScript("");
    char object[6] = "hello";
    FarPointer first = platform::AddressOf(object, sizeof object);
    FarPointer again = platform::AddressOf(object, sizeof object);
    EXPECT_EQ(first.segment, again.segment);
    EXPECT_EQ(first.offset, again.offset);
    EXPECT_NE(first.segment, 0);
    EXPECT_EQ(bytesAt(plus(first, 1), 4), "ello");
}

// The real driver program, once it is built next to the game.
TEST(VectorsRealDriver, TheResidentDriverIsFoundAndAnswers) {
    std::string program = VERBORA_GAME_DIR "/sbfmdrv.com";
    if (!std::filesystem::exists(program)) GTEST_SKIP() << "sbfmdrv.com not built";
    fake::RuntimeDirectory runtime;
    setenv("SBFMDRV_OUTPUT", "null", 1);
    platform::testing::startScript("");
    platform::Exec(program, "");
    ASSERT_EQ(platform::DosError, 0);
    int found = 0;
    for (int v = 0x80; v <= 0xBF && !found; ++v) {
        FarPointer vector = platform::GetIntVec(static_cast<uint8_t>(v));
        if (bytesAt(plus(vector, 0x103), 5) == "FMDRV") found = v;
    }
    ASSERT_NE(found, 0);
    Registers reset = call(8, 0xFFFF);
    platform::Intr(static_cast<uint8_t>(found), reset);
    EXPECT_EQ(reset.ax, 0);
    Registers unknown = call(200);
    platform::Intr(static_cast<uint8_t>(found), unknown);
    EXPECT_EQ(unknown.ax, fmdriver::protocol::errorAnswer);
    platform::detail::resetVectorsAndMemory();
    platform::Exec(program, "/u");
    unsetenv("SBFMDRV_OUTPUT");
}

}  // namespace
