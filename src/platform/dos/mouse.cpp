// The mouse driver's service 0x33, functions 0-6: reset and detect, show and
// hide with the driver's hide counter, position, set position, and press and
// release counts per button.
#include "platform/backend/backend.h"
#include "platform/dos/dos_internal.h"
#include "platform/dos/machine.h"

namespace platform::detail {

namespace {

constexpr int driverButtons = 2;

uint16_t buttonBits(const MouseState &mouse) {
    return static_cast<uint16_t>((mouse.down[0] ? 1 : 0) | (mouse.down[1] ? 2 : 0));
}

void resetDriver(Registers &regs) {
    auto &mouse = mouseState();
    bool wasShown = mouse.hideCounter == 0;
    MouseState fresh;
    if (!backend().virtualTime()) {
        fresh.x = mouse.x;  // the window's pointer stays where the player left it
        fresh.y = mouse.y;
    }
    mouse = fresh;
    if (wasShown) backend().cursorShown(false);
    regs.ax = 0xFFFF;
    regs.bx = driverButtons;
}

void showCursor() {
    auto &mouse = mouseState();
    if (mouse.hideCounter >= 0) return;
    if (++mouse.hideCounter == 0) backend().cursorShown(true);
}

void hideCursor() {
    auto &mouse = mouseState();
    if (mouse.hideCounter == -32768) return;
    if (mouse.hideCounter-- == 0) backend().cursorShown(false);
}

// Reading the position is no wait for input: it pumps the backend but never
// lets a script run its next command, so a screen acts on an event before the
// script moves on.
void readStatus(Registers &regs) {
    backend().beginPoll();
    const auto &mouse = mouseState();
    regs.bx = buttonBits(mouse);
    regs.cx = static_cast<uint16_t>(mouse.x);
    regs.dx = static_cast<uint16_t>(mouse.y);
}

void setPosition(const Registers &regs) {
    mouseMoveTo(static_cast<int16_t>(regs.cx), static_cast<int16_t>(regs.dx));
    backend().warpPointer(mouseState().x, mouseState().y);
}

// Function 5 (presses) or 6 (releases) for the button in BX.
void buttonCount(Registers &regs, bool presses) {
    auto &mouse = mouseState();
    int button = regs.bx;
    if (button >= driverButtons) {
        regs.ax = buttonBits(mouse);
        regs.bx = regs.cx = regs.dx = 0;
        return;
    }
    auto &poller = backend();
    poller.beginPoll();
    uint16_t &count = presses ? mouse.presses[button] : mouse.releases[button];
    if (count != 0)
        poller.foundInput();
    else
        poller.emptyPoll();
    regs.ax = buttonBits(mouse);
    regs.bx = count;
    regs.cx = static_cast<uint16_t>(presses ? mouse.pressX[button] : mouse.releaseX[button]);
    regs.dx = static_cast<uint16_t>(presses ? mouse.pressY[button] : mouse.releaseY[button]);
    count = 0;
}

}  // namespace

void mouseService(Registers &regs) {
    if (!settings().mousePresent) {
        if (regs.ax == 0) regs.bx = 0;
        return;  // no driver: a reset leaves AX = 0, nothing else answers
    }
    switch (regs.ax) {
        case 0:
            resetDriver(regs);
            break;
        case 1:
            showCursor();
            break;
        case 2:
            hideCursor();
            break;
        case 3:
            readStatus(regs);
            break;
        case 4:
            setPosition(regs);
            break;
        case 5:
            buttonCount(regs, true);
            break;
        case 6:
            buttonCount(regs, false);
            break;
        default:
            break;
    }
}

}  // namespace platform::detail
