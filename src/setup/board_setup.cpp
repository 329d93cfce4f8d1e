// The board game's setup dialog: categories, question type, sound, the
// number of players and their names, each change written straight into the
// game settings.
#include <algorithm>
#include <cctype>
#include <cstdint>

#include "game/comforts.h"
#include "game/state.h"
#include "platform/dos/console.h"
#include "platform/graphics/graph.h"
#include "pointer/pointer.h"
#include "setup/dialog_events.h"
#include "setup/settings_file.h"
#include "setup/setup.h"
#include "widgets/buttons.h"
#include "widgets/textentry.h"
#include "words/wordlists.h"

namespace setup {

namespace {

using namespace platform;
using game::gameSettings;
using pointer::pointerDevice;

struct SmallButtonAt {
    int16_t x, y;
    const char *label;
};

// The small buttons of the left column, slot 1-5, then "All" and "?".
constexpr SmallButtonAt redButton = {195, 40, "Red"};
constexpr SmallButtonAt blueButton = {195, 65, "Blue"};
constexpr SmallButtonAt yellowButton = {195, 90, "Yellow"};
constexpr SmallButtonAt greenButton = {195, 115, "Green"};
constexpr SmallButtonAt violetButton = {195, 140, "Violet"};
constexpr SmallButtonAt allButton = {195, 165, "All"};
constexpr SmallButtonAt randomButton = {195, 190, "?"};
constexpr SmallButtonAt slotButtons[] = {redButton,   blueButton,   yellowButton,
                                         greenButton, violetButton, allButton};
constexpr SmallButtonAt trueFalseButton = {390, 40, "T/F"};
constexpr SmallButtonAt multiButton = {390, 65, "Multi"};
constexpr SmallButtonAt soundButton = {390, 115, "Sound"};
constexpr SmallButtonAt noneButton = {390, 140, "None"};
constexpr SmallButtonAt numberButtons[] = {
    {261, 190, "1"}, {304, 190, "2"}, {347, 190, "3"}, {390, 190, "4"}};

// The column of the red markers, between the dividing line at x 250 and the
// option texts at x 270.
constexpr int markerLeft = 251, markerRight = 269;

constexpr int16_t okX = 185, playersX = 15, bigButtonY = 220;

// What a click or key asks of the dialog.
enum class Action {
    none,
    chooseSlot,  // with a slot 1-5
    chooseAll,
    randomCategories,
    setTrueOrFalse,
    setMultipleChoice,
    soundOn,
    soundOff,
    setPlayers,  // with a count 1-4
    enterNames,
    ok,
};

struct Choice {
    Action action = Action::none;
    int value = 0;  // the slot or the number of players
};

void drawSmall(const SmallButtonAt &b) {
    widgets::drawSmallButton(b.x, b.y, b.label);
}

void pressSmall(const SmallButtonAt &b) {
    widgets::pressSmallButton(b.x, b.y, b.label);
}

int fixedDraws = 0;

void drawFixedPart() {
    ++fixedDraws;
    ClearViewPort();
    SetFillStyle(SolidFill, LightCyan);
    Bar(1, 1, 454, 255);
    SetColor(Blue);
    SetTextStyle(SmallFont, HorizDir, 6);
    SetTextJustify(LeftText, TopText);
    OutTextXY(45, 5, "Change Categories");
    OutTextXY(285, 5, "Question Type");
    OutTextXY(310, 85, "Sound");
    OutTextXY(265, 160, "Number of Players");
    SetLineStyle(SolidLn, 0, NormWidth);
    Line(0, 215, 440, 215);
    Line(250, 215, 250, 0);
    for (int slot = 1; slot <= game::slotCount; ++slot) {
        int top = 40 + 25 * (slot - 1);
        SetFillStyle(SolidFill, game::slotColours[slot]);
        Bar(15, top, 55, top + 20);
    }
    widgets::drawButton(okX, bigButtonY, "OK");
    widgets::drawButton(playersX, bigButtonY, "Players");
    for (const SmallButtonAt &b : slotButtons) drawSmall(b);
    drawSmall(randomButton);
    for (const SmallButtonAt &b : {trueFalseButton, multiButton, soundButton, noneButton}) {
        drawSmall(b);
    }
    for (const SmallButtonAt &b : numberButtons) drawSmall(b);
}

// The "->" marker stands at x 255. The column between the dividing line and
// the option texts at x 270 is narrow: a marker the font draws wider than it
// is narrowed to fit, so it never runs into the text and the bar that wipes
// it covers all of it. The texts are in Small 6 at 5/4 here.
void drawMarker(int y) {
    constexpr int room = markerRight - markerLeft;
    int width = TextWidth("->");
    if (width > room) SetUserCharSize(5 * room, 4 * width, 5, 4);
    int x = std::min(255, markerRight + 1 - TextWidth("->"));
    OutTextXY(x, y, "->");
    OutTextXY(x, y + 1, "->");
    SetUserCharSize(5, 4, 5, 4);
}

void drawChangingPart() {
    SetTextJustify(LeftText, TopText);
    SetFillStyle(SolidFill, LightCyan);
    Bar(70, 40, 194, 160);
    Bar(markerLeft, 39, markerRight, 160);
    SetColor(Black);
    SetTextStyle(SmallFont, HorizDir, 6);
    SetUserCharSize(5, 4, 5, 4);
    for (int slot = 1; slot <= game::slotCount; ++slot) {
        uint8_t category = gameSettings.slotCategory[slot];
        if (category <= words::categoryCount) {
            OutTextXY(70, 40 + 25 * (slot - 1), words::categoryNames[category]);
        }
    }
    OutTextXY(70, 165, "Change All");
    OutTextXY(70, 190, "Random");
    OutTextXY(270, 40, "True or False");
    OutTextXY(270, 65, "Multiple Choice");
    OutTextXY(270, 115, "Sound On");
    OutTextXY(270, 140, "Sound Off");
    SetColor(Red);
    drawMarker(gameSettings.soundOn ? 115 : 140);
    drawMarker(gameSettings.trueOrFalse ? 40 : 65);
}

// A click in the left column, by v (screen y - 140).
Choice leftColumnChoice(int v) {
    // Slot 1 takes v 35-60, each further slot the next 25 rows.
    if (v >= 35 && v <= 160) return {Action::chooseSlot, v <= 60 ? 1 : (v - 61) / 25 + 2};
    if (v >= 161 && v <= 185) return {Action::chooseAll};
    if (v >= 186 && v <= 210) return {Action::randomCategories};
    if (v >= 211 && v <= 250) return {Action::ok};
    return {};
}

// A click in the number row, by u (screen x - 100).
Choice numberRowChoice(int u) {
    if (u >= 260 && u <= 302) return {Action::setPlayers, 1};
    if (u >= 303 && u <= 345) return {Action::setPlayers, 2};
    if (u >= 346 && u <= 388) return {Action::setPlayers, 3};
    if (u >= 389 && u <= 430) return {Action::setPlayers, 4};
    return {};
}

// A click in the right column, by v.
Choice rightColumnChoice(int v) {
    if (v >= 35 && v <= 60) return {Action::setTrueOrFalse};
    if (v >= 61 && v <= 85) return {Action::setMultipleChoice};
    if (v >= 111 && v <= 135) return {Action::soundOn};
    if (v >= 136 && v <= 160) return {Action::soundOff};
    return {};
}

// With the comforts on: the button drawn at screen (X, Y) and what it does.
Choice drawnButtonChoice(int16_t x, int16_t y) {
    constexpr int viewX = 93, viewY = 140;
    auto onButton = [&](int16_t bx, int16_t by) {
        return game::drawnBox(viewX, viewY, bx, by, game::buttonWidth, game::buttonHeight)
            .contains(x, y);
    };
    auto onSmall = [&](const SmallButtonAt &b) {
        return game::drawnBox(viewX, viewY, b.x, b.y, game::smallButtonWidth,
                              game::smallButtonHeight)
            .contains(x, y);
    };
    if (onButton(playersX, bigButtonY)) return {Action::enterNames};
    if (onButton(okX, bigButtonY)) return {Action::ok};
    for (int slot = 1; slot <= game::slotCount; ++slot) {
        if (onSmall(slotButtons[slot - 1])) return {Action::chooseSlot, slot};
    }
    if (onSmall(allButton)) return {Action::chooseAll};
    if (onSmall(randomButton)) return {Action::randomCategories};
    if (onSmall(trueFalseButton)) return {Action::setTrueOrFalse};
    if (onSmall(multiButton)) return {Action::setMultipleChoice};
    if (onSmall(soundButton)) return {Action::soundOn};
    if (onSmall(noneButton)) return {Action::soundOff};
    for (int count = 1; count <= game::maxPlayers; ++count) {
        if (onSmall(numberButtons[count - 1])) return {Action::setPlayers, count};
    }
    return {};
}

Choice clickChoice(int16_t x, int16_t y) {
    if (game::comfortsOn()) return drawnButtonChoice(x, y);
    int u = x - 100, v = y - 140;
    if (u < 75) return {Action::enterNames};
    if (u <= 245) return leftColumnChoice(v);
    if (v >= 185 && v < 220) return numberRowChoice(u);
    return rightColumnChoice(v);
}

struct KeyBinding {
    char key;  // a letter stands for itself in either case
    Choice choice;
};

constexpr KeyBinding keyBindings[] = {
    {'r', {Action::chooseSlot, 1}},
    {'b', {Action::chooseSlot, 2}},
    {'y', {Action::chooseSlot, 3}},
    {'g', {Action::chooseSlot, 4}},
    {'v', {Action::chooseSlot, 5}},
    {'a', {Action::chooseAll}},
    {'?', {Action::randomCategories}},
    {'t', {Action::setTrueOrFalse}},
    {'m', {Action::setMultipleChoice}},
    {'s', {Action::soundOn}},
    {'n', {Action::soundOff}},
    {'1', {Action::setPlayers, 1}},
    {'2', {Action::setPlayers, 2}},
    {'3', {Action::setPlayers, 3}},
    {'4', {Action::setPlayers, 4}},
    {'p', {Action::enterNames}},
    {'o', {Action::ok}},
};

Choice keyChoice(int16_t key) {
    for (const KeyBinding &binding : keyBindings) {
        int upper = std::toupper(static_cast<unsigned char>(binding.key));
        if (key == binding.key || key == upper) return binding.choice;
    }
    return {};
}

void setPlayerCount(int count, NewGameStarter startNewGame) {
    pressSmall(numberButtons[count - 1]);
    gameSettings.playerCount = static_cast<uint8_t>(count);
    startNewGame();
}

void enterNames() {
    widgets::pressButton(playersX, bigButtonY, "Players");
    for (int player = 1; player <= gameSettings.playerCount && player <= game::maxPlayers;
         ++player) {
        widgets::enterPlayerName(player);
    }
}

// A click sets the option before its button's press, a key after it.
void setAndPress(bool &option, bool value, const SmallButtonAt &button, bool byClick) {
    if (byClick) option = value;
    pressSmall(button);
    option = value;
}

// Carries out CHOICE and answers whether the fixed part must be drawn again.
bool carryOut(const Choice &choice, bool byClick, NewGameStarter startNewGame, bool &done) {
    switch (choice.action) {
        case Action::chooseSlot:
            pressSmall(slotButtons[choice.value - 1]);
            chooseCategory(choice.value);
            return true;
        case Action::chooseAll:
            pressSmall(allButton);
            for (int slot = 1; slot <= game::slotCount; ++slot) chooseCategory(slot);
            return true;
        case Action::randomCategories:
            pressSmall(randomButton);
            pickRandomCategories();
            return false;
        case Action::setTrueOrFalse:
        case Action::setMultipleChoice: {
            bool trueOrFalse = choice.action == Action::setTrueOrFalse;
            setAndPress(gameSettings.trueOrFalse, trueOrFalse,
                        trueOrFalse ? trueFalseButton : multiButton, byClick);
            return false;
        }
        case Action::soundOn:
        case Action::soundOff: {
            bool on = choice.action == Action::soundOn;
            setAndPress(gameSettings.soundOn, on, on ? soundButton : noneButton, byClick);
            return false;
        }
        case Action::setPlayers:
            setPlayerCount(choice.value, startNewGame);
            return false;
        case Action::enterNames:
            enterNames();
            return true;
        case Action::ok:
            widgets::pressButton(okX, bigButtonY, "OK");
            done = true;
            return true;
        case Action::none:
            break;
    }
    // A click in the number row or the right column that names no button
    // keeps the fixed part; a key that means nothing redraws the whole panel.
    return !byClick;
}

}  // namespace

bool boardSetupTakes(int16_t event, int16_t x, int16_t y) {
    if (event > 0) return true;
    if (event != pointer::clickEvent) return false;
    if (game::comfortsOn()) return drawnButtonChoice(x, y).action != Action::none;
    bool leftColumn = x > 280 && x < 345 && y > 175 && y < 390;
    bool numberRow = x > 360 && x < 530 && y > 325 && y < 350;
    bool rightColumn = x > 485 && x < 530 && y > 175 && y < 300;
    bool players = x > 115 && x < 175 && y > 360 && y < 385;
    return leftColumn || numberRow || rightColumn || players;
}

void pickRandomCategories() {
    auto &slots = gameSettings.slotCategory;
    for (int slot = 1; slot <= game::slotCount; ++slot) slots[slot] = 0;
    for (int slot = 1; slot <= game::slotCount; ++slot) {
        int r = 0;
        bool taken = true;
        while (taken) {
            r = Random(words::categoryCount + 1);
            taken = false;
            for (int other = 1; other <= game::slotCount; ++other) taken |= slots[other] == r;
        }
        slots[slot] = static_cast<uint8_t>(r);
    }
}

void runBoardSetup(NewGameStarter startNewGame) {
    bool fullRedraw = true;
    bool done = false;
    bool appeared = false;
    while (!done) {
        if (fullRedraw) drawFixedPart();
        drawChangingPart();
        int16_t x = 0, y = 0;
        int16_t event = waitForTakenEvent(boardSetupTakes, x, y, !appeared);
        appeared = true;
        bool byClick = event == pointer::clickEvent;
        Choice choice = byClick ? clickChoice(x, y) : keyChoice(event);
        fullRedraw = carryOut(choice, byClick, startNewGame, done);
    }
    saveBoardSettings();
}

}  // namespace setup

namespace setup::detail {

int boardSetupFixedDraws() {
    return fixedDraws;
}

}  // namespace setup::detail
