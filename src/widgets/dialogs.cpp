// The modal dialogs: a white box with a thick frame and a title bar, saved
// and restored screen under it, a wait on the pointer and a pressed button.
#include "widgets/dialogs.h"

#include <string>

#include "game/comforts.h"
#include "game/state.h"
#include "platform/graphics/graph.h"
#include "pointer/pointer.h"
#include "sound/tunes.h"
#include "widgets/buttons.h"
#include "widgets/imagebuffer.h"

namespace widgets {

namespace {

using namespace platform;

constexpr int boxWidth = 360;
constexpr int shortBoxHeight = 100;
constexpr int verdictBoxHeight = 130;
constexpr uint8_t boardLayoutCode = 1;  // words::boardLayout

// Where the verdict box stands, and how far the board layout's OK zone is
// shifted from the pointer's screen position.
constexpr int boardVerdictX = 50, boardVerdictY = 190;
constexpr int solitaireVerdictX = 140, solitaireVerdictY = 330;
constexpr int boardZoneShiftX = 100, boardZoneShiftY = 140;

struct PointerEvent {
    int16_t event;
    int16_t x, y;
};

ImageBuffer saveUnderBox(int x, int y, int height) {
    return saveArea(x - 1, y - 1, x + boxWidth + 1, y + height + 1);
}

void restoreUnderBox(int x, int y, ImageBuffer &saved) {
    restoreArea(x - 1, y - 1, saved);
    SetLineStyle(SolidLn, 0, NormWidth);
}

// The white face outlined in the frame colour, and the title bar.
void drawFrame(int x, int y, int height, int frameColour) {
    SetLineStyle(SolidLn, 0, ThickWidth);
    SetColor(frameColour);
    SetFillStyle(SolidFill, White);
    const PointType corners[] = {{int16_t(x), int16_t(y)},
                                 {int16_t(x + boxWidth), int16_t(y)},
                                 {int16_t(x + boxWidth), int16_t(y + height)},
                                 {int16_t(x), int16_t(y + height)}};
    FillPoly(4, corners);
    SetFillStyle(SolidFill, frameColour);
    Bar(x, y, x + boxWidth, y + 20);
}

void drawTitle(int x, int y) {
    SetColor(White);
    SetTextStyle(SmallFont, HorizDir, 6);
    SetTextJustify(CenterText, TopText);
    OutTextXY(x + boxWidth / 2, y, "Verbora");
}

void selectBoxText() {
    SetTextStyle(SmallFont, HorizDir, 6);
    SetColor(Black);
    SetTextJustify(CenterText, TopText);
}

// A text line made bold by a second strike one pixel to the right.
void writeBoldLine(int x, int y, std::string_view text) {
    selectBoxText();
    OutTextXY(x + boxWidth / 2, y, text);
    OutTextXY(x + boxWidth / 2 + 1, y, text);
}

PointerEvent nextPointerEvent() {
    PointerEvent e{};
    e.event = pointer::pointerDevice.waitEvent(pointer::leftButton);
    pointer::pointerDevice.getPosition(e.x, e.y);
    return e;
}

bool isKey(int16_t event, char lower) {
    return event == lower || event == lower - 'a' + 'A';
}

bool within(int value, int low, int high) {
    return low <= value && value <= high;
}

ViewPortType currentViewPort() {
    ViewPortType view{};
    GetViewSettings(view);
    return view;
}

// askYesNo's wait ends over either button column or on a y/n key.
bool yesNoAnswered(const PointerEvent &e, int x, int y, const ViewPortType &view) {
    bool onButtonRows = within(e.y, y + 50 + view.y1, y + 90 + view.y1);
    bool inYes = within(e.x, x + 50 + view.x1, x + 110 + view.x1);
    bool inNo = within(e.x, x + 255 + view.x1, x + 305 + view.x1);
    return (onButtonRows && (inYes || inNo)) || isKey(e.event, 'y') || isKey(e.event, 'n');
}

// With the comforts on: the answer EVENT gives a Yes/No question whose
// buttons are YES and NO on the screen (1 Yes, 0 No), or -1 while the wait
// goes on. The keys of their own decide by themselves; Enter takes the
// button under the pointer, else No; any other event counts on a button.
int yesNoWithComforts(const PointerEvent &e, const game::DrawnBox &yes, const game::DrawnBox &no) {
    if (isKey(e.event, 'y')) return 1;
    if (isKey(e.event, 'n') || e.event == game::escapeKey) return 0;
    bool onYes = yes.contains(e.x, e.y);
    if (e.event == game::enterKey) return onYes ? 1 : 0;
    if (onYes) return 1;
    if (no.contains(e.x, e.y)) return 0;
    return -1;
}

game::DrawnBox buttonOnScreen(const ViewPortType &view, int x, int y) {
    return game::drawnBox(view.x1, view.y1, x, y, game::buttonWidth, game::buttonHeight);
}

// With the comforts on, whether E closes a box whose OK button is OK.
bool closesWithComforts(const PointerEvent &e, const game::DrawnBox &ok) {
    return game::closesBoxAnywhere(e.event) || isKey(e.event, 'o') || ok.contains(e.x, e.y);
}

// The click zone of a chooseNumber button, or 0 outside the band.
int numberAtClick(const PointerEvent &e, int x, int y) {
    if (e.event != pointer::clickEvent) return 0;
    if (!within(e.y, y + 65, y + 90)) return 0;
    if (within(e.x, x + 24, x + 96)) return 1;
    if (within(e.x, x + 97, x + 180)) return 2;
    if (within(e.x, x + 181, x + 264)) return 3;
    if (within(e.x, x + 265, x + 340)) return 4;
    return 0;
}

int numberOfKey(int16_t event) {
    return event >= '1' && event <= '4' ? event - '0' : 0;
}

int numberButtonX(int x, int number) {
    return x + 24 + 84 * (number - 1);
}

void drawOneMomentBox(int x, int y) {
    drawFrame(x, y, shortBoxHeight, Blue);
    writeBoldLine(x, y + 40, "One moment please ...");
    drawTitle(x, y);
    SetLineStyle(SolidLn, 0, NormWidth);
}

void writeVerdictLines(int x, int y, std::string_view firstLine, std::string_view secondLine) {
    selectBoxText();
    int centre = x + boxWidth / 2;
    if (secondLine.empty()) {
        OutTextXY(centre, y + 45, firstLine);
        OutTextXY(centre, y + 46, firstLine);
        return;
    }
    OutTextXY(centre, y + 30, firstLine);
    OutTextXY(centre, y + 60, secondLine);
    OutTextXY(centre, y + 31, firstLine);
    OutTextXY(centre, y + 61, secondLine);
}

void playVerdictTune(bool correct) {
    if (!game::gameSettings.soundOn) return;
    if (correct) {
        sound::rightAnswerSound();
    } else {
        sound::wrongAnswerSound();
    }
}

}  // namespace

void askYesNo(int x, int y, uint8_t &answer, std::string_view question) {
    ImageBuffer saved = saveUnderBox(x, y, shortBoxHeight);
    drawFrame(x, y, shortBoxHeight, LightBlue);
    writeBoldLine(x, y + 30, question);
    drawButton(x + 50, y + 65, "Yes");
    drawButton(x + 255, y + 65, "No");
    drawTitle(x, y);

    ViewPortType view = currentViewPort();
    bool comforts = game::comfortsOn();
    game::DrawnBox yesButton = buttonOnScreen(view, x + 50, y + 65);
    game::DrawnBox noButton = buttonOnScreen(view, x + 255, y + 65);
    pointer::pointerDevice.showCursor();
    game::dropTypeAhead();
    PointerEvent e{};
    int chosen = -1;
    do {
        e = nextPointerEvent();
        if (comforts) {
            chosen = yesNoWithComforts(e, yesButton, noButton);
        } else if (yesNoAnswered(e, x, y, view)) {
            // The pointer's column decides before the key does.
            bool yes = within(e.x, x + 50 + view.x1, x + 110 + view.x1) || isKey(e.event, 'y');
            chosen = yes ? 1 : 0;
        }
    } while (chosen < 0);
    pointer::pointerDevice.hideCursor();

    bool yes = chosen == 1;
    answer = yes ? 1 : 0;
    if (yes) {
        pressButton(x + 50, y + 65, "Yes");
    } else {
        pressButton(x + 255, y + 65, "No");
    }
    restoreUnderBox(x, y, saved);
}

void showContinueBox(int x, int y) {
    ImageBuffer saved = saveUnderBox(x, y, shortBoxHeight);
    drawFrame(x, y, shortBoxHeight, LightBlue);
    writeBoldLine(x, y + 30, "Click the OK button to continue");
    drawButton(x + 150, y + 65, "OK");
    drawTitle(x, y);

    ViewPortType view = currentViewPort();
    bool comforts = game::comfortsOn();
    game::DrawnBox okButton = buttonOnScreen(view, x + 150, y + 65);
    pointer::pointerDevice.showCursor();
    game::dropTypeAhead();
    for (;;) {
        PointerEvent e = nextPointerEvent();
        if (comforts) {
            if (closesWithComforts(e, okButton)) break;
            continue;
        }
        bool overOk = within(e.x, x + 150 + view.x1, x + 210 + view.x1) &&
                      within(e.y, y + 50 + view.y1, y + 90 + view.y1);
        if (overOk || isKey(e.event, 'o')) break;
    }
    pointer::pointerDevice.hideCursor();
    restoreUnderBox(x, y, saved);
}

void messageBox(bool correct, std::string_view firstLine, std::string_view secondLine,
                uint8_t layout) {
    bool boardBox = layout == boardLayoutCode;
    int x = boardBox ? boardVerdictX : solitaireVerdictX;
    int y = boardBox ? boardVerdictY : solitaireVerdictY;
    ImageBuffer saved = saveUnderBox(x, y, verdictBoxHeight);
    drawFrame(x, y, verdictBoxHeight, correct ? Green : Red);
    drawTitle(x, y);
    writeVerdictLines(x, y, firstLine, secondLine);
    drawButton(x + 150, y + 95, "OK");
    // The box is on the screen while its tune plays: a key pressed then
    // answers it, one typed before it does not.
    game::dropTypeAhead();
    playVerdictTune(correct);

    bool comforts = game::comfortsOn();
    game::DrawnBox okButton = buttonOnScreen(currentViewPort(), x + 150, y + 95);
    pointer::pointerDevice.showCursor();
    PointerEvent e{};
    for (;;) {
        e = nextPointerEvent();
        if (comforts) {
            if (closesWithComforts(e, okButton)) break;
            continue;
        }
        if (boardBox) {
            e.x = static_cast<int16_t>(e.x - boardZoneShiftX);
            e.y = static_cast<int16_t>(e.y - boardZoneShiftY);
        }
        bool onOk = within(e.x, x + 150, x + 210) && within(e.y, y + 95, y + 120);
        if (onOk || isKey(e.event, 'o')) break;
    }
    pointer::pointerDevice.hideCursor();
    pressButton(x + 150, y + 95, "OK");
    restoreUnderBox(x, y, saved);
}

int chooseNumber(int x, int y, std::string_view prompt) {
    ImageBuffer saved = saveUnderBox(x, y, shortBoxHeight);
    drawFrame(x, y, shortBoxHeight, LightBlue);
    writeBoldLine(x, y + 30, prompt);
    for (int number = 1; number <= 4; ++number) {
        drawButton(numberButtonX(x, number), y + 65, std::string(1, char('0' + number)));
    }
    drawTitle(x, y);

    bool comforts = game::comfortsOn();
    ViewPortType view = currentViewPort();
    pointer::pointerDevice.showCursor();
    game::dropTypeAhead();
    int number = 0;
    while (number == 0) {
        PointerEvent e = nextPointerEvent();
        number = numberOfKey(e.event);
        if (number != 0) break;
        if (!comforts) {
            number = numberAtClick(e, x, y);
            continue;
        }
        for (int n = 1; n <= 4 && e.event == pointer::clickEvent; ++n) {
            if (buttonOnScreen(view, numberButtonX(x, n), y + 65).contains(e.x, e.y)) number = n;
        }
    }
    pointer::pointerDevice.hideCursor();
    pressButton(numberButtonX(x, number), y + 65, std::string(1, char('0' + number)));
    restoreUnderBox(x, y, saved);
    drawOneMomentBox(x, y);
    return number;
}

}  // namespace widgets
