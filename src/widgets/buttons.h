// The raised, three-dimensional buttons and boxes every screen draws. The
// widgets only draw: callers test the pointer and keys themselves, then call
// the press operation of the chosen button as feedback. Coordinates are
// relative to the current viewport.
#pragma once

#include <cstdint>
#include <string_view>

namespace widgets {

// How long the pressed look stays, in milliseconds.
constexpr unsigned pressDelay = 150;

// The 60x25 button of the command bars and dialogs.
void drawButton(int16_t x, int16_t y, std::string_view label);
void pressButton(int16_t x, int16_t y, std::string_view label);
// The same button with a greyed label.
void drawDimButton(int16_t x, int16_t y, std::string_view label);

// The 30x25 letter box of the category chooser.
void drawLetterBox(int16_t x, int16_t y, std::string_view letter);
void pressLetterBox(int16_t x, int16_t y, std::string_view letter);

// The 40x18 small button of the setup dialogs and the instruction pager.
void drawSmallButton(int16_t x, int16_t y, std::string_view label);
void pressSmallButton(int16_t x, int16_t y, std::string_view label);

// A button of any size with its label centred both ways (the main menu).
void drawPanelButton(int16_t x, int16_t y, int16_t width, int16_t height, std::string_view label);
void pressPanelButton(int16_t x, int16_t y, int16_t width, int16_t height, std::string_view label);

// The pressed looks alone: the press operations show them for pressDelay,
// then draw the raised look over them.
void drawPressedButton(int16_t x, int16_t y, std::string_view label);
void drawPressedLetterBox(int16_t x, int16_t y, std::string_view letter);
void drawPressedSmallButton(int16_t x, int16_t y, std::string_view label);
void drawPressedPanelButton(int16_t x, int16_t y, int16_t width, int16_t height,
                            std::string_view label);

}  // namespace widgets
