// PointerDevice: each operation goes to the driver while one answers and the
// keyboard is not forced, and to the keyboard emulation otherwise.
#include "platform/dos/console.h"
#include "pointer/pointer.h"

namespace pointer {

PointerDevice pointerDevice;

bool PointerDevice::initialise() {
    if (Mouse::initialise() && !keyboardForced) return true;
    setUpEmulation();
    return false;
}

void PointerDevice::hideCursor() {
    if (emulating()) {
        toggleArrow();
    } else {
        Mouse::hideCursor();
    }
}

void PointerDevice::showCursor() {
    if (emulating()) {
        toggleArrow();
    } else {
        Mouse::showCursor();
    }
}

void PointerDevice::setPosition(int16_t x, int16_t y) {
    if (mousePresent) {
        Mouse::setPosition(x, y);
        return;
    }
    // The arrow moves with the position when it is shown; a hidden arrow is
    // not drawn (toggling it would put one place's background at another).
    bool shown = arrowDrawn;
    if (shown) toggleArrow();
    cursorX = x;
    cursorY = y;
    if (shown) toggleArrow();
}

void PointerDevice::getPosition(int16_t &x, int16_t &y) {
    if (!emulating()) {
        Mouse::getPosition(x, y);
        return;
    }
    x = cursorX;
    y = cursorY;
}

bool PointerDevice::buttonReleased(int16_t button) {
    if (!emulating()) return Mouse::buttonReleased(button);
    if (detail::asksLeft(button) && leftReleases > 0) {
        --leftReleases;
        return true;
    }
    if (detail::asksRight(button) && rightReleases > 0) {
        --rightReleases;
        return true;
    }
    return false;
}

bool PointerDevice::buttonPressed(int16_t button) {
    if (!emulating()) return Mouse::buttonPressed(button);
    if (detail::asksLeft(button) && leftPresses > 0) {
        --leftPresses;
        return true;
    }
    if (detail::asksRight(button) && rightPresses > 0) {
        --rightPresses;
        return true;
    }
    return pollKeyboard(button) == clickEvent;
}

int16_t PointerDevice::pollEvent(int16_t button) {
    if (!emulating()) return Mouse::pollEvent(button);
    return pollKeyboard(button);
}

void PointerDevice::forceKeyboard() {
    keyboardForced = true;
    // The emulation's state and buffer must exist before anything is drawn;
    // the arrow itself comes with the next showCursor.
    if (!savedImage) {
        resetEmulationState();
        keyboardForced = true;
        obtainSavedImage();
        arrowDrawn = false;
    }
}

}  // namespace pointer
