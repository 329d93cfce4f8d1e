// Image buffers from the heap, with the run-time library's heap-overflow end.
#include "widgets/imagebuffer.h"

#include <new>

#include "platform/dos/console.h"
#include "platform/graphics/graph.h"

namespace widgets {

namespace {

// Lends out heap buffers that hold a rectangle of the screen until it is put back; this flag makes
// each later request fail as if the heap were full.
bool heapExhausted = false;

}  // namespace

ImageBuffer takeImageBuffer(unsigned bytes) {
    ImageBuffer buffer;
    // A size of zero still takes one byte.
    if (!heapExhausted) buffer.reset(new (std::nothrow) uint8_t[bytes == 0 ? 1 : bytes]);
    if (!buffer) platform::RunError(heapOverflowError);
    return buffer;
}

ImageBuffer saveArea(int x1, int y1, int x2, int y2) {
    ImageBuffer buffer = takeImageBuffer(platform::ImageSize(x1, y1, x2, y2));
    platform::GetImage(x1, y1, x2, y2, buffer.get());
    return buffer;
}

void restoreArea(int x, int y, ImageBuffer &buffer) {
    // An empty buffer draws nothing, so a second restore of the same one has no effect.
    if (!buffer) return;
    platform::PutImage(x, y, buffer.get(), platform::NormalPut);
    buffer.reset();
}

}  // namespace widgets

namespace widgets::detail {

void setImageHeapExhausted(bool exhausted) {
    heapExhausted = exhausted;
}

}  // namespace widgets::detail
