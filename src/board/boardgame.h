// The board game: its flow from the main menu, the command screen and the
// turn loop.
#pragma once

#include <cstdint>

namespace board {

// Results of the command screen.
constexpr uint8_t rollCommand = 1;
constexpr uint8_t setUpCommand = 2;
constexpr uint8_t instrCommand = 3;
constexpr uint8_t newCommand = 4;
constexpr uint8_t quitCommand = 9;
constexpr uint8_t noCommand = 0;  // the event means nothing to the command screen

// One board game, from the board picture until the players confirm "Quit".
void playBoardGame();

// Draw the command screen, wait for a command and carry out a roll; answer
// the command's code.
void runCommandScreen(uint8_t &boardCommand);

// What EVENT (a pointer event value) with the pointer at screen pixel (x, y)
// chooses on the command screen: a command code, or noCommand.
uint8_t commandFor(int16_t event, int16_t x, int16_t y);

// What a roll leads to once the token has moved: the question of the space
// reached and its answer (the turn passes only on a wrong one), then the win
// test, and a new game when the players want one.
void playRoll(bool &quitRequested);

// The current player wins the piece of colour slot SLOT (1-5).
void awardPiece(uint8_t slot);

// Look for a player holding all five pieces and ask whether to play again.
void checkForWinner(bool &won, bool &quitRequested);

// Start a new game with the players, names and categories set.
void startNewGame();

}  // namespace board
