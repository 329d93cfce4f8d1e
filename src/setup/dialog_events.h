// The event loop step both setup dialogs share.
#pragma once

#include <cstdint>

namespace setup {

// Shows the pointer and waits for an event TAKES accepts (keys and clicks at
// the pointer's position X, Y); hides the pointer again and answers it. On a
// dialog's first wait (APPEARING), keys typed before it are dropped when the
// comforts are on.
int16_t waitForTakenEvent(bool (*takes)(int16_t event, int16_t x, int16_t y), int16_t &x,
                          int16_t &y, bool appearing = false);

}  // namespace setup
