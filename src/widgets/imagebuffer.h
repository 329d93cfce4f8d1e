// Image buffers for saved screen areas, taken from the game's heap. The heap
// is not checked by the callers: when it cannot supply a buffer the program
// ends with run-time error 203 (heap overflow).
#pragma once

#include <cstdint>
#include <memory>

namespace widgets {

constexpr int heapOverflowError = 203;

using ImageBuffer = std::unique_ptr<uint8_t[]>;

// A buffer of BYTES bytes; ends the program with run-time error 203 when the
// heap has no room for it.
ImageBuffer takeImageBuffer(unsigned bytes);

// GetImage of (x1, y1)-(x2, y2) of the current viewport into a new buffer.
ImageBuffer saveArea(int x1, int y1, int x2, int y2);

// PutImage of a saved area at (x, y), then the buffer is given back.
void restoreArea(int x, int y, ImageBuffer &buffer);

}  // namespace widgets

namespace widgets::detail {

// Tests make the heap refuse every image buffer, as on a full heap.
void setImageHeapExhausted(bool exhausted);

}  // namespace widgets::detail
