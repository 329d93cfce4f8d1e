// The comforts: a few conveniences beside the faithful game, off unless the
// player chooses them ("comfort = on" in the [board] section of "xvoc.ini",
// or VERBORA_COMFORT=1). With them off every screen behaves exactly as it
// always has; with them on:
//   - Enter, Space and Escape close the verdict box and the start-up box
//     wherever the pointer is; a Yes/No question takes Enter as the button
//     under the pointer (else No) and Escape as No;
//   - a typed answer is judged ignoring case and blanks around it;
//   - a click counts only on a drawn button or box, never beside one;
//   - keys typed before a question or a dialog is drawn are dropped.
#pragma once

#include <cstdint>
#include <string_view>

namespace game {

// Whether the comforts are on: VERBORA_COMFORT=1 turns them on and
// VERBORA_COMFORT=0 off, whatever the settings file says; otherwise the
// settings file's choice counts.
bool comfortsOn();

// The settings file's choice, read at start-up and with the board keys; off
// without the file.
void setComfortsChosenInFile(bool on);

// With the comforts on: drops the keys typed so far, so that a screen just
// drawn starts with an empty keyboard buffer. Keys that arrive while it looks
// stay for the screen. With them off it does nothing.
void dropTypeAhead();

// With the comforts on, whether EVENT (a pointer event value) is one of the
// keys that close a box wherever the pointer is: Enter, Space or Escape.
constexpr int16_t enterKey = 13, escapeKey = 27, spaceKey = ' ';
bool closesBoxAnywhere(int16_t event);

// A drawn control's rectangle, both corners inclusive, in screen pixels.
struct DrawnBox {
    int left, top, right, bottom;

    constexpr bool contains(int x, int y) const {
        return left <= x && x <= right && top <= y && y <= bottom;
    }
};

// The rectangle of a control drawn at (X, Y) of the viewport whose top-left
// corner is (VIEW_X, VIEW_Y), WIDTH by HEIGHT pixels beyond its corner (a
// 60 x 25 button covers x .. x + 60).
constexpr DrawnBox drawnBox(int viewX, int viewY, int x, int y, int width, int height) {
    return {viewX + x, viewY + y, viewX + x + width, viewY + y + height};
}

// Sizes of the drawn controls beyond their top-left corner.
constexpr int buttonWidth = 60, buttonHeight = 25;
constexpr int smallButtonWidth = 40, smallButtonHeight = 18;
constexpr int letterBoxWidth = 30, letterBoxHeight = 25;

// A typed answer against the right word, ignoring letter case and the blanks
// before and after both.
bool sameAnswerIgnoringCase(std::string_view typed, std::string_view right);

}  // namespace game
