// The one pointer every screen works with: the mouse through its driver
// (interrupt 0x33), or, when no driver answers, the keyboard standing in for
// it with an arrow drawn by the program.
#pragma once

#include <cstdint>
#include <memory>

namespace pointer {

// Button codes where a button is asked for. 0 and 1 are the driver's own.
constexpr int16_t leftButton = 0;
constexpr int16_t rightButton = 1;
constexpr int16_t anyButton = 2;

// Event values: 0 nothing, -1 the asked button was pressed, 1-255 a key's
// character, scan code * 256 an extended key.
constexpr int16_t noEvent = 0;
constexpr int16_t clickEvent = -1;

// The emulated arrow's box and its step sizes.
constexpr int16_t arrowBoxWidth = 12;
constexpr int16_t arrowBoxHeight = 12;
constexpr int16_t maxStep = 64;
constexpr int16_t initialStep = 25;
constexpr int16_t stepChange = 6;
constexpr int16_t smallestStep = 1;

// Extended key values the emulation acts on.
constexpr int16_t keyUp = 0x4800, keyDown = 0x5000, keyLeft = 0x4B00, keyRight = 0x4D00;
constexpr int16_t keyHome = 0x4700, keyEnd = 0x4F00, keyPgUp = 0x4900, keyPgDn = 0x5100;
constexpr int16_t keyIns = 0x5200, keyDel = 0x5300;

// ReadKey; an extended key (first byte 0) gives its scan code * 256.
int16_t readKeyCode();

class Mouse {
public:
    Mouse();

    virtual bool initialise();                         // slot 0
    virtual bool resetDriver();                        // slot 1
    virtual void hideCursor();                         // slot 2
    virtual void showCursor();                         // slot 3
    virtual void setPosition(int16_t x, int16_t y);    // slot 4
    virtual void getPosition(int16_t &x, int16_t &y);  // slot 5
    virtual bool buttonReleased(int16_t button);       // slot 6
    virtual bool buttonPressed(int16_t button);        // slot 7
    virtual int16_t pollEvent(int16_t button);         // slot 8

    // Polls pollEvent until something happens; never answers 0.
    int16_t waitEvent(int16_t button);
    // All four edges count as inside.
    static bool pointInRect(int16_t x1, int16_t y1, int16_t x2, int16_t y2, int16_t x, int16_t y);
    // One call of the driver's service 0x33; the registers come back changed.
    void callDriver(uint16_t &ax, uint16_t &bx, uint16_t &cx, uint16_t &dx);
    // The driver's press (function 5) or release (function 6) count.
    bool buttonCount(int16_t function, int16_t button);

    bool mousePresent;
};

class PointerDevice : public Mouse {
public:
    PointerDevice() = default;

    bool initialise() override;
    void hideCursor() override;
    void showCursor() override;
    void setPosition(int16_t x, int16_t y) override;
    void getPosition(int16_t &x, int16_t &y) override;
    bool buttonReleased(int16_t button) override;
    bool buttonPressed(int16_t button) override;
    int16_t pollEvent(int16_t button) override;
    virtual void forceKeyboard();                  // slot 9
    virtual int16_t pollKeyboard(int16_t button);  // slot 10

    bool keyboardForced = false;
    int16_t cursorX = 0, cursorY = 0;
    int16_t step = initialStep;
    std::unique_ptr<uint8_t[]> savedImage;
    bool arrowDrawn = false;
    int16_t minX = 0, minY = 0, maxX = 0, maxY = 0;
    bool leftDown = false, rightDown = false;
    int16_t leftPresses = 0, rightPresses = 0, leftReleases = 0, rightReleases = 0;

private:
    bool emulating() const { return !mousePresent || keyboardForced; }
    void setUpEmulation();
    void resetEmulationState();
    bool obtainSavedImage();
    void toggleArrow();
    void saveUnderArrow();
    void restoreUnderArrow();
    bool moveByKey(int16_t key);
    int16_t buttonKey(bool &down, int16_t &presses, int16_t &releases, bool asked);

    // The on-screen part of the arrow's box that savedImage holds.
    int16_t savedLeft = 0, savedTop = 0;
    bool savedAny = false;
};

// Draws the emulated arrow with its box's top-left corner at (x, y), in the
// current viewport: white body, black outline. Leaves the colour black.
void drawArrow(int x, int y);

// The game's one pointer, shared by every screen.
extern PointerDevice pointerDevice;

}  // namespace pointer

namespace pointer::detail {

// Whether a button code asks for the left or the right button.
inline bool asksLeft(int16_t button) {
    return button == leftButton || button == anyButton;
}
inline bool asksRight(int16_t button) {
    return button == rightButton || button == anyButton;
}

// Tests make the emulation's image buffer unobtainable, as on a full heap.
void setImageMemoryExhausted(bool exhausted);

}  // namespace pointer::detail
