// Everything the board game draws on the board picture apart from the
// dialogs: the board panel with its colour bars, the score panel, the die and
// the numbered tokens on the ring of spaces.
#pragma once

#include <cstdint>

namespace board {

// The board panel: the viewport in the middle of the board picture. Its
// drawings use coordinates relative to its top-left corner.
constexpr int16_t panelLeft = 93;
constexpr int16_t panelTop = 140;
constexpr int16_t panelRight = 548;
constexpr int16_t panelBottom = 396;

// A token is a disc of this radius; its background square is 31 x 31.
constexpr int16_t tokenRadius = 15;

// Milliseconds between the steps of a token and between the die's faces.
constexpr unsigned stepDelay = 100;
constexpr unsigned flickerDelay = 50;

// The token and pie colour of player 1-4.
uint8_t playerColour(uint8_t player);

// The board panel without a command bar: colour bars and category names, the
// score panel and the die. The panel viewport must be set.
void drawBoardPanel();
// Names and pies of the players 1 to playerCount; the player to move in yellow.
void drawScores();
// One player's pie: dotted in the player's colour, won slices solid.
void drawPie(uint8_t player);
// One die face, 0 (blank) to 6.
void drawDie(uint8_t value);
// The die's flicker; VALUE and dieValue receive the last face shown.
void rollDie(uint8_t &value);

// The player's token on its space, in screen coordinates (whole-screen
// viewport set by the caller).
void drawToken(uint8_t player);
// Walk the player's token STEPS spaces along the ring, putting back the
// square under it at each step. Leaves the panel viewport set, clipping off.
void moveToken(uint8_t player, uint8_t steps);

// Save the squares under the four tokens' places on their current spaces,
// before the tokens are drawn there.
void saveTokenBackgrounds();
// Put back the squares under the four tokens, erasing them.
void eraseTokens();

// The viewport of the whole screen, clipping on; the board panel's.
void setScreenViewport();
void setPanelViewport(bool clip);

}  // namespace board
