// The Questions game: the crossword picture, the tally panel, the command bar
// and the command loop with its saved centre.
#include "solitaire/solitaire.h"

#include <array>
#include <string>
#include <string_view>

#include "game/comforts.h"
#include "game/state.h"
#include "pictures/pictures.h"
#include "platform/dos/console.h"
#include "platform/graphics/graph.h"
#include "pointer/pointer.h"
#include "setup/setup.h"
#include "sound/driver_program.h"
#include "sound/music.h"
#include "sound/tunes.h"
#include "widgets/buttons.h"
#include "widgets/dialogs.h"
#include "widgets/help.h"
#include "widgets/imagebuffer.h"
#include "words/ask.h"
#include "words/wordlists.h"

namespace solitaire {

namespace {

using namespace platform;
using pointer::pointerDevice;

constexpr std::string_view crosswordPicture = "cross.pcx";
constexpr int solitaireSong = 2;

struct CommandButton {
    uint8_t command;
    int16_t x, y;  // screen
    std::string_view label;
    char key;  // lower case; the upper case counts as well
};

constexpr std::array<CommandButton, 4> commandBar = {{
    {askCommand, 185, 450, "Ask", 'a'},
    {setUpCommand, 260, 450, "SetUp", 's'},
    {instrCommand, 335, 450, "Instr", 'i'},
    {quitCommand, 410, 450, "Quit", 'q'},
}};

// A click chooses a command when 185 < x < 471 and y > 450; the band is split
// at these columns (exclusive right edges), measured from the buttons' left
// edges, so a click in a gap goes to the button on its right.
constexpr int16_t bandLeft = 185, bandRight = 471, bandTop = 450;
constexpr std::array<int16_t, 3> bandSplits = {250, 325, 400};

constexpr int hintX = 320, hintY = 437;

// The centre the commands draw over, put back after each of them.
constexpr int centreLeft = 93, centreTop = 140, centreRight = 548, centreBottom = 396;
// The viewport of the setup dialog.
constexpr int setupLeft = 210, setupRight = 430;

constexpr int quitQuestionX = 140, quitQuestionY = 180;

// The tally panel: two magenta fields, the labels with their black shadow
// and the counts.
constexpr int correctFieldLeft = 10, correctFieldRight = 90;
constexpr int incorrectFieldLeft = 500, incorrectFieldRight = 630;
constexpr int fieldTop = 370, fieldBottom = 470;
constexpr int correctX = 80, incorrectX = 570, labelY = 355, countY = 410;
// The correct count is centred near the right edge of its field, so from two
// digits on it reaches past the field onto the picture, where the fill cannot
// wipe it. The picture under that reach is kept and put back under each count.
constexpr int reachLeft = correctFieldRight + 1, reachTop = 400, reachRight = 130,
              reachBottom = fieldBottom;

widgets::ImageBuffer pictureUnderReach;

const CommandButton &buttonFor(uint8_t command) {
    for (const CommandButton &button : commandBar) {
        if (button.command == command) return button;
    }
    return commandBar.back();
}

void pressCommandButton(uint8_t command) {
    const CommandButton &button = buttonFor(command);
    widgets::pressButton(button.x, button.y, button.label);
}

void dimCommandBar() {
    for (const CommandButton &button : commandBar) {
        widgets::drawDimButton(button.x, button.y, button.label);
    }
}

uint8_t commandForKey(int16_t event) {
    for (const CommandButton &button : commandBar) {
        if (event == button.key || event == button.key - 'a' + 'A') return button.command;
    }
    return noCommand;
}

uint8_t commandForClickAt(int16_t x) {
    for (std::size_t i = 0; i < bandSplits.size(); ++i) {
        if (x < bandSplits[i]) return commandBar[i].command;
    }
    return quitCommand;
}

// With the comforts on, the command of the button drawn at (X, Y).
uint8_t commandOfDrawnButtonAt(int16_t x, int16_t y) {
    for (const CommandButton &button : commandBar) {
        game::DrawnBox box =
            game::drawnBox(0, 0, button.x, button.y, game::buttonWidth, game::buttonHeight);
        if (box.contains(x, y)) return button.command;
    }
    return noCommand;
}

void drawCommandBar() {
    SetTextJustify(LeftText, TopText);
    SetTextStyle(SmallFont, HorizDir, 4);
    for (const CommandButton &button : commandBar) {
        widgets::drawButton(button.x, button.y, button.label);
    }
    SetColor(White);
    SetTextJustify(CenterText, TopText);
    SetUserCharSize(1, 1, 1, 1);
    OutTextXY(hintX, hintY, "Click a box with the left mouse button");
}

// The event that chose the command: a click or a key.
struct Choice {
    uint8_t command;
    bool byClick;
};

Choice waitForCommand() {
    pointerDevice.showCursor();
    Choice choice{noCommand, false};
    do {
        int16_t event = pointerDevice.waitEvent(pointer::leftButton);
        int16_t x = 0, y = 0;
        pointerDevice.getPosition(x, y);
        choice = {commandFor(event, x, y), event == pointer::clickEvent};
    } while (choice.command == noCommand);
    pointerDevice.hideCursor();
    return choice;
}

void applySolitaireCommandLetter(char first) {
    if (first == 's' || first == 'S') game::gameSettings.soundOn = true;
    if (first == 'o' || first == 'O') game::gameSettings.soundOn = false;
}

void setScreenViewport() {
    SetViewPort(0, 0, GetMaxX(), GetMaxY(), true);
}

// The tallies of one game; they wrap from 255 to 0.
struct Tally {
    uint8_t incorrectCount = 0;
    uint8_t correctCount = 0;
};

void askOne(Tally &tally) {
    uint8_t outcome = words::outcomeIncorrect;
    words::askQuestion(game::gameSettings.slotCategory[1], outcome, words::solitaireLayout);
    if (outcome == words::outcomeIncorrect) ++tally.incorrectCount;
    if (outcome == words::outcomeCorrect) ++tally.correctCount;
    drawTally(tally.incorrectCount, tally.correctCount);
}

void carryOut(uint8_t command, Tally &tally, bool &quitRequested) {
    switch (command) {
        case quitCommand:
            quitRequested = true;
            break;
        case setUpCommand:
            SetViewPort(setupLeft, centreTop, setupRight, centreBottom, true);
            setup::runSolitaireSetup();
            break;
        case askCommand:
            askOne(tally);
            break;
        case instrCommand:
            SetViewPort(centreLeft, centreTop, centreRight, centreBottom, true);
            widgets::showSolitaireHelp();
            break;
        default:
            break;
    }
}

bool confirmQuit() {
    uint8_t answer = 0;
    widgets::askYesNo(quitQuestionX, quitQuestionY, answer, "Do you want to Quit?");
    return answer == 1;
}

void runCommandLoop(Tally &tally) {
    bool quitRequested = false;
    do {
        if (sound::fmMusicOn) sound::continueSong();
        uint8_t command = runSolitaireCommandBar();
        game::firstTurn = false;
        widgets::ImageBuffer centre =
            widgets::saveArea(centreLeft, centreTop, centreRight, centreBottom);
        carryOut(command, tally, quitRequested);
        setScreenViewport();
        widgets::restoreArea(centreLeft, centreTop, centre);
        if (quitRequested) quitRequested = confirmQuit();
    } while (!quitRequested);
}

}  // namespace

uint8_t commandFor(int16_t event, int16_t x, int16_t y) {
    uint8_t byKey = commandForKey(event);
    if (byKey != noCommand) return byKey;
    if (event != pointer::clickEvent) return noCommand;
    if (game::comfortsOn()) return commandOfDrawnButtonAt(x, y);
    if (x <= bandLeft || x >= bandRight || y <= bandTop) return noCommand;
    return commandForClickAt(x);
}

void applySolitaireCommandLine() {
    for (int word = 1; word <= ParamCount(); ++word) {
        std::string text = ParamStr(word);
        if (!text.empty()) applySolitaireCommandLetter(text[0]);
    }
}

uint8_t drawSolitaireCategory(const std::function<int(int)> &random) {
    int category = 0;
    while (category < 1 || category > words::categoryCount) category = random(9);
    return static_cast<uint8_t>(category);
}

void drawTally(uint8_t incorrect, uint8_t correct) {
    SetViewPort(0, 0, GetMaxX(), GetMaxY(), false);
    SetFillStyle(SolidFill, Magenta);
    Bar(correctFieldLeft, fieldTop, correctFieldRight, fieldBottom);
    Bar(incorrectFieldLeft, fieldTop, incorrectFieldRight, fieldBottom);

    SetColor(Black);
    SetTextStyle(TriplexScrFont, HorizDir, 5);
    SetUserCharSize(4, 5, 1, 1);
    SetTextJustify(CenterText, TopText);
    OutTextXY(correctX, labelY, "Correct");
    OutTextXY(incorrectX, labelY, "Incorrect");

    if (pictureUnderReach) PutImage(reachLeft, reachTop, pictureUnderReach.get(), NormalPut);
    SetColor(LightGreen);
    OutTextXY(correctX - 1, labelY - 1, "Correct");
    OutTextXY(correctX, countY, std::to_string(correct));

    SetColor(LightRed);
    OutTextXY(incorrectX - 1, labelY - 1, "Incorrect");
    OutTextXY(incorrectX, countY, std::to_string(incorrect));
}

void keepPictureUnderTally() {
    SetViewPort(0, 0, GetMaxX(), GetMaxY(), true);
    pictureUnderReach = widgets::saveArea(reachLeft, reachTop, reachRight, reachBottom);
}

void releasePictureUnderTally() {
    pictureUnderReach.reset();
}

uint8_t runSolitaireCommandBar() {
    drawCommandBar();
    if (game::firstTurn && game::gameSettings.soundOn) sound::fanfare();
    Choice choice = waitForCommand();
    pressCommandButton(choice.command);
    if (choice.command == askCommand && choice.byClick) dimCommandBar();
    return choice.command;
}

void playSolitaire() {
    if (!pictures::showPicture(crosswordPicture)) pictures::boardLoadFailed();
    keepPictureUnderTally();
    if (sound::fmMusicOn) sound::startSong(solitaireSong);
    words::loadCategoryNames();
    game::firstTurn = true;
    Tally tally;
    Randomize();
    applySolitaireCommandLine();
    drawTally(tally.incorrectCount, tally.correctCount);
    game::gameSettings.slotCategory[1] = drawSolitaireCategory(Random);
    runCommandLoop(tally);
    if (sound::fmMusicOn) sound::stopSong();
    releasePictureUnderTally();
    setScreenViewport();
}

}  // namespace solitaire
