// Alt+Enter: full screen and back to the same window. Under a window manager
// SDL's desktop full screen asks it to cover the display; on an X server
// without one nobody would answer, so the window itself is moved over the
// display. Either way the way back restores the size and the position the
// window had.
#pragma once

#include <SDL.h>

namespace platform::detail {

class FullScreen {
public:
    void toggle(SDL_Window *window);
    bool active() const { return active_; }

private:
    void enter(SDL_Window *window);
    void leave(SDL_Window *window);

    bool active_ = false;
    bool byHand_ = false;  // covering the display without a window manager
    SDL_Rect windowed_{};  // where the window was before
};

// On X11: an error about a window that is gone no longer ends the program,
// and a display that goes away ends it at once with status 1 (call it
// before the video subsystem starts).
void tolerateGoneWindowErrors();

// Whether a window manager runs on the window's display (always so off X11).
bool windowManagerRuns(SDL_Window *window);

}  // namespace platform::detail
