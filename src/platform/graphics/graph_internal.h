// What the graphics library's own files share, and the hooks its tests use.
#pragma once

#include "platform/graphics/graph.h"
#include "platform/graphics/graph_host.h"

namespace platform::detail {

// Set the result GraphResult answers next.
void setGraphResult(int result);

// True between a successful InitGraph and CloseGraph.
bool graphicsActive();

// A thin solid line in the current colour, in viewport coordinates, clipped
// like every drawing operation; the text renderer strokes glyphs with it.
void strokeLine(int x1, int y1, int x2, int y2);

// The text renderer's settings go back to their defaults (InitGraph calls it).
void resetTextSettings();

// Fonts registered so far, by font number (1-10); InitGraph and tests reset.
bool fontRegistered(int font);
void resetFontRegistrations();

// Tests make a registration or InitGraph fail with the given graphics result
// (0 = succeed). "driver", or a font number, or "initgraph" for InitGraph.
void failDriverRegistration(int result);
void failFontRegistration(int font, int result);
void failInitGraph(int result);

}  // namespace platform::detail
