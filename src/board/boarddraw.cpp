// The board panel, the score pies, the die and the tokens.
#include "board/boarddraw.h"

#include <array>
#include <vector>

#include "game/state.h"
#include "platform/dos/console.h"
#include "platform/graphics/graph.h"
#include "sound/tunes.h"
#include "words/wordlists.h"

namespace board {

using namespace game;

namespace {

using namespace platform;

// The pie and the name are placed in panel coordinates, while numeralOffset is added to the
// token's centre, wherever the token stands.
struct PlayerLook {
    uint8_t colour;
    PointType pieCentre;  // panel
    PointType nameAt;     // panel, centred, top
    PointType numeralOffset;
};

// Entry 0 is a filler so that player numbers, which start at 1, index the table directly.
constexpr std::array<PlayerLook, maxPlayers + 1> playerLooks = {{
    {},
    {Red, {320, 40}, {320, 0}, {2, -5}},
    {Blue, {320, 110}, {320, 70}, {1, -5}},
    {Green, {400, 40}, {400, 0}, {2, -5}},
    {Magenta, {400, 110}, {400, 70}, {2, -5}},
}};

struct SlotLook {
    int16_t barX1, barY1, barX2, barY2;  // panel
    PointType nameAt;                    // panel
};

constexpr std::array<SlotLook, slotCount + 1> slotLooks = {{
    {},
    {35, 20, 85, 45, {100, 20}},
    {35, 55, 85, 80, {100, 55}},
    {35, 90, 85, 115, {100, 90}},
    {35, 125, 85, 150, {100, 125}},
    {35, 160, 85, 185, {100, 160}},
}};

constexpr int pieRadius = 25;
// Whole-number division: a slot count that does not divide 360 would leave a gap after the last
// slice.
constexpr int sliceDegrees = 360 / slotCount;

// The die square and its pips (panel).
constexpr int dieX1 = 344, dieY1 = 154, dieX2 = 376, dieY2 = 186;
constexpr int pipRadius = 3;
// The enumerators index pipPoints, so both must keep the same order.
enum Pip { upperLeft, upperRight, middleLeft, centre, middleRight, lowerLeft, lowerRight };
constexpr std::array<PointType, 7> pipPoints = {
    {{352, 162}, {368, 162}, {352, 170}, {360, 170}, {368, 170}, {352, 178}, {368, 178}}};

struct Face {
    uint8_t count;
    std::array<Pip, 6> pips;
};
// Indexed by the die's value; entry 0 has no pips and gives the blank die that rollDie shows
// between two values.
constexpr std::array<Face, 7> faces = {{
    {0, {}},
    {1, {centre}},
    {2, {upperLeft, lowerRight}},
    {3, {upperRight, centre, lowerLeft}},
    {4, {upperLeft, upperRight, lowerLeft, lowerRight}},
    {5, {upperLeft, upperRight, centre, lowerLeft, lowerRight}},
    {6, {upperLeft, upperRight, middleLeft, middleRight, lowerLeft, lowerRight}},
}};

bool validPlayer(uint8_t player) {
    return player >= 1 && player <= maxPlayers;
}

// Follows the player's current position, so a saved square can be put back in its place only while
// that position is unchanged.
PointType tokenCentre(uint8_t player) {
    return tokenAt(players[player].position, player);
}

void drawColourBars() {
    for (uint8_t slot = 1; slot <= slotCount; ++slot) {
        const SlotLook &look = slotLooks[slot];
        SetFillStyle(SolidFill, slotColours[slot]);
        Bar(look.barX1, look.barY1, look.barX2, look.barY2);
    }
}

void drawCategoryNames() {
    // Characters one and a half times as wide and twice as high as the font's own.
    SetUserCharSize(3, 2, 2, 1);
    for (uint8_t slot = 1; slot <= slotCount; ++slot) {
        uint8_t category = gameSettings.slotCategory[slot];
        // A slot without a valid category keeps its bar but gets no name; the test also guards the
        // index into categoryNames.
        if (category < 1 || category > words::categoryCount) continue;
        const SlotLook &look = slotLooks[slot];
        OutTextXY(look.nameAt.x, look.nameAt.y, words::categoryNames[category]);
    }
}

void writePlayerName(uint8_t player) {
    const PointType &at = playerLooks[player].nameAt;
    OutTextXY(at.x, at.y, gameSettings.playerNames[player]);
}

// Limits the stored count so that loops over it stay inside playerLooks.
uint8_t shownPlayers() {
    return gameSettings.playerCount <= maxPlayers ? gameSettings.playerCount : maxPlayers;
}

// The square under the token centred at C, for GetImage and PutImage.
int squareLeft(PointType c) {
    return c.x - tokenRadius;
}
int squareTop(PointType c) {
    return c.y - tokenRadius;
}

void saveSquareUnder(uint8_t player) {
    PointType c = tokenCentre(player);
    std::vector<uint8_t> &buffer = players[player].tokenBackground;
    // Corners are inclusive, so this is a square of 2 * tokenRadius + 1 pixels a side, the same as
    // the one GetImage copies below. The size never changes, so the buffer is allocated once and
    // then reused.
    unsigned size = ImageSize(0, 0, 2 * tokenRadius, 2 * tokenRadius);
    if (buffer.size() < size) buffer.assign(size, 0);
    GetImage(squareLeft(c), squareTop(c), c.x + tokenRadius, c.y + tokenRadius, buffer.data());
}

void restoreSquareUnder(uint8_t player) {
    const std::vector<uint8_t> &buffer = players[player].tokenBackground;
    if (buffer.empty()) return;  // nothing saved yet: nothing to put back
    PointType c = tokenCentre(player);
    PutImage(squareLeft(c), squareTop(c), buffer.data(), NormalPut);
}

}  // namespace

uint8_t playerColour(uint8_t player) {
    return validPlayer(player) ? playerLooks[player].colour : Black;
}

void setScreenViewport() {
    SetViewPort(0, 0, GetMaxX(), GetMaxY(), true);
}

void setPanelViewport(bool clip) {
    SetViewPort(panelLeft, panelTop, panelRight, panelBottom, clip);
}

// Needs the panel viewport set beforehand, since it clears whichever viewport is active and draws
// in panel coordinates. The text settings come first because drawCategoryNames relies on them;
// drawScores then changes colour, character size and justification for itself.
void drawBoardPanel() {
    SetTextJustify(LeftText, TopText);
    SetTextStyle(SmallFont, HorizDir, 4);
    SetColor(Yellow);
    ClearViewPort();
    SetFillStyle(SolidFill, Black);
    // Stops one pixel short of the viewport's edge on every side.
    Bar(1, 1, panelRight - panelLeft - 1, panelBottom - panelTop - 1);
    drawColourBars();
    drawCategoryNames();
    drawScores();
    drawDie(dieValue);
}

// Writes in the font already selected, as it sets only size, colour and justification. After
// drawToken, which leaves GothicFont selected, the caller has to choose the font again.
void drawScores() {
    SetColor(White);
    SetTextJustify(CenterText, TopText);
    SetUserCharSize(1, 1, 1, 1);
    uint8_t count = shownPlayers();
    for (uint8_t player = 1; player <= count; ++player) writePlayerName(player);
    // The current player's name is written a second time, in yellow exactly over the white one.
    if (validPlayer(currentPlayer)) {
        SetColor(Yellow);
        writePlayerName(currentPlayer);
    }
    SetLineStyle(SolidLn, 0, NormWidth);
    SetTextJustify(LeftText, TopText);
    for (uint8_t player = 1; player <= count; ++player) drawPie(player);
}

void drawPie(uint8_t player) {
    if (!validPlayer(player)) return;
    const PlayerLook &look = playerLooks[player];
    int x = look.pieCentre.x, y = look.pieCentre.y;
    SetColor(look.colour);
    Circle(x, y, pieRadius);
    SetFillStyle(CloseDotFill, look.colour);
    // First all slices are drawn dotted, then the pieces already won are painted solid over them.
    // Slice j ends where j + 1 begins: at 72 degrees a slice, slot 2 covers 72 to 144.
    for (int j = 1; j <= slotCount; ++j) {
        PieSlice(x, y, sliceDegrees * (j - 1), sliceDegrees * j, pieRadius);
    }
    for (uint8_t j = 1; j <= slotCount; ++j) {
        if (!players[player].pieces[j]) continue;
        SetFillStyle(SolidFill, slotColours[j]);
        PieSlice(x, y, sliceDegrees * (j - 1), sliceDegrees * j, pieRadius);
    }
}

void drawDie(uint8_t value) {
    SetFillStyle(SolidFill, White);
    Bar(dieX1, dieY1, dieX2, dieY2);
    SetFillStyle(SolidFill, Brown);
    SetColor(Brown);
    // A value beyond the table leaves the die blank instead of reading past its end.
    if (value >= faces.size()) return;
    const Face &face = faces[value];
    for (uint8_t i = 0; i < face.count; ++i) {
        const PointType &p = pipPoints[face.pips[i]];
        FillEllipse(p.x, p.y, pipRadius, pipRadius);
    }
}

void rollDie(uint8_t &value) {
    // Two draws of 0 to 6 give 0 to 12 flickers, with middling counts the likeliest. Zero is
    // raised to 1, because the loop is what sets the value.
    int flickers = Random(7) + Random(7);
    if (flickers == 0) flickers = 1;
    for (int i = 0; i < flickers; ++i) {
        // Each pass draws a new number from 1 to 6; the one from the last pass stays on show and
        // is the result.
        value = static_cast<uint8_t>(Random(6) + 1);
        // Blanking the die first makes a number that comes up twice running still flicker.
        drawDie(0);
        Delay(flickerDelay);
        drawDie(value);
        if (gameSettings.soundOn) sound::dieSound();
        Delay(flickerDelay);
    }
    // Kept so that drawBoardPanel can draw the same face again later.
    dieValue = value;
}

// Paints over whatever is there, so the square beneath must be saved first if the token is to be
// removed again.
void drawToken(uint8_t player) {
    if (!validPlayer(player)) return;
    const PlayerLook &look = playerLooks[player];
    PointType c = tokenCentre(player);
    SetColor(Yellow);
    SetFillStyle(SolidFill, look.colour);
    FillEllipse(c.x, c.y, tokenRadius, tokenRadius);
    SetTextStyle(GothicFont, HorizDir, 3);
    SetTextJustify(CenterText, CenterText);
    const char numeral[2] = {static_cast<char>('0' + player), '\0'};
    OutTextXY(c.x + look.numeralOffset.x, c.y + look.numeralOffset.y, numeral);
}

// Each step puts back the square at the old position, advances, saves the square at the new one
// and only then draws. Changing the position earlier would restore the picture in the wrong place;
// saving after drawing would store the token itself as background. With zero steps or an invalid
// player only the viewport changes.
void moveToken(uint8_t player, uint8_t steps) {
    setScreenViewport();
    if (validPlayer(player)) {
        for (uint8_t step = 0; step < steps; ++step) {
            restoreSquareUnder(player);
            players[player].position = nextSpace(players[player].position);
            saveSquareUnder(player);
            drawToken(player);
            if (gameSettings.soundOn) sound::stepSound();
            Delay(stepDelay);
        }
    }
    // Callers get the panel viewport back, unclipped, whichever one was set before.
    setPanelViewport(false);
}

// Covers all maxPlayers, not just those playing. Call it while no tokens are drawn, or they become
// part of the saved squares. The viewport is the caller's to set; moveToken works in that of the
// whole screen.
void saveTokenBackgrounds() {
    for (uint8_t player = 1; player <= maxPlayers; ++player) saveSquareUnder(player);
}

// Relies on positions and viewport being the same as when the squares were saved; a player with
// nothing saved is passed over.
void eraseTokens() {
    for (uint8_t player = 1; player <= maxPlayers; ++player) restoreSquareUnder(player);
}

}  // namespace board
