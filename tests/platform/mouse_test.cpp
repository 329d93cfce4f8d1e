// The mouse driver service: reset, hide counter, press and release counting.
#include <gtest/gtest.h>

#include <cstdlib>

#include "platform/backend/backend.h"
#include "platform/boot/testing.h"
#include "platform/dos/console.h"
#include "platform/dos/dos.h"

namespace {

// Calls the mouse driver through interrupt 0x33 as a DOS program would, with the function number
// in ax, and checks the registers that come back or the driver's state. Each test starts its own
// script, which supplies the mouse input, and then calls function 0 to reset the driver before
// using the others.
platform::Registers call(uint16_t function, uint16_t bx = 0, uint16_t cx = 0, uint16_t dx = 0) {
    platform::Registers regs;
    regs.ax = function;
    regs.bx = bx;
    regs.cx = cx;
    regs.dx = dx;
    platform::Intr(0x33, regs);
    return regs;
}

TEST(MouseDriver, ResetAnswersPresentWithTwoButtons) {
    platform::testing::startScript("");
    platform::Registers regs = call(0);
    EXPECT_EQ(regs.ax, 0xFFFF);
    EXPECT_EQ(regs.bx, 2);
}

TEST(MouseDriver, NoneInTheEnvironmentMeansNoDriver) {
    // The variable is set before the script starts and removed straight after the call, so later
    // tests find a mouse again.
    setenv("VERBORA_MOUSE", "none", 1);
    platform::testing::startScript("click 3 3\n");
    platform::Registers regs = call(0);
    unsetenv("VERBORA_MOUSE");
    EXPECT_EQ(regs.ax, 0);
}

TEST(MouseDriver, CursorShowsOnlyWhenTheHideCounterIsZero) {
    platform::testing::startScript("");
    call(0);
    auto &mouse = platform::detail::mouseState();
    // A reset leaves the cursor hidden at -1. Function 1 counts up but stops at 0, function 2
    // counts down without that stop, so two hides need two shows.
    EXPECT_EQ(mouse.hideCounter, -1);
    call(1);
    EXPECT_EQ(mouse.hideCounter, 0);
    call(1);  // showing a shown cursor keeps the counter at 0
    EXPECT_EQ(mouse.hideCounter, 0);
    call(2);
    call(2);
    EXPECT_EQ(mouse.hideCounter, -2);
    call(1);
    EXPECT_EQ(mouse.hideCounter, -1);
}

TEST(MouseDriver, PressesAndReleasesAreCountedPerButtonAndCleared) {
    platform::testing::setHaltThrows(true);
    platform::testing::startScript(
        "click 10 11\nclick 20 21\nrclick 30 31\nwait 1\nwait 1\nwait 1\n");
    call(0);
    // Let all three clicks in: each waits until the input before it has lain long enough.
    while (platform::detail::mouseState().presses[1] == 0) platform::KeyPressed();
    // Function 5 reports presses and function 6 releases of the button in bx, 0 for left and 1 for
    // right. The answer holds the count and the last position, and reading sets that button's
    // count to 0.
    platform::Registers left = call(5, 0);
    EXPECT_EQ(left.bx, 2);
    EXPECT_EQ(left.cx, 20);  // where the last press was
    EXPECT_EQ(left.dx, 21);
    EXPECT_EQ(call(5, 0).bx, 0);
    platform::Registers leftUp = call(6, 0);
    EXPECT_EQ(leftUp.bx, 2);
    EXPECT_EQ(leftUp.cx, 20);
    platform::Registers right = call(5, 1);
    EXPECT_EQ(right.bx, 1);
    EXPECT_EQ(right.cx, 30);
    EXPECT_EQ(call(6, 1).bx, 1);
    EXPECT_EQ(call(6, 1).bx, 0);
    // Function 3 gives the present position and the buttons held down, so bx is 0 once all clicks
    // are released.
    platform::Registers status = call(3);
    EXPECT_EQ(status.cx, 30);
    EXPECT_EQ(status.dx, 31);
    EXPECT_EQ(status.bx, 0);
    platform::testing::setHaltThrows(false);
}

TEST(MouseDriver, SetPositionClampsToTheScreen) {
    platform::testing::startScript("wait 1\n");
    call(0);
    // As an unsigned register value -5 is 65531; the driver must read it as signed to clamp y to 0
    // and not to the bottom edge.
    call(4, 0, 700, static_cast<uint16_t>(-5));
    auto &mouse = platform::detail::mouseState();
    EXPECT_EQ(mouse.x, 639);
    EXPECT_EQ(mouse.y, 0);
}

}  // namespace
