// The keyboard standing in for a mouse: an arrow drawn by the program, moved
// by the cursor keys of the numeric pad, with Ins and Del as the buttons.
#include <algorithm>
#include <new>

#include "platform/dos/console.h"
#include "platform/graphics/graph.h"
#include "pointer/pointer.h"

namespace pointer {

namespace {

bool imageMemoryExhausted = false;

struct ArrowLine {
    int8_t a, b, c, d;
};

// The white body first, then the black outline, each from (x + a, y + b) to
// (x + c, y + d).
constexpr ArrowLine whiteLines[] = {
    {1, 1, 11, 11}, {2, 1, 11, 10}, {1, 2, 10, 11}, {2, 1, 2, 8},  {1, 1, 1, 8},  {1, 1, 8, 1},
    {1, 2, 8, 2},   {1, 3, 8, 3},   {3, 1, 3, 8},   {3, 1, 11, 9}, {1, 3, 9, 11},
};
constexpr ArrowLine blackLines[] = {
    {5, 3, 8, 3}, {3, 5, 3, 8}, {5, 3, 11, 9}, {3, 5, 9, 11},
    {1, 1, 1, 8}, {1, 1, 8, 1}, {1, 8, 3, 8},  {8, 1, 8, 3},
};

void drawLines(int x, int y, const ArrowLine *lines, int count) {
    for (int i = 0; i < count; ++i) {
        const ArrowLine &l = lines[i];
        platform::Line(x + l.a, y + l.b, x + l.c, y + l.d);
    }
}

int16_t clampedMove(int16_t value, int16_t delta, int16_t low, int16_t high) {
    int moved = value + delta;
    if (delta < 0) return static_cast<int16_t>(std::max<int>(moved, low));
    return static_cast<int16_t>(std::min<int>(moved, high));
}

}  // namespace

void drawArrow(int x, int y) {
    platform::SetLineStyle(platform::SolidLn, 0, platform::NormWidth);
    platform::SetColor(platform::GetMaxColor());
    drawLines(x, y, whiteLines, static_cast<int>(std::size(whiteLines)));
    platform::SetColor(platform::Black);
    drawLines(x, y, blackLines, static_cast<int>(std::size(blackLines)));
}

void PointerDevice::resetEmulationState() {
    step = initialStep;
    minX = 0;
    maxX = static_cast<int16_t>(platform::GetMaxX() - 1);
    maxY = static_cast<int16_t>(platform::GetMaxY() - 1);
    minY = 0;
    cursorX = static_cast<int16_t>(maxX / 2);
    cursorY = static_cast<int16_t>(maxY / 2);
    leftDown = false;
    rightDown = false;
    keyboardForced = false;
    leftPresses = rightPresses = leftReleases = rightReleases = 0;
}

bool PointerDevice::obtainSavedImage() {
    if (savedImage) return true;
    if (imageMemoryExhausted) return false;
    unsigned size = platform::ImageSize(0, 0, arrowBoxWidth, arrowBoxHeight);
    savedImage.reset(new (std::nothrow) uint8_t[size]);
    return savedImage != nullptr;
}

void PointerDevice::setUpEmulation() {
    // An arrow still on the screen from an earlier set-up goes first, so a
    // second set-up leaves no stray copy behind.
    if (arrowDrawn && emulating()) toggleArrow();
    resetEmulationState();
    if (!obtainSavedImage()) {
        platform::CloseGraph();
        platform::WriteLn("Not enough memory for program.");
        platform::Halt(1);
    }
    arrowDrawn = false;
    showCursor();
}

// The part of the box beyond the screen's right or bottom edge (or left and
// top, after a setPosition outside the bounds) is neither saved nor restored.
void PointerDevice::saveUnderArrow() {
    int left = std::max<int>(cursorX, 0);
    int top = std::max<int>(cursorY, 0);
    int right = std::min<int>(cursorX + arrowBoxWidth, platform::GetMaxX());
    int bottom = std::min<int>(cursorY + arrowBoxHeight, platform::GetMaxY());
    savedAny = left <= right && top <= bottom;
    if (!savedAny) return;
    savedLeft = static_cast<int16_t>(left);
    savedTop = static_cast<int16_t>(top);
    platform::GetImage(left, top, right, bottom, savedImage.get());
}

void PointerDevice::restoreUnderArrow() {
    if (savedAny) platform::PutImage(savedLeft, savedTop, savedImage.get(), platform::NormalPut);
}

void PointerDevice::toggleArrow() {
    if (!savedImage) return;  // nothing set up yet: there is nowhere to save to
    platform::ViewPortType port;
    platform::GetViewSettings(port);
    int oldX = platform::GetX();
    int oldY = platform::GetY();
    platform::SetViewPort(0, 0, platform::GetMaxX(), platform::GetMaxY(), true);
    if (arrowDrawn) {
        restoreUnderArrow();
        arrowDrawn = false;
    } else {
        saveUnderArrow();
        drawArrow(cursorX, cursorY);
        arrowDrawn = true;
    }
    platform::SetViewPort(port.x1, port.y1, port.x2, port.y2, port.clip);
    platform::MoveTo(oldX, oldY);
}

bool PointerDevice::moveByKey(int16_t key) {
    const int16_t up = static_cast<int16_t>(-step), down = step;
    switch (key) {
        case keyUp:
            cursorY = clampedMove(cursorY, up, minY, maxY);
            break;
        case keyDown:
            cursorY = clampedMove(cursorY, down, minY, maxY);
            break;
        case keyLeft:
            cursorX = clampedMove(cursorX, up, minX, maxX);
            break;
        case keyRight:
            cursorX = clampedMove(cursorX, down, minX, maxX);
            break;
        case keyHome:
            return moveByKey(keyUp) && moveByKey(keyLeft);
        case keyPgUp:
            return moveByKey(keyUp) && moveByKey(keyRight);
        case keyEnd:
            return moveByKey(keyDown) && moveByKey(keyLeft);
        case keyPgDn:
            return moveByKey(keyDown) && moveByKey(keyRight);
        case '+':
            step = static_cast<int16_t>(std::min<int>(step + stepChange, maxStep));
            break;
        case '-':
            step = step > 7 ? static_cast<int16_t>(step - stepChange) : smallestStep;
            break;
        default:
            return false;
    }
    return true;
}

// Ins and Del: one press is one click whatever state it leaves. When the
// screen asks for the other button, the press or release is counted for later.
int16_t PointerDevice::buttonKey(bool &down, int16_t &presses, int16_t &releases, bool asked) {
    down = !down;
    showCursor();
    if (asked) return clickEvent;
    if (down) {
        ++presses;
    } else {
        ++releases;
    }
    return noEvent;
}

int16_t PointerDevice::pollKeyboard(int16_t button) {
    if (!platform::KeyPressedBeforeIdle()) return noEvent;
    int16_t key = readKeyCode();
    hideCursor();
    if (key == keyIns)
        return buttonKey(leftDown, leftPresses, leftReleases, detail::asksLeft(button));
    if (key == keyDel)
        return buttonKey(rightDown, rightPresses, rightReleases, detail::asksRight(button));
    bool handled = moveByKey(key);
    showCursor();
    return handled ? noEvent : key;
}

}  // namespace pointer

namespace pointer::detail {

void setImageMemoryExhausted(bool exhausted) {
    imageMemoryExhausted = exhausted;
}

}  // namespace pointer::detail
