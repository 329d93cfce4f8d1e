/*
 * Holds a dialog in a loop until the caller's test takes an event, discarding the others, with the
 * pointer shown only meanwhile.
 */
#include "setup/dialog_events.h"

#include "game/comforts.h"
#include "pointer/pointer.h"

namespace setup {

int16_t waitForTakenEvent(bool (*takes)(int16_t event, int16_t x, int16_t y), int16_t &x,
                          int16_t &y, bool appearing) {
    pointer::pointerDevice.showCursor();
    if (appearing) game::dropTypeAhead();
    int16_t event = 0;
    do {
        event = pointer::pointerDevice.waitEvent(pointer::leftButton);
        // Read before the test, which needs the position.
        pointer::pointerDevice.getPosition(x, y);
    } while (!takes(event, x, y));
    pointer::pointerDevice.hideCursor();
    return event;
}

}  // namespace setup
