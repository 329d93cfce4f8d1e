// The mouse through its driver's service 0x33.
#include "platform/dos/console.h"
#include "platform/dos/dos.h"
#include "platform/dos/vga.h"
#include "platform/graphics/graph.h"
#include "pointer/pointer.h"

namespace pointer {

namespace {

// Requests to the driver travel one way: the function number goes in ax, callDriver raises this
// interrupt, and the answer is read from the registers it copies back.
constexpr uint8_t mouseService = 0x33;
constexpr uint16_t fnReset = 0, fnShow = 1, fnHide = 2, fnPosition = 3, fnSetPosition = 4;
constexpr int16_t fnPressCount = 5, fnReleaseCount = 6;
constexpr uint16_t biosVideoMode = 0x49;

// On a 320-pixel-wide screen the driver still counts x up to 640, so setPosition sends x 100 as
// 200 and getPosition turns 200 back into 100; y is never scaled.
bool narrowMode() {
    return platform::GetMaxX() == 319;
}

}  // namespace

int16_t readKeyCode() {
    auto first = static_cast<uint8_t>(platform::ReadKey());
    if (first != 0) return first;
    auto scan = static_cast<uint8_t>(platform::ReadKey());
    // Scan code 0x48 becomes 0x4800, which is keyUp, so extended keys cannot collide with
    // characters 1-255.
    return static_cast<int16_t>(static_cast<uint16_t>(scan) << 8);
}

Mouse::Mouse() : mousePresent(false) {}

void Mouse::callDriver(uint16_t &ax, uint16_t &bx, uint16_t &cx, uint16_t &dx) {
    platform::Registers regs;
    regs.ax = ax;
    regs.bx = bx;
    regs.cx = cx;
    regs.dx = dx;
    platform::Intr(mouseService, regs);
    ax = regs.ax;
    bx = regs.bx;
    cx = regs.cx;
    dx = regs.dx;
}

bool Mouse::initialise() {
    if (platform::GetGraphMode() == 0) platform::SetBiosDataByte(biosVideoMode, 6);
    if (!resetDriver()) return false;
    // Set before showCursor, which is virtual: PointerDevice's version checks this flag and would
    // toggle the drawn arrow while it is still false.
    mousePresent = true;
    showCursor();
    return true;
}

bool Mouse::resetDriver() {
    uint16_t ax = fnReset, bx = 0, cx = 0, dx = 0;
    callDriver(ax, bx, cx, dx);
    return ax != 0;
}

void Mouse::hideCursor() {
    uint16_t ax = fnHide, bx = 0, cx = 0, dx = 0;
    callDriver(ax, bx, cx, dx);
}

void Mouse::showCursor() {
    uint16_t ax = fnShow, bx = 0, cx = 0, dx = 0;
    callDriver(ax, bx, cx, dx);
}

void Mouse::setPosition(int16_t x, int16_t y) {
    uint16_t ax = fnSetPosition, bx = 0;
    auto cx = static_cast<uint16_t>(narrowMode() ? 2 * x : x);
    auto dx = static_cast<uint16_t>(y);
    callDriver(ax, bx, cx, dx);
}

void Mouse::getPosition(int16_t &x, int16_t &y) {
    uint16_t ax = fnPosition, bx = 0, cx = 0, dx = 0;
    callDriver(ax, bx, cx, dx);
    x = static_cast<int16_t>(cx);
    if (narrowMode()) x = static_cast<int16_t>(x / 2);
    y = static_cast<int16_t>(dx);
}

// Reading a count also clears it in the driver, so several presses since the last call give one
// true. With anyButton the left button is asked first, and a hit there leaves the right one's
// count for the next call.
bool Mouse::buttonCount(int16_t function, int16_t button) {
    for (uint16_t driverButton : {uint16_t{0}, uint16_t{1}}) {
        bool asked = button == anyButton || button == static_cast<int16_t>(driverButton);
        if (!asked) continue;
        uint16_t ax = static_cast<uint16_t>(function), bx = driverButton, cx = 0, dx = 0;
        callDriver(ax, bx, cx, dx);
        if (bx != 0) return true;
    }
    return false;
}

bool Mouse::buttonReleased(int16_t button) {
    return buttonCount(fnReleaseCount, button);
}

bool Mouse::buttonPressed(int16_t button) {
    return buttonCount(fnPressCount, button);
}

int16_t Mouse::pollEvent(int16_t button) {
    // A waiting key goes first; a click made meanwhile stays counted in the driver for a later
    // poll.
    if (platform::KeyPressed()) return readKeyCode();
    if (buttonPressed(button)) return clickEvent;
    return noEvent;
}

int16_t Mouse::waitEvent(int16_t button) {
    int16_t event = noEvent;
    while (event == noEvent) event = pollEvent(button);
    return event;
}

bool Mouse::pointInRect(int16_t x1, int16_t y1, int16_t x2, int16_t y2, int16_t x, int16_t y) {
    return x1 <= x && x <= x2 && y1 <= y && y <= y2;
}

}  // namespace pointer
