// The Questions mode's setup dialog: the one category it asks from (colour
// slot 1) and the speaker sound.
#include <algorithm>
#include <cctype>
#include <cstdint>
#include <memory>
#include <new>

#include "game/comforts.h"
#include "game/state.h"
#include "platform/dos/console.h"
#include "platform/graphics/graph.h"
#include "pointer/pointer.h"
#include "setup/dialog_events.h"
#include "setup/setup.h"
#include "widgets/buttons.h"
#include "words/ask.h"
#include "words/wordlists.h"

namespace setup {

namespace {

using namespace platform;
using game::gameSettings;
using pointer::pointerDevice;

bool catBufferUnavailable = false;

constexpr int16_t okX = 80, okY = 220;
constexpr int16_t optionX = 155;
constexpr int16_t catY = 40, randomY = 65, soundY = 115, noneY = 140;

// The category name is written at (30, 40); this bar covers any name the
// font can write there up to the option buttons (x 155) and stops short of
// the "Random" line (y 65).
constexpr int16_t nameLeft = 30, nameTop = 40, nameRight = optionX - 1, nameBottom = randomY - 1;

// The Questions viewport and the board viewport, in screen pixels.
void setDialogViewport() {
    SetViewPort(210, 140, 430, 396, true);
}

enum class Action { none, chooseCategory, randomCategory, soundOn, soundOff, ok };

int fixedDraws = 0;

void drawFixedPart() {
    ++fixedDraws;
    ClearViewPort();
    SetFillStyle(SolidFill, LightCyan);
    Bar(1, 1, 219, 255);
    SetColor(Blue);
    SetTextStyle(SmallFont, HorizDir, 6);
    SetTextJustify(CenterText, TopText);
    OutTextXY(110, 5, "Change Category");
    OutTextXY(110, 85, "Sound");
    SetLineStyle(SolidLn, 0, NormWidth);
    ViewPortType viewPort;
    GetViewSettings(viewPort);
    Line(0, 215, viewPort.x2 - viewPort.x1, 215);
    widgets::drawButton(okX, okY, "OK");
    widgets::drawSmallButton(optionX, catY, "Cat");
    widgets::drawSmallButton(optionX, randomY, "?");
    widgets::drawSmallButton(optionX, soundY, "Sound");
    widgets::drawSmallButton(optionX, noneY, "None");
}

// The "->" marker stands at x 15, moved left when the font draws it too wide
// to end before the option text at x 30.
void drawSoundMarker(int colour, int y) {
    SetColor(colour);
    int x = std::min(15, 29 - TextWidth("->"));
    OutTextXY(x, y, "->");
    OutTextXY(x, y + 1, "->");
}

void drawBanner() {
    SetViewPort(0, 0, 639, 479, true);
    words::drawCategoryBanner();
    setDialogViewport();
}

void drawChangingPart() {
    SetTextJustify(LeftText, TopText);
    SetFillStyle(SolidFill, LightCyan);
    Bar(nameLeft, nameTop, nameRight, nameBottom);
    SetColor(Black);
    SetTextStyle(SmallFont, HorizDir, 6);
    SetUserCharSize(5, 4, 5, 4);
    uint8_t category = gameSettings.slotCategory[1];
    if (category <= words::categoryCount) {
        OutTextXY(nameLeft, nameTop, words::categoryNames[category]);
    }
    OutTextXY(30, 65, "Random");
    OutTextXY(30, 115, "Sound On");
    OutTextXY(30, 140, "Sound Off");
    bool on = gameSettings.soundOn;
    drawSoundMarker(Red, on ? 115 : 140);
    drawSoundMarker(LightCyan, on ? 140 : 115);
    drawBanner();
}

// "Cat": the chooser draws over the board viewport, so that area is saved
// first and put back afterwards. Without a buffer for it the chooser is not
// shown and the category stays as it is.
void chooseWithBoardSaved() {
    SetViewPort(93, 140, 548, 396, false);
    unsigned bytes = ImageSize(93, 140, 548, 396);
    std::unique_ptr<uint8_t[]> saved;
    if (!catBufferUnavailable) saved.reset(new (std::nothrow) uint8_t[bytes]);
    if (saved) {
        GetImage(0, 0, 455, 256, saved.get());
        chooseCategory(1);
        PutImage(0, 0, saved.get(), NormalPut);
    }
    setDialogViewport();
}

// With the comforts on: the button drawn at screen (X, Y) and what it does.
Action drawnButtonAction(int16_t x, int16_t y) {
    constexpr int viewX = 210, viewY = 140;
    auto onSmall = [&](int16_t by) {
        return game::drawnBox(viewX, viewY, optionX, by, game::smallButtonWidth,
                              game::smallButtonHeight)
            .contains(x, y);
    };
    if (game::drawnBox(viewX, viewY, okX, okY, game::buttonWidth, game::buttonHeight)
            .contains(x, y)) {
        return Action::ok;
    }
    if (onSmall(catY)) return Action::chooseCategory;
    if (onSmall(randomY)) return Action::randomCategory;
    if (onSmall(soundY)) return Action::soundOn;
    if (onSmall(noneY)) return Action::soundOff;
    return Action::none;
}

Action clickAction(int16_t x, int16_t y) {
    if (game::comfortsOn()) return drawnButtonAction(x, y);
    if (x < 365) return Action::ok;
    int v = y - 140;
    if (v >= 40 && v <= 60) return Action::chooseCategory;
    if (v >= 65 && v <= 85) return Action::randomCategory;
    if (v >= 115 && v <= 135) return Action::soundOn;
    if (v >= 140 && v <= 160) return Action::soundOff;
    return Action::none;
}

Action keyAction(int16_t key) {
    struct KeyBinding {
        char key;  // a letter stands for itself in either case
        Action action;
    };
    static constexpr KeyBinding bindings[] = {
        {'c', Action::chooseCategory},
        {'?', Action::randomCategory},
        {'s', Action::soundOn},
        {'n', Action::soundOff},
        {'o', Action::ok},
    };
    for (const KeyBinding &binding : bindings) {
        int upper = std::toupper(static_cast<unsigned char>(binding.key));
        if (key == binding.key || key == upper) return binding.action;
    }
    return Action::none;
}

// Carries out ACTION and answers whether the fixed part must be drawn again:
// after any click it is; after a key only for "Cat" and keys that mean nothing.
bool carryOut(Action action, bool byClick, bool &done) {
    switch (action) {
        case Action::chooseCategory:
            widgets::pressSmallButton(optionX, catY, "Cat");
            chooseWithBoardSaved();
            return true;
        case Action::randomCategory:
            widgets::pressSmallButton(optionX, randomY, "?");
            pickRandomCategory();
            break;
        case Action::soundOn:
            widgets::pressSmallButton(optionX, soundY, "Sound");
            gameSettings.soundOn = true;
            break;
        case Action::soundOff:
            widgets::pressSmallButton(optionX, noneY, "None");
            gameSettings.soundOn = false;
            break;
        case Action::ok:
            widgets::pressButton(okX, okY, "OK");
            done = true;
            return true;
        case Action::none:
            return true;
    }
    return byClick;
}

}  // namespace

bool solitaireSetupTakes(int16_t event, int16_t x, int16_t y) {
    if (event > 0) return true;
    if (event != pointer::clickEvent) return false;
    if (game::comfortsOn()) return drawnButtonAction(x, y) != Action::none;
    bool optionColumn = x >= 365 && x <= 405;
    bool okColumn = x >= 290 && x <= 350;
    return optionColumn || okColumn;
}

void pickRandomCategory() {
    int r = 0;
    while (r == 0) r = Random(words::categoryCount + 1);
    gameSettings.slotCategory[1] = static_cast<uint8_t>(r);
}

void runSolitaireSetup() {
    bool fullRedraw = true;
    bool done = false;
    bool appeared = false;
    while (!done) {
        if (fullRedraw) drawFixedPart();
        drawChangingPart();
        int16_t x = 0, y = 0;
        int16_t event = waitForTakenEvent(solitaireSetupTakes, x, y, !appeared);
        appeared = true;
        bool byClick = event == pointer::clickEvent;
        fullRedraw = carryOut(byClick ? clickAction(x, y) : keyAction(event), byClick, done);
    }
}

}  // namespace setup

namespace setup::detail {

int solitaireSetupFixedDraws() {
    return fixedDraws;
}

void setCatBufferUnavailable(bool unavailable) {
    catBufferUnavailable = unavailable;
}

}  // namespace setup::detail
