// Showing the framebuffer in a window: the changed rectangles are turned
// into the window surface's pixels, scaled by a whole factor and centred with
// black borders, and only those rectangles go to the display. The cost of a
// present follows what changed, not the size of the window.
#pragma once

#include <SDL.h>

#include <cstdint>

#include "platform/graphics/screen.h"

namespace platform::detail {

// Where the picture sits in a surface of a given size.
struct Placement {
    int scale = 1;
    int left = 0, top = 0;  // surface pixel of screen pixel (0, 0)
};
Placement placeIn(int surfaceWidth, int surfaceHeight);

// Writes RECT of the framebuffer PIXELS (colour indices) into a 32-bit
// surface of WIDTH x HEIGHT pixels with PITCH bytes a row, each pixel a
// SCALE x SCALE block of PALETTE[index & 15], placed as AT says; what falls
// outside the surface is cut off. Answers the surface rectangle it wrote
// (w or h 0 when nothing).
SDL_Rect scaleInto(const uint8_t *pixels, const uint32_t (&palette)[16], screen::Rect rect,
                   const Placement &at, void *surfacePixels, int pitch, int width, int height);

// What the start-up scale is chosen from: the display's usable area in
// window units, how many real pixels a unit has (above 1 on a scaled
// Wayland desktop) and the display's DPI (0 when unknown).
struct DisplayFacts {
    int usableWidth = 0, usableHeight = 0;
    double pixelsPerUnit = 1;
    float dpi = 0;
};
// The largest whole scale whose window fits the usable area in real pixels,
// room left for panels and a title bar; up to 4, more on a desktop that
// itself scales by more than 1, never above 8.
int startScale(const DisplayFacts &display);

class WindowPresenter {
public:
    WindowPresenter() = default;
    ~WindowPresenter();
    WindowPresenter(const WindowPresenter &) = delete;
    WindowPresenter &operator=(const WindowPresenter &) = delete;

    void attach(SDL_Window *window);
    // The window has its surface at its size: its pages are made ready now,
    // before the first present.
    void prepare();
    // The window's size changed: the next present starts from a fresh surface.
    void resized() { stale_ = true; }
    // The display lost the window's contents (an expose): show them again.
    void exposed() { exposed_ = true; }

    // Shows CHANGES; answers whether anything was sent to the display.
    bool present(const screen::Changes &changes);

    // Window coordinates (as events carry them) to screen pixels, and back.
    void toScreen(int windowX, int windowY, int &x, int &y) const;
    void toWindow(int x, int y, int &windowX, int &windowY) const;

    const Placement &placement() const { return at_; }

private:
    bool refresh();
    SDL_Rect drawRect(SDL_Surface *surface, const screen::Rect &rect);
    void mapPalette(const SDL_PixelFormat *format);

    SDL_Window *window_ = nullptr;
    SDL_Surface *surface_ = nullptr;
    SDL_Surface *indexed_ = nullptr;  // the framebuffer as a surface, for other pixel sizes
    Placement at_;
    double pixelsPerWindowX_ = 1, pixelsPerWindowY_ = 1;
    uint32_t palette_[16] = {};
    bool stale_ = true;
    bool exposed_ = false;
};

}  // namespace platform::detail
