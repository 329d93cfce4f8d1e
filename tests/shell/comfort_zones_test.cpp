// Click zones with the comforts off and on: the same click, two results.
// Without them each screen keeps its own offset zones; with them a click
// counts on a drawn button only and one between buttons does nothing. Each
// case runs with the switch off, then on from the settings file's choice,
// then on from the environment.
#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>

#include "board/boardgame.h"
#include "game/comforts.h"
#include "pointer/pointer.h"
#include "setup/setup.h"
#include "shell/shell.h"
#include "solitaire/solitaire.h"
#include "widgets/help.h"

namespace {

enum class Source { off, file, environment };
constexpr Source sources[] = {Source::off, Source::file, Source::environment};

void useSwitch(Source source) {
    game::setComfortsChosenInFile(source == Source::file);
    if (source == Source::environment) {
        setenv("VERBORA_COMFORT", "1", 1);
    } else {
        unsetenv("VERBORA_COMFORT");
    }
}

struct Case {
    const char *what;
    std::function<int()> click;
    int off, on;
};

template <std::size_t N>
void checkAll(const Case (&cases)[N]) {
    for (const Case &c : cases) {
        for (Source source : sources) {
            useSwitch(source);
            EXPECT_EQ(c.click(), source == Source::off ? c.off : c.on)
                << c.what << (source == Source::off ? ", comforts off" : ", comforts on");
        }
    }
    useSwitch(Source::off);
}

std::function<int()> boardBar(int16_t x, int16_t y) {
    return [=] { return int(board::commandFor(pointer::clickEvent, x, y)); };
}
std::function<int()> questionsBar(int16_t x, int16_t y) {
    return [=] { return int(solitaire::commandFor(pointer::clickEvent, x, y)); };
}
std::function<int()> boardSetup(int16_t x, int16_t y) {
    return [=] { return int(setup::boardSetupTakes(pointer::clickEvent, x, y)); };
}
std::function<int()> questionsSetup(int16_t x, int16_t y) {
    return [=] { return int(setup::solitaireSetupTakes(pointer::clickEvent, x, y)); };
}
std::function<int()> menu(int16_t x, int16_t y) {
    return [=] { return int(shell::menuChoiceAt(x, y)); };
}
// The page the instruction pager turns to from page 2 of 4 (0: "Done").
std::function<int()> pager(int16_t x, int16_t y) {
    return [=] { return int(widgets::pagerTurn(pointer::clickEvent, x, 2, 4, y)); };
}

TEST(ComfortZones, BoardCommandBar) {
    using namespace board;
    // Drawn at x 128, 203, 278, 353, 428 (60 wide), y 335-360; the zone
    // without the comforts is x 135-489, y 331-384, split at 200, 275, ...
    const Case cases[] = {
        {"left rim of Roll", boardBar(130, 345), noCommand, rollCommand},
        {"between Roll and SetUp", boardBar(200, 345), setUpCommand, noCommand},
        {"below Instr", boardBar(300, 380), instrCommand, noCommand},
        {"above Roll", boardBar(150, 333), rollCommand, noCommand},
        {"bottom right corner of Quit", boardBar(488, 360), quitCommand, quitCommand},
        {"right of Quit", boardBar(489, 345), quitCommand, noCommand},
        {"on New", boardBar(380, 350), newCommand, newCommand},
    };
    checkAll(cases);
    EXPECT_EQ(board::commandFor('r', 10, 10), board::rollCommand) << "keys stay as they are";
}

TEST(ComfortZones, QuestionsCommandBar) {
    using namespace solitaire;
    // Drawn at x 185, 260, 335, 410, y 450-475; without the comforts a click
    // counts at 185 < x < 471 and y > 450.
    const Case cases[] = {
        {"left edge of Ask", questionsBar(185, 460), noCommand, askCommand},
        {"top edge of SetUp", questionsBar(300, 450), noCommand, setUpCommand},
        {"between Ask and SetUp", questionsBar(250, 460), setUpCommand, noCommand},
        {"below SetUp", questionsBar(300, 478), setUpCommand, noCommand},
        {"on Instr", questionsBar(350, 460), instrCommand, instrCommand},
        {"bottom right corner of Quit", questionsBar(470, 475), quitCommand, quitCommand},
    };
    checkAll(cases);
}

TEST(ComfortZones, BoardSetupButtons) {
    // "Players" drawn at (108, 360)-(168, 385), "OK" at (278, 360)-(338, 385),
    // "Red" at (288, 180)-(328, 198), "Blue" below it from y 205, the number
    // buttons at x 354, 397, 440, 483 (40 wide), y 330-348.
    const Case cases[] = {
        {"left edge of Players", boardSetup(110, 370), 0, 1},
        {"right of Players", boardSetup(172, 370), 1, 0},
        {"between Red and Blue", boardSetup(300, 200), 1, 0},
        {"on Red", boardSetup(300, 190), 1, 1},
        {"left edge of 1", boardSetup(356, 340), 0, 1},
        {"between 1 and 2", boardSetup(395, 340), 1, 0},
        {"on OK", boardSetup(300, 370), 1, 1},
        {"above T/F", boardSetup(500, 178), 1, 0},
    };
    checkAll(cases);
}

TEST(ComfortZones, QuestionsSetupButtons) {
    // "OK" drawn at (290, 360)-(350, 385), "Cat" at (365, 180)-(405, 198).
    const Case cases[] = {
        {"the OK column above OK", questionsSetup(320, 300), 1, 0},
        {"the option column above Cat", questionsSetup(380, 150), 1, 0},
        {"on Cat", questionsSetup(405, 190), 1, 1},
        {"on OK", questionsSetup(291, 361), 1, 1},
        {"between OK and the options", questionsSetup(360, 370), 0, 0},
    };
    checkAll(cases);
}

TEST(ComfortZones, MainMenuAndInstructionPager) {
    using shell::MenuChoice;
    const int none = int(MenuChoice::none), boardGame = int(MenuChoice::boardGame),
              questions = int(MenuChoice::questions), quit = int(MenuChoice::quit);
    // "Prev", "Done" and "Next" drawn at x 103, 293, 473 (40 wide), y 145-163;
    // without the comforts their columns are 100-145, 300-340 and 480-520.
    const Case cases[] = {
        {"the gap, Board Game's side", menu(183, 420), boardGame, none},
        {"the gap, Questions' side", menu(186, 420), questions, none},
        {"top left of Board Game", menu(60, 412), boardGame, boardGame},
        {"bottom right of Questions", menu(310, 437), questions, questions},
        {"on Quit", menu(500, 460), quit, quit},
        {"left of Prev", pager(101, 150), 1, 2},
        {"left edge of Done", pager(295, 150), 2, 0},
        {"right of Next", pager(515, 150), 3, 2},
        {"left edge of Next, low", pager(476, 162), 2, 3},
    };
    checkAll(cases);
}

}  // namespace
