// The program-wide game state: settings, players, the board and its spaces.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <string_view>
#include <vector>

#include "platform/dos/text.h"
#include "platform/graphics/graph.h"

namespace game {

constexpr uint8_t maxPlayers = 4;
constexpr uint8_t slotCount = 5;
constexpr uint8_t spaceCount = 22;

// Colour slots 1-5 and the slot codes of the spaces.
constexpr uint8_t redSlot = 1;
constexpr uint8_t blueSlot = 2;
constexpr uint8_t yellowSlot = 3;
constexpr uint8_t greenSlot = 4;
constexpr uint8_t violetSlot = 5;
constexpr uint8_t noQuestionSlot = 0;
constexpr uint8_t anySlot = 6;

// The name and the drawing colour of colour slot 1-5; element 0 unused.
constexpr std::array<std::string_view, slotCount + 1> slotNames = {"",       "Red",   "Blue",
                                                                   "Yellow", "Green", "Violet"};
constexpr std::array<uint8_t, slotCount + 1> slotColours = {0, 12, 9, 14, 10, 13};

struct GameSettings {
    bool trueOrFalse = false;  // set: "True or False"; clear: "Multiple Choice"
    bool soundOn = false;      // speaker effects
    uint8_t playerCount = 0;   // 0: not chosen yet
    std::array<platform::String, maxPlayers + 1> playerNames;  // 1-4
    std::array<uint8_t, slotCount + 1> slotCategory{};         // 1-5, each a category 1-8
};

struct PlayerState {
    uint8_t position = 0;                      // board space 1-22
    std::array<bool, slotCount + 1> pieces{};  // 1-5: the piece of that colour slot is won
    std::vector<uint8_t> tokenBackground;      // GetImage buffer of the square under the token
};

struct BoardSpace {
    std::array<platform::PointType, maxPlayers + 1> tokenAt{};  // 1-4: token centres
    uint8_t slot = 0;                                           // slot code 0-6
};

extern GameSettings gameSettings;
extern std::array<PlayerState, maxPlayers + 1> players;     // 1-4
extern std::array<BoardSpace, spaceCount + 1> boardSpaces;  // 1-22

// The rest of the board state.
extern uint8_t currentPlayer;  // 1-4
extern uint8_t dieValue;       // 1-6
extern bool firstTurn;
extern uint8_t questionSlot;  // slot code of the space just reached

// The space after SPACE on the ring: 22 is followed by 1.
uint8_t nextSpace(uint8_t space);

// Where player PLAYER's token is centred on space SPACE.
platform::PointType tokenAt(uint8_t space, uint8_t player);

// Set the settings a command-line word starting with FIRST asks for.
void applyBoardCommandLetter(char first);
// Apply every command-line word, first to last.
void applyBoardCommandLine();

// Tokens on space 1, the die showing 6, the token background buffers and the space table.
void prepareBoard();
// Give back the token background buffers at the end of a board game.
void releaseTokenBackgrounds();
void buildBoardSpaces();
void resetPieces();

// Five different random categories for the five colour slots.
void randomizeSlotCategories();
// The same from the draws of RANDOM (a stand-in for Random(n): 0 .. n - 1).
void drawSlotCategories(const std::function<int(int)> &random);

}  // namespace game
