// The program-wide game state and the board-space table.
#include "game/state.h"

#include "platform/dos/console.h"

namespace game {

GameSettings gameSettings;
// One element more than there are players, so that player numbers 1 to 4 index it directly.
std::array<PlayerState, maxPlayers + 1> players;
std::array<BoardSpace, spaceCount + 1> boardSpaces;
uint8_t currentPlayer = 0;
uint8_t dieValue = 0;
bool firstTurn = false;
uint8_t questionSlot = 0;

namespace {

constexpr uint8_t categoryDraw = 9;  // Random(9): 0 .. 8, where 0 is no category
constexpr uint8_t startSpace = 1;
constexpr uint8_t dieStart = 6;

// Indexed by space number, with element 0 as filler: space 1 holds 6 (any slot) and space 12 holds
// 0 (no question).
constexpr std::array<uint8_t, spaceCount + 1> spaceSlots = {0, 6, 3, 2, 1, 5, 4, 2, 3, 1, 5, 4,
                                                            0, 2, 1, 5, 3, 4, 1, 5, 3, 2, 4};

// The centre of player 1 on SPACE, and the offsets of players 2, 3 and 4 from it.
struct SideLayout {
    platform::PointType first;
    int16_t secondDy;  // player 2 stands below player 1
    int16_t thirdDx;   // player 3 stands right of player 1
};

int16_t coord(int value) {
    return static_cast<int16_t>(value);
}

// The ring runs clockwise from the top left corner: right along the top, down, back along the
// bottom and up. Space 9 is at (570, 180), space 12 at (570, 420), space 18 at (30, 420) and space
// 22 at (30, 100), just below space 1.
SideLayout sideLayout(uint8_t space) {
    if (space <= 7) return {{coord(30 + 90 * (space - 1)), 20}, 40, 40};     // top row
    if (space <= 11) return {{570, coord(100 + 80 * (space - 8))}, 40, 40};  // right column
    if (space <= 18) return {{coord(30 + 90 * (18 - space)), 420}, 35, 40};  // bottom row
    return {{30, coord(100 + 80 * (22 - space))}, 40, 30};                   // left column
}

platform::PointType offset(platform::PointType p, int dx, int dy) {
    return {coord(p.x + dx), coord(p.y + dy)};
}

}  // namespace

uint8_t nextSpace(uint8_t space) {
    return space >= spaceCount ? startSpace : space + 1;
}

platform::PointType tokenAt(uint8_t space, uint8_t player) {
    // Numbers off the board give a default point instead of reading outside the tables.
    if (space < 1 || space > spaceCount || player < 1 || player > maxPlayers) return {};
    return boardSpaces[space].tokenAt[player];
}

void buildBoardSpaces() {
    for (uint8_t space = 1; space <= spaceCount; ++space) {
        SideLayout side = sideLayout(space);
        BoardSpace &entry = boardSpaces[space];
        entry.tokenAt[1] = side.first;
        entry.tokenAt[2] = offset(side.first, 0, side.secondDy);
        entry.tokenAt[3] = offset(side.first, side.thirdDx, 0);
        // Player 4 takes both offsets, which completes a two by two block. On space 12 the four
        // centres are (570, 420), (570, 455), (610, 420) and (610, 455).
        entry.tokenAt[4] = offset(side.first, side.thirdDx, side.secondDy);
        entry.slot = spaceSlots[space];
    }
}

void applyBoardCommandLetter(char first) {
    switch (first) {
        case 's':
        case 'S':
            gameSettings.soundOn = true;
            break;
        case 'o':
        case 'O':
            gameSettings.soundOn = false;
            break;
        case '1':
        case '2':
        case '3':
        case '4':
            gameSettings.playerCount = static_cast<uint8_t>(first - '0');
            break;
        case 't':
        case 'T':
            gameSettings.trueOrFalse = true;
            break;
        case 'm':
        case 'M':
            gameSettings.trueOrFalse = false;
            break;
        default:
            break;
    }
}

// Later words override earlier ones: after "1" and "3" the game has three players.
void applyBoardCommandLine() {
    for (int i = 1; i <= platform::ParamCount(); ++i) {
        std::string word = platform::ParamStr(i);
        if (!word.empty()) applyBoardCommandLetter(word[0]);
    }
}

void prepareBoard() {
    // Corners 0 and 30 are inclusive, so this is the size of the 31 x 31 square around a token of
    // radius 15. The buffers must have this size before any square is saved into them.
    unsigned backgroundSize = platform::ImageSize(0, 0, 30, 30);
    for (uint8_t player = 1; player <= maxPlayers; ++player) {
        players[player].position = startSpace;
        players[player].tokenBackground.assign(backgroundSize, 0);
    }
    dieValue = dieStart;
    buildBoardSpaces();
}

void releaseTokenBackgrounds() {
    // Swapping with an empty vector frees the memory, whereas clear() would keep the capacity.
    for (PlayerState &player : players) std::vector<uint8_t>().swap(player.tokenBackground);
}

void resetPieces() {
    for (PlayerState &player : players) player.pieces.fill(false);
}

void randomizeSlotCategories() {
    platform::Randomize();
    drawSlotCategories(platform::Random);
}

// Draws again until the category is neither 0 nor used by an earlier slot. With draws 3, 3, 0, 5,
// slot 1 gets 3 and slot 2 rejects 3 and 0 and takes 5. Eight categories for five slots leave a
// free one each time, but RANDOM must keep varying or the loop never ends.
void drawSlotCategories(const std::function<int(int)> &random) {
    std::array<uint8_t, slotCount + 1> drawn{};
    for (uint8_t slot = 1; slot <= slotCount; ++slot) {
        uint8_t category;
        bool taken;
        do {
            category = static_cast<uint8_t>(random(categoryDraw));
            taken = category == 0;
            for (uint8_t earlier = 1; earlier < slot; ++earlier) {
                taken = taken || drawn[earlier] == category;
            }
        } while (taken);
        drawn[slot] = category;
    }
    // The settings change only once all five categories are settled.
    gameSettings.slotCategory = drawn;
}

}  // namespace game
