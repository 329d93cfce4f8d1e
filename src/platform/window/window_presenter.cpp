// The window's picture: changed rectangles scaled by whole factors straight
// into the window surface, then SDL_UpdateWindowSurfaceRects for just those.
#include "platform/window/window_presenter.h"

#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <vector>

#ifdef __SSE2__
#include <emmintrin.h>
#endif

namespace platform::detail {

namespace {

// One source row widened SCALE times into OUT.
template <int Scale>
void widenRow(const uint8_t *in, int count, const uint32_t (&palette)[16], uint32_t *out) {
    for (int i = 0; i < count; ++i) {
        uint32_t colour = palette[in[i] & 15];
        for (int k = 0; k < Scale; ++k) *out++ = colour;
    }
}

void widenRow(const uint8_t *in, int count, int scale, const uint32_t (&palette)[16],
              uint32_t *out) {
    switch (scale) {
        case 1:
            return widenRow<1>(in, count, palette, out);
        case 2:
            return widenRow<2>(in, count, palette, out);
        case 3:
            return widenRow<3>(in, count, palette, out);
        case 4:
            return widenRow<4>(in, count, palette, out);
        default:
            for (int i = 0; i < count; ++i) out = std::fill_n(out, scale, palette[in[i] & 15]);
    }
}

// The first and the last screen coordinate whose block of SCALE surface
// pixels, starting at OFFSET, shows in a surface of SIZE pixels.
int firstVisible(int offset, int scale) {
    return offset >= 0 ? 0 : (-offset + scale - 1) / scale;
}
int lastVisible(int offset, int scale, int size) {
    return (size - 1 - offset) / scale;
}

// Copies the pixels of one scaled row to the next rows of its block. The
// stores go past the cache (streaming stores): a full screen at scale 4 is
// 20 MB that nothing reads back but the display, and skipping the reads
// for ownership halves the memory traffic.
void copyLine(uint32_t *to, const uint32_t *from, int count) {
#ifdef __SSE2__
    while (count > 0 && (reinterpret_cast<uintptr_t>(to) & 15) != 0) {
        *to++ = *from++;
        --count;
    }
    for (; count >= 4; count -= 4, to += 4, from += 4)
        _mm_stream_si128(reinterpret_cast<__m128i *>(to),
                         _mm_loadu_si128(reinterpret_cast<const __m128i *>(from)));
#endif
    std::memcpy(to, from, static_cast<std::size_t>(count) * sizeof(uint32_t));
}

void finishCopies() {
#ifdef __SSE2__
    _mm_sfence();
#endif
}

}  // namespace

Placement placeIn(int surfaceWidth, int surfaceHeight) {
    Placement at;
    at.scale = std::max(1, std::min(surfaceWidth / screen::Width, surfaceHeight / screen::Height));
    at.left = (surfaceWidth - screen::Width * at.scale) / 2;
    at.top = (surfaceHeight - screen::Height * at.scale) / 2;
    return at;
}

int startScale(const DisplayFacts &display) {
    double ppu = display.pixelsPerUnit > 0 ? display.pixelsPerUnit : 1;
    double desktop = ppu > 1 ? ppu : std::max(1.0, display.dpi / 96.0);
    auto pixels = [&](int units, int margin) {
        return static_cast<int>(units * ppu - margin * desktop);
    };
    int fit = std::min(pixels(display.usableWidth, 40) / screen::Width,
                       pixels(display.usableHeight, 60) / screen::Height);
    int most = std::clamp(static_cast<int>(4 * desktop + 0.5), 4, 8);
    return std::clamp(fit, 1, most);
}

SDL_Rect scaleInto(const uint8_t *pixels, const uint32_t (&palette)[16], screen::Rect rect,
                   const Placement &at, void *surfacePixels, int pitch, int width, int height) {
    int s = at.scale;
    rect.x1 = std::max({rect.x1, 0, firstVisible(at.left, s)});
    rect.y1 = std::max({rect.y1, 0, firstVisible(at.top, s)});
    rect.x2 = std::min({rect.x2, screen::Width - 1, lastVisible(at.left, s, width)});
    rect.y2 = std::min({rect.y2, screen::Height - 1, lastVisible(at.top, s, height)});
    if (rect.x1 > rect.x2 || rect.y1 > rect.y2) return SDL_Rect{0, 0, 0, 0};
    // Blocks at a surface edge are cut to the surface.
    int x = at.left + rect.x1 * s, y = at.top + rect.y1 * s;
    int right = std::min(at.left + (rect.x2 + 1) * s, width);
    int bottom = std::min(at.top + (rect.y2 + 1) * s, height);
    int cutLeft = std::max(0, -x);
    int count = rect.x2 - rect.x1 + 1;
    auto *base = static_cast<uint8_t *>(surfacePixels);
    // Each row is widened once into a buffer that stays in the cache, then
    // streamed to the surface lines of its block.
    std::vector<uint32_t> wide(static_cast<std::size_t>(count) * s);
    for (int row = rect.y1; row <= rect.y2; ++row) {
        const uint8_t *in = pixels + row * screen::Width + rect.x1;
        int firstLine = std::max(at.top + row * s, 0);
        int endLine = std::min(at.top + (row + 1) * s, bottom);
        auto line = [&](int n) {
            return reinterpret_cast<uint32_t *>(base + static_cast<std::ptrdiff_t>(n) * pitch) +
                   std::max(x, 0);
        };
        widenRow(in, count, s, palette, wide.data());
        int visible = right - std::max(x, 0);
        for (int n = firstLine; n < endLine; ++n) copyLine(line(n), wide.data() + cutLeft, visible);
    }
    finishCopies();
    return SDL_Rect{std::max(x, 0), std::max(y, 0), right - std::max(x, 0),
                    bottom - std::max(y, 0)};
}

WindowPresenter::~WindowPresenter() {
    if (indexed_) SDL_FreeSurface(indexed_);
}

void WindowPresenter::attach(SDL_Window *window) {
    window_ = window;
    surface_ = nullptr;
    stale_ = true;
    if (!indexed_) {
        indexed_ =
            SDL_CreateRGBSurfaceWithFormatFrom(screen::pixels(), screen::Width, screen::Height, 8,
                                               screen::Width, SDL_PIXELFORMAT_INDEX8);
    }
}

namespace {

// A fresh surface's pages are faulted in with one call instead of one
// fault a page on its first present (about 4,800 at scale 4), so that
// present costs what any other does.
void prefault(SDL_Surface *surface) {
#if defined(MADV_POPULATE_WRITE)
    if (!surface || !surface->pixels || SDL_MUSTLOCK(surface)) return;
    auto page = static_cast<uintptr_t>(sysconf(_SC_PAGESIZE));
    auto from = reinterpret_cast<uintptr_t>(surface->pixels);
    uintptr_t to = from + static_cast<uintptr_t>(surface->pitch) * surface->h;
    from &= ~(page - 1);
    madvise(reinterpret_cast<void *>(from), to - from, MADV_POPULATE_WRITE);
#else
    (void)surface;
#endif
}

// Black around the picture, where it does not cover the surface.
void fillBorders(SDL_Surface *surface, const Placement &at) {
    Uint32 black = SDL_MapRGB(surface->format, 0, 0, 0);
    int width = screen::Width * at.scale, height = screen::Height * at.scale;
    SDL_Rect bands[4] = {{0, 0, surface->w, at.top},
                         {0, at.top + height, surface->w, surface->h - at.top - height},
                         {0, at.top, at.left, height},
                         {at.left + width, at.top, surface->w - at.left - width, height}};
    for (const SDL_Rect &band : bands)
        if (band.w > 0 && band.h > 0) SDL_FillRect(surface, &band, black);
}

}  // namespace

void WindowPresenter::prepare() {
    surface_ = window_ ? SDL_GetWindowSurface(window_) : nullptr;
    prefault(surface_);
}

// A fresh window surface after a resize: the border goes black and the
// whole picture is drawn again.
bool WindowPresenter::refresh() {
    SDL_Surface *surface = window_ ? SDL_GetWindowSurface(window_) : nullptr;
    if (surface != surface_) prefault(surface);
    surface_ = surface;
    if (!surface_) return false;
    at_ = placeIn(surface_->w, surface_->h);
    int windowWidth = 0, windowHeight = 0;
    SDL_GetWindowSize(window_, &windowWidth, &windowHeight);
    pixelsPerWindowX_ = windowWidth > 0 ? static_cast<double>(surface_->w) / windowWidth : 1;
    pixelsPerWindowY_ = windowHeight > 0 ? static_cast<double>(surface_->h) / windowHeight : 1;
    fillBorders(surface_, at_);
    stale_ = false;
    return true;
}

void WindowPresenter::mapPalette(const SDL_PixelFormat *format) {
    const auto &colours = screen::colours();
    for (int i = 0; i < 16; ++i)
        palette_[i] = SDL_MapRGB(format, colours[i].r, colours[i].g, colours[i].b);
    if (indexed_) {
        SDL_Color entries[16];
        for (int i = 0; i < 16; ++i) entries[i] = {colours[i].r, colours[i].g, colours[i].b, 255};
        SDL_SetPaletteColors(indexed_->format->palette, entries, 0, 16);
    }
}

SDL_Rect WindowPresenter::drawRect(SDL_Surface *surface, const screen::Rect &rect) {
    if (surface->format->BytesPerPixel == 4) {
        return scaleInto(screen::pixels(), palette_, rect, at_, surface->pixels, surface->pitch,
                         surface->w, surface->h);
    }
    // Other pixel sizes: SDL converts and stretches, more slowly.
    SDL_Rect from{rect.x1, rect.y1, rect.x2 - rect.x1 + 1, rect.y2 - rect.y1 + 1};
    SDL_Rect to{at_.left + rect.x1 * at_.scale, at_.top + rect.y1 * at_.scale, from.w * at_.scale,
                from.h * at_.scale};
    if (!indexed_ || SDL_BlitScaled(indexed_, &from, surface, &to) != 0) return SDL_Rect{};
    return to;
}

bool WindowPresenter::present(const screen::Changes &changes) {
    bool everything = stale_ || changes.everything;
    if (!window_ || (!everything && changes.count == 0 && !exposed_)) return false;
    if (stale_ && !refresh()) return false;
    SDL_Surface *surface = surface_;
    bool locked = SDL_MUSTLOCK(surface);
    if (locked && SDL_LockSurface(surface) != 0) return false;
    mapPalette(surface->format);
    SDL_Rect shown[screen::bandCount];
    int count = 0;
    if (everything) {
        drawRect(surface, screen::Rect{0, 0, screen::Width - 1, screen::Height - 1});
    } else {
        for (int i = 0; i < changes.count; ++i) {
            SDL_Rect rect = drawRect(surface, changes.rects[static_cast<std::size_t>(i)]);
            if (rect.w > 0 && rect.h > 0) shown[count++] = rect;
        }
    }
    if (locked) SDL_UnlockSurface(surface);
    exposed_ = false;
    if (everything || count == 0) {
        // A surface SDL had to make anew (after a resize) shows in full.
        if (SDL_UpdateWindowSurface(window_) != 0) stale_ = true;
    } else if (SDL_UpdateWindowSurfaceRects(window_, shown, count) != 0) {
        stale_ = true;
    }
    return true;
}

void WindowPresenter::toScreen(int windowX, int windowY, int &x, int &y) const {
    int s = at_.scale;
    double px = windowX * pixelsPerWindowX_ - at_.left, py = windowY * pixelsPerWindowY_ - at_.top;
    x = static_cast<int>(px >= 0 ? px / s : px / s - 1);
    y = static_cast<int>(py >= 0 ? py / s : py / s - 1);
}

void WindowPresenter::toWindow(int x, int y, int &windowX, int &windowY) const {
    int s = at_.scale;
    windowX = static_cast<int>((at_.left + x * s + s / 2) / pixelsPerWindowX_);
    windowY = static_cast<int>((at_.top + y * s + s / 2) / pixelsPerWindowY_);
}

}  // namespace platform::detail
