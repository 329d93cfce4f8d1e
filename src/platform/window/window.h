// The window backend of the desktop build (SDL2 with X11 or Wayland): the
// picture in a resizable window at an integer scale, full screen, the
// speaker as a square wave on the audio device, keys and mouse from the
// window's events. Its makeWindowBackend is declared with the backend
// interface; the presenter, full-screen and speaker pieces are its own. It
// may use the DOS machine, the graphics library and the backend room.
#pragma once

#include <cstdint>

#include "platform/backend/backend.h"

namespace platform::detail {

// The window's key mapping, exposed for tests: a key-down event as BIOS bytes
// (count 0 when text input delivers the key or it has no code).
struct KeyDown {
    int sdlKey = 0;    // SDL_Keycode
    uint16_t mod = 0;  // SDL_Keymod
    bool numLock = false;
};
KeyBytes biosKeyFromSdl(const KeyDown &event);

}  // namespace platform::detail
