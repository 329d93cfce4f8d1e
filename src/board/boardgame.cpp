// The board game's flow: start, command screen, turn loop, winner and quit.
#include "board/boardgame.h"

#include <array>
#include <string_view>

#include "board/boarddraw.h"
#include "game/comforts.h"
#include "game/state.h"
#include "pictures/pictures.h"
#include "platform/dos/console.h"
#include "platform/graphics/graph.h"
#include "pointer/pointer.h"
#include "setup/settings_file.h"
#include "setup/setup.h"
#include "sound/driver_program.h"
#include "sound/music.h"
#include "sound/tunes.h"
#include "widgets/buttons.h"
#include "widgets/dialogs.h"
#include "widgets/help.h"
#include "words/ask.h"
#include "words/wordlists.h"

namespace board {

using namespace game;

namespace {

using namespace platform;
using pointer::pointerDevice;

// The picture playBoardGame shows before anything else; the panel and the tokens are drawn on top
// of it.
constexpr std::string_view boardPicture = "voc1.pic";
constexpr int boardSong = 2;

// Positions are relative to the board panel, so they fit drawing while the panel viewport is set.
// Comparing them with pointer pixels needs the panel's corner added first, as
// commandOfDrawnButtonAt does.
struct CommandButton {
    uint8_t command;
    int16_t x, y;  // panel
    std::string_view label;
    char key;  // lower case; the upper case counts as well
};

constexpr std::array<CommandButton, 5> commandBar = {{
    {rollCommand, 35, 195, "Roll", 'r'},
    {setUpCommand, 110, 195, "SetUp", 's'},
    {instrCommand, 185, 195, "Instr", 'i'},
    {newCommand, 260, 195, "New", 'n'},
    {quitCommand, 335, 195, "Quit", 'q'},
}};

// The band of the screen where a click chooses a command, and the right
// edges (exclusive) that split it among the five buttons.
constexpr int16_t bandLeft = 135, bandTop = 331, bandRight = 489, bandBottom = 384;
// Each split lies in the gap between two drawn buttons: Roll ends at screen x 93 + 35 + 60 = 188
// and SetUp starts at 93 + 110 = 203, so 200 parts them.
constexpr std::array<int16_t, 4> bandSplits = {200, 275, 350, 425};

constexpr int hintX = 100, hintY = 232;
constexpr int playersPromptX = 135, playersPromptY = 215;
constexpr int quitQuestionX = 35, quitQuestionY = 135;
constexpr int winnerQuestionX = 35, winnerQuestionY = 75;

const CommandButton *buttonFor(uint8_t command) {
    for (const CommandButton &button : commandBar) {
        if (button.command == command) return &button;
    }
    return nullptr;
}

void pressCommandButton(uint8_t command) {
    const CommandButton *button = buttonFor(command);
    if (button) widgets::pressButton(button->x, button->y, button->label);
}

uint8_t commandForKey(int16_t event) {
    for (const CommandButton &button : commandBar) {
        // Subtracting 'a' and adding 'A' gives the capital: 'r' is 114, and 114 - 97 + 65 = 82,
        // which is 'R'.
        if (event == button.key || event == button.key - 'a' + 'A') return button.command;
    }
    return noCommand;
}

// Split i closes the stretch of commandBar[i], so the bar must stay in left-to-right order and the
// splits ascending. For x = 210 the first split (200) fails and the second (275) holds, giving
// SetUp. What lies past the last split is Quit. The caller has already checked that the click is
// inside the band.
uint8_t commandForClickAt(int16_t x) {
    for (std::size_t i = 0; i < bandSplits.size(); ++i) {
        if (x < bandSplits[i]) return commandBar[i].command;
    }
    return quitCommand;
}

// With the comforts on, the command of the button drawn at screen (X, Y).
uint8_t commandOfDrawnButtonAt(int16_t x, int16_t y) {
    for (const CommandButton &button : commandBar) {
        // Roll, for instance, covers screen pixels 128 to 188 across and 335 to 360 down, edges
        // included.
        game::DrawnBox box = game::drawnBox(panelLeft, panelTop, button.x, button.y,
                                            game::buttonWidth, game::buttonHeight);
        if (box.contains(x, y)) return button.command;
    }
    return noCommand;
}

void drawCommandScreen() {
    drawBoardPanel();
    for (const CommandButton &button : commandBar) {
        widgets::drawButton(button.x, button.y, button.label);
    }
    SetColor(White);
    SetTextJustify(LeftText, TopText);
    SetUserCharSize(1, 1, 1, 1);
    OutTextXY(hintX, hintY, "Click a box with the left mouse button");
}

// Events that mean nothing to the command screen are swallowed here, so the caller gets a real
// command. The cursor is hidden again before returning because the caller goes on to draw.
uint8_t waitForCommand() {
    pointerDevice.showCursor();
    uint8_t command;
    do {
        int16_t event = pointerDevice.waitEvent(pointer::leftButton);
        int16_t x = 0, y = 0;
        pointerDevice.getPosition(x, y);
        command = commandFor(event, x, y);
    } while (command == noCommand);
    pointerDevice.hideCursor();
    return command;
}

void drawTokens() {
    // The second bound keeps the index inside the players table whatever count the settings hold.
    for (uint8_t player = 1; player <= gameSettings.playerCount && player <= maxPlayers; ++player) {
        drawToken(player);
    }
}

uint8_t askPlayerCount() {
    return static_cast<uint8_t>(
        widgets::chooseNumber(playersPromptX, playersPromptY, "How many players?"));
}

void passTurn() {
    // With three players, 2 is followed by 3 and 3 by 1.
    bool last = currentPlayer >= gameSettings.playerCount || currentPlayer >= maxPlayers;
    currentPlayer = last ? 1 : currentPlayer + 1;
}

// The question of the space just reached, and what its answer does.
void playSpaceReached(bool &quitRequested) {
    // currentPlayer indexes the players table in the next line, so a value outside 1 to 4 falls
    // back to player 1.
    if (currentPlayer < 1 || currentPlayer > maxPlayers) currentPlayer = 1;
    uint8_t space = players[currentPlayer].position;
    questionSlot = space <= spaceCount ? boardSpaces[space].slot : noQuestionSlot;
    // Random(5) gives 0 to 4, so adding 1 reaches all five colour slots.
    if (questionSlot == anySlot) questionSlot = static_cast<uint8_t>(Random(slotCount) + 1);
    if (questionSlot < 1 || questionSlot > slotCount) return;  // no question: roll again
    // Starting from "incorrect" means the turn passes unless askQuestion reports something else. A
    // correct answer leaves currentPlayer alone, so awardPiece credits the player who answered and
    // the same player rolls again.
    uint8_t outcome = words::outcomeIncorrect;
    words::askQuestion(gameSettings.slotCategory[questionSlot], outcome, words::boardLayout);
    if (outcome == words::outcomeIncorrect) passTurn();
    if (outcome == words::outcomeCorrect) awardPiece(questionSlot);
    if (outcome == words::outcomeQuit) quitRequested = true;
}

// The player count has to be known before startNewGame, which draws as many tokens as there are
// players. Fresh categories are drawn only on this path; a new game after a win keeps the old
// ones.
void startNewGameAfterNew() {
    setScreenViewport();
    gameSettings.playerCount = askPlayerCount();
    setPanelViewport(true);
    startNewGame();
    randomizeSlotCategories();
}

void carryOut(uint8_t boardCommand, bool &quitRequested) {
    switch (boardCommand) {
        case quitCommand:
            quitRequested = true;
            break;
        case setUpCommand:
            setup::runBoardSetup(startNewGame);
            break;
        case rollCommand:
            // The die has been rolled and the token moved inside runCommandScreen by now; what
            // remains is the outcome of the space.
            playRoll(quitRequested);
            break;
        case instrCommand:
            widgets::showBoardHelp();
            break;
        case newCommand:
            startNewGameAfterNew();
            break;
        default:
            break;
    }
}

bool confirmQuit() {
    drawBoardPanel();
    uint8_t answer = 0;
    widgets::askYesNo(quitQuestionX, quitQuestionY, answer, "Do you want to Quit?");
    // Only an answer of 1 quits; the preset 0 and other values send the players back to the turn
    // loop.
    return answer == 1;
}

// The Quit button, quitting from a question and declining another game all set the same flag, and
// confirmQuit has the last word on it. When the players say no, the flag is cleared and the loop
// shows the command screen again.
void runTurnLoop() {
    bool quitRequested = false;
    do {
        if (sound::fmMusicOn) sound::continueSong();
        uint8_t boardCommand = noCommand;
        runCommandScreen(boardCommand);
        // Cleared after the first command screen, so the fanfare in runCommandScreen is not
        // repeated each turn.
        firstTurn = false;
        carryOut(boardCommand, quitRequested);
        if (quitRequested) quitRequested = confirmQuit();
    } while (!quitRequested);
}

// The order matters. prepareBoard sets the positions and sizes the buffers that
// saveTokenBackgrounds needs, and the squares must be saved before drawTokens covers them. The
// command line is applied after the settings are initialised, so its words win.
void prepareGame() {
    resetPieces();
    setup::initBoardSettings();
    prepareBoard();
    currentPlayer = 1;
    setScreenViewport();
    saveTokenBackgrounds();
    words::loadCategoryNames();
    firstTurn = true;
    Randomize();
    applyBoardCommandLine();
    setup::noteBoardStart();
    // Zero means that no count has been chosen; a command-line word such as "3" has already set
    // one and skips the prompt.
    if (gameSettings.playerCount == 0) gameSettings.playerCount = askPlayerCount();
    drawTokens();
    setPanelViewport(true);
    SetBkColor(Black);
    randomizeSlotCategories();
}

}  // namespace

// Keys are tried first and work wherever the pointer is; only a click looks at the position. A
// click at (195, 340) falls between Roll and SetUp: with the comforts on it chooses nothing, with
// them off it lies in the band left of 200 and chooses Roll.
uint8_t commandFor(int16_t event, int16_t x, int16_t y) {
    uint8_t byKey = commandForKey(event);
    if (byKey != noCommand) return byKey;
    if (event != pointer::clickEvent) return noCommand;
    if (game::comfortsOn()) return commandOfDrawnButtonAt(x, y);
    if (!pointer::Mouse::pointInRect(bandLeft, bandTop, bandRight, bandBottom, x, y)) {
        return noCommand;
    }
    return commandForClickAt(x);
}

void runCommandScreen(uint8_t &boardCommand) {
    drawCommandScreen();
    if (firstTurn && gameSettings.soundOn) sound::fanfare();
    boardCommand = waitForCommand();
    if (boardCommand == rollCommand) {
        pressCommandButton(rollCommand);
        uint8_t value = dieValue;
        // rollDie replaces the value with the last face shown, and that face is the number of
        // spaces moveToken walks. The position reached is what playSpaceReached reads afterwards.
        rollDie(value);
        moveToken(currentPlayer, value);
        return;
    }
    pressCommandButton(boardCommand);
}

void playRoll(bool &quitRequested) {
    playSpaceReached(quitRequested);
    bool won = false;
    checkForWinner(won, quitRequested);
    // A win with quitRequested still clear means the players answered yes to another game.
    if (won && !quitRequested) startNewGame();
}

void awardPiece(uint8_t slot) {
    // Both numbers are used as indexes, so the slot codes 0 (no question) and 6 (any) are refused
    // here.
    if (slot < 1 || slot > slotCount || currentPlayer < 1 || currentPlayer > maxPlayers) return;
    players[currentPlayer].pieces[slot] = true;
}

// quitRequested is left as it was when nobody has won; with a winner it is overwritten by the
// answer, and anything but 1 asks to quit.
void checkForWinner(bool &won, bool &quitRequested) {
    won = false;
    for (uint8_t player = 1; player <= maxPlayers; ++player) {
        const auto &pieces = players[player].pieces;
        bool all = true;
        // Counting starts at 1 because element 0 stands for no colour and stays false; including
        // it would rule out every win.
        for (uint8_t slot = 1; slot <= slotCount; ++slot) all = all && pieces[slot];
        if (!all) continue;
        won = true;
        String question = gameSettings.playerNames[player];
        question += " Won!  Play Again?";
        uint8_t answer = 0;
        widgets::askYesNo(winnerQuestionX, winnerQuestionY, answer, question);
        quitRequested = answer != 1;
    }
}

// The tokens must be erased while the positions still name the spaces their saved squares came
// from. Only then do the positions go back to 1, the new squares get saved and the tokens get
// drawn over them.
void startNewGame() {
    setScreenViewport();
    eraseTokens();
    for (uint8_t player = 1; player <= maxPlayers; ++player) players[player].position = 1;
    saveTokenBackgrounds();
    resetPieces();
    currentPlayer = 1;
    drawTokens();
    setPanelViewport(false);
    if (gameSettings.soundOn) sound::fanfare();
}

// The picture has to be on the screen before prepareGame, which copies the squares under the
// tokens from it. The buffers for those squares are given back last, when no token will be drawn
// or erased any more.
void playBoardGame() {
    if (!pictures::showPicture(boardPicture)) pictures::boardLoadFailed();
    if (sound::fmMusicOn) sound::startSong(boardSong);
    prepareGame();
    runTurnLoop();
    setup::saveBoardSettings();
    if (sound::fmMusicOn) sound::stopSong();
    releaseTokenBackgrounds();
}

}  // namespace board
