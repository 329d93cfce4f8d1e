// What the graphics layer shares with the text renderer and the backends.
#pragma once

#include "platform/graph.h"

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

// The backend opens its screen for InitGraph: answers grOk, or a graphics
// result (grNotDetected, ...) with a human REASON ("no display: ...").
// CloseGraph closes it again. The backends implement these.
int openBackendScreen(std::string &reason);
void closeBackendScreen();

// Everything of the graphics layer back to its state at program start:
// not initialised, driver unregistered, no forced failures, screen cleared,
// default palette, default drawing state.
void resetGraph();

}  // namespace platform::detail
