// The main menu: "Board Game", "Questions" and "Quit" on the menu picture.
#include "board/boardgame.h"
#include "game/comforts.h"
#include "pictures/pictures.h"
#include "platform/dos/console.h"
#include "platform/graphics/graph.h"
#include "pointer/pointer.h"
#include "shell/shell.h"
#include "solitaire/solitaire.h"
#include "sound/driver_program.h"
#include "sound/music.h"
#include "widgets/buttons.h"

namespace shell {

bool menuQuit = false;
int16_t menuPointerX = 0, menuPointerY = 0;

namespace {

using pointer::pointerDevice;

struct PanelButton {
    int x, y, width, height;
    const char *label;
};

constexpr PanelButton boardGameButton = {60, 412, 120, 25, "Board Game"};
constexpr PanelButton questionsButton = {190, 412, 120, 25, "Questions"};
constexpr PanelButton quitButton = {430, 445, 120, 25, "Quit"};

// Hit rectangles: the left one covers both left buttons and the gap between
// them, which is split at x 184 / 185.
constexpr int16_t leftHit[] = {60, 412, 310, 437};
constexpr int16_t rightHit[] = {430, 445, 550, 470};
constexpr int16_t lastBoardGameX = 184;

// Where the comforts' mark ends, in the black strip (632, 0)-(639, 479).
constexpr int markX = 639, markY = 474;

bool inHit(const int16_t (&rect)[4], int16_t x, int16_t y) {
    return pointer::Mouse::pointInRect(rect[0], rect[1], rect[2], rect[3], x, y);
}

// With the comforts on the buttons are hit where they are drawn, the gap
// between the two left ones included in neither.
bool onDrawn(const PanelButton &b, int16_t x, int16_t y) {
    return game::drawnBox(0, 0, b.x, b.y, b.width, b.height).contains(x, y);
}

// The comforts' mark: "comforts" written upward in the black strip at the
// menu's right edge, the one place on the menu that holds no picture.
void drawComfortsMark() {
    platform::SetColor(platform::LightGray);
    platform::SetTextStyle(platform::SmallFont, platform::VertDir, 4);
    platform::SetTextJustify(platform::LeftText, platform::BottomText);
    platform::OutTextXY(markX, markY, "comforts");
}

void draw(const PanelButton &b) {
    widgets::drawPanelButton(b.x, b.y, b.width, b.height, b.label);
}
void press(const PanelButton &b) {
    widgets::pressPanelButton(b.x, b.y, b.width, b.height, b.label);
}

void drawMenu() {
    platform::SetViewPort(0, 0, 639, 479, true);
    menuQuit = false;
    if (!pictures::showPicture("voc0.pic")) pictures::boardLoadFailed();
    platform::SetFillStyle(platform::SolidFill, platform::Black);
    platform::Bar(632, 0, 639, 479);
    if (game::comfortsOn()) drawComfortsMark();
    if (sound::fmMusicOn) sound::startSong(1);
    draw(boardGameButton);
    draw(questionsButton);
    draw(quitButton);
}

// Any event counts; only where the pointer rests decides.
void waitForMenuChoice() {
    pointerDevice.showCursor();
    do {
        pointerDevice.waitEvent(pointer::leftButton);
        pointerDevice.getPosition(menuPointerX, menuPointerY);
    } while (menuChoiceAt(menuPointerX, menuPointerY) == MenuChoice::none);
    pointerDevice.hideCursor();
}

void actOnChoice() {
    switch (menuChoiceAt(menuPointerX, menuPointerY)) {
        case MenuChoice::boardGame:
            press(boardGameButton);
            board::playBoardGame();
            break;
        case MenuChoice::questions:
            press(questionsButton);
            solitaire::playSolitaire();
            break;
        case MenuChoice::quit:
            press(quitButton);
            menuQuit = true;
            break;
        case MenuChoice::none:
            break;
    }
}

}  // namespace

MenuChoice menuChoiceAt(int16_t x, int16_t y) {
    if (game::comfortsOn()) {
        if (onDrawn(boardGameButton, x, y)) return MenuChoice::boardGame;
        if (onDrawn(questionsButton, x, y)) return MenuChoice::questions;
        if (onDrawn(quitButton, x, y)) return MenuChoice::quit;
        return MenuChoice::none;
    }
    if (inHit(leftHit, x, y)) {
        return x <= lastBoardGameX ? MenuChoice::boardGame : MenuChoice::questions;
    }
    if (inHit(rightHit, x, y)) return MenuChoice::quit;
    return MenuChoice::none;
}

void runMainMenu() {
    do {
        drawMenu();
        waitForMenuChoice();
        if (sound::fmMusicOn) sound::stopSong();
        actOnChoice();
    } while (!menuQuit);
}

void shutDown() {
    pointerDevice.resetDriver();
    if (!pictures::showPicture("neon2.pic")) pictures::boardLoadFailed();
    waitForClickOrKey();
    platform::CloseGraph();
    if (sound::fmMusicOn) sound::stopSong();
    platform::Halt(0);
}

}  // namespace shell
