/*
 * Writes two PNG snapshots of the tally over blue, first 255 and 188, then zeros, and asserts
 * nothing.
 */
#include <gtest/gtest.h>
#include "screen_support.h"
TEST(ZzLook, Tally) {
    solitaire::testsupport::startGraphics("");
    platform::SetFillStyle(platform::SolidFill, platform::Blue);
    platform::Bar(0, 330, 639, 479);
    solitaire::drawTally(255, 188);
    platform::screen::writePng("/tmp/sol/look1.png");
    solitaire::drawTally(0, 0);
    platform::screen::writePng("/tmp/sol/look2.png");
}
