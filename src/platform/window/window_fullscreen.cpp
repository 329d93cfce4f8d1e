// Full screen that always comes back, with or without a window manager.
#include "platform/window/window_fullscreen.h"

#include <SDL_syswm.h>
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <signal.h>
#include <unistd.h>

#include "platform/backend/backend.h"

namespace platform::detail {

namespace {

int ignoreXError(Display *, XErrorEvent *) {
    return 0;
}

XErrorHandler chainedXErrors = nullptr;

// A request that names a window already gone (SDL wakes its event wait by
// sending an event to a window, which may have been destroyed meanwhile)
// changes nothing; Xlib's default would end the program for it.
int tolerateGoneWindows(Display *display, XErrorEvent *error) {
    if (error->error_code == BadWindow) return 0;
    return chainedXErrors ? chainedXErrors(display, error) : 0;
}

// The EWMH check window that a running window manager names on the root
// window; None when there is none (or it names a window that is gone).
Window wmCheckWindow(Display *display, Window of) {
    Atom check = XInternAtom(display, "_NET_SUPPORTING_WM_CHECK", True);
    if (check == None) return None;
    Atom type = None;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char *data = nullptr;
    Window named = None;
    if (XGetWindowProperty(display, of, check, 0, 1, False, XA_WINDOW, &type, &format, &count,
                           &after, &data) == Success &&
        type == XA_WINDOW && format == 32 && count == 1 && data) {
        named = static_cast<Window>(*reinterpret_cast<unsigned long *>(data));
    }
    if (data) XFree(data);
    return named;
}

}  // namespace

// The X server went away (it was stopped, the session ended). Xlib's own
// handler would exit through the exit procedures, whose window calls meet
// the broken connection again and spin there: end at once instead.
int displayLost(Display *) {
    platformMessage("the display went away");
    _exit(1);
}

// Before SDL opens the display: SDL keeps the handler it finds and puts it
// back when it closes the display, when such late errors still come in.
void tolerateGoneWindowErrors() {
    static bool installed = false;
    if (installed) return;
    installed = true;
    chainedXErrors = XSetErrorHandler(tolerateGoneWindows);
    XSetIOErrorHandler(displayLost);
    // A write to a display that has gone would otherwise end the program by
    // SIGPIPE before the handler above can say so.
    signal(SIGPIPE, SIG_IGN);
}

bool windowManagerRuns(SDL_Window *window) {
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (!SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11) return true;
    Display *display = info.info.x11.display;
    // A stale root property names a destroyed window: asking it fails, quietly.
    XSync(display, False);
    auto previous = XSetErrorHandler(ignoreXError);
    Window named = wmCheckWindow(display, DefaultRootWindow(display));
    bool runs = named != None && wmCheckWindow(display, named) == named;
    XSync(display, False);
    XSetErrorHandler(previous);
    return runs;
}

void FullScreen::toggle(SDL_Window *window) {
    if (!window) return;
    if (active_) {
        leave(window);
    } else {
        enter(window);
    }
}

void FullScreen::enter(SDL_Window *window) {
    SDL_GetWindowPosition(window, &windowed_.x, &windowed_.y);
    SDL_GetWindowSize(window, &windowed_.w, &windowed_.h);
    byHand_ = !windowManagerRuns(window);
    if (byHand_) {
        SDL_Rect display{};
        if (SDL_GetDisplayBounds(SDL_GetWindowDisplayIndex(window), &display) != 0) return;
        SDL_SetWindowPosition(window, display.x, display.y);
        SDL_SetWindowSize(window, display.w, display.h);
    } else if (SDL_SetWindowFullscreen(window, SDL_WINDOW_FULLSCREEN_DESKTOP) != 0) {
        return;
    }
    active_ = true;
}

void FullScreen::leave(SDL_Window *window) {
    if (!byHand_) SDL_SetWindowFullscreen(window, 0);
    SDL_SetWindowSize(window, windowed_.w, windowed_.h);
    SDL_SetWindowPosition(window, windowed_.x, windowed_.y);
    active_ = false;
}

}  // namespace platform::detail
