// The dialogs with the comforts off and on: the same script, two results.
// Each case runs with the switch off, then on from the settings file's
// choice, then on from the environment.
#include <cstdlib>
#include <functional>
#include <string>

#include "dialogs_fixture.h"
#include "game/comforts.h"
#include "platform/backend/backend.h"
#include "platform/graphics/graph.h"
#include "widgets/dialogs.h"
#include "widgets/textentry.h"

namespace {

using namespace dialogs_test;

enum class Source { off, file, environment };
constexpr Source sources[] = {Source::off, Source::file, Source::environment};

const char *nameOf(Source source) {
    switch (source) {
        case Source::off:
            return "comforts off";
        case Source::file:
            return "comforts on in the settings file";
        case Source::environment:
            return "comforts on in the environment";
    }
    return "";
}

void useSwitch(Source source) {
    game::setComfortsChosenInFile(source == Source::file);
    if (source == Source::environment) {
        setenv("VERBORA_COMFORT", "1", 1);
    } else {
        unsetenv("VERBORA_COMFORT");
    }
}

// Keys in the keyboard buffer before the dialog is drawn.
void typeAhead(const std::string &keys) {
    for (char c : keys) {
        platform::detail::pushKey(platform::detail::KeyBytes{1, {uint8_t(c), 0}});
    }
}

// Runs CALL; answers the exit status it ended the program with, or -1.
int haltStatus(const std::function<void()> &call) {
    try {
        call();
    } catch (const platform::testing::HaltCalled &halt) {
        return halt.exitCode;
    }
    return -1;
}

constexpr int stillWaiting = 64;  // the script ran out while the dialog waited
constexpr int returned = -1;

class ComfortDialogs : public ScreenTest {
protected:
    void TearDown() override {
        useSwitch(Source::off);
        ScreenTest::TearDown();
    }

    struct Case {
        const char *what;
        std::string typedAhead;
        std::string script;
        std::function<int()> run;  // what the dialog gave
        int off, on;
    };

    void check(const Case &c) {
        for (Source source : sources) {
            useSwitch(source);
            start(c.script);
            typeAhead(c.typedAhead);
            int result = c.run();
            EXPECT_EQ(result, source == Source::off ? c.off : c.on)
                << c.what << ", " << nameOf(source);
        }
    }
};

// Until the box is closed: returned, or stillWaiting when the script ran out first.
std::function<int()> verdictBox(uint8_t layout) {
    return [layout] {
        return haltStatus([layout] {
            if (layout == 1) platform::SetViewPort(93, 140, 548, 396, false);
            widgets::messageBox(false, "Incorrect the answer is", "glass", layout);
        });
    };
}

std::function<int()> continueBox() {
    return [] { return haltStatus([] { widgets::showContinueBox(140, 365); }); };
}

// The answer of "Do you want to Quit?" at (140, 180): Yes drawn at x 190-250,
// No at 395-455, both at y 245-270; the exact zones are the columns 190-250 and
// 395-445 from y 230 to 270.
std::function<int()> yesNo() {
    return [] {
        uint8_t answer = 7;
        int status =
            haltStatus([&answer] { widgets::askYesNo(140, 180, answer, "Do you want to Quit?"); });
        return status == returned ? int(answer) : status;
    };
}

// "How many players?" at (135, 215): buttons drawn at x 159, 243, 327, 411,
// each 60 wide, y 280-305.
std::function<int()> number() {
    return [] {
        int chosen = 0;
        int status = haltStatus(
            [&chosen] { chosen = widgets::chooseNumber(135, 215, "How many players?"); });
        return status == returned ? chosen : status;
    };
}

std::function<int()> nameLength() {
    return [] {
        game::gameSettings.playerCount = 1;
        widgets::enterPlayerName(1);
        return int(game::gameSettings.playerNames[1].size());
    };
}

TEST_F(ComfortDialogs, VerdictAndStartUpBoxesCloseOnEnterSpaceAndEscapeAnywhere) {
    const Case cases[] = {
        {"Enter, board verdict", "", "move 10 10\nkey Enter", verdictBox(1), stillWaiting,
         returned},
        {"Space, solitaire verdict", "", "move 10 10\nkey Space", verdictBox(2), stillWaiting,
         returned},
        {"Escape, solitaire verdict", "", "move 600 20\nkey Esc", verdictBox(2), stillWaiting,
         returned},
        {"o closes it either way", "", "move 10 10\nkey o", verdictBox(1), returned, returned},
        {"another key does not", "", "move 10 10\nkey x", verdictBox(2), stillWaiting,
         stillWaiting},
        {"Enter, start-up box", "", "move 10 10\nkey Enter", continueBox(), stillWaiting, returned},
        {"Escape, start-up box", "", "move 10 10\nkey Esc", continueBox(), stillWaiting, returned},
    };
    for (const Case &c : cases) check(c);
}

TEST_F(ComfortDialogs, OkCountsWhereItIsDrawn) {
    // The board verdict's OK is drawn at screen (293, 425)-(353, 450); its zone
    // without the comforts is 7 pixels to the right. The start-up box's OK is
    // drawn at (290, 430)-(350, 455); its zone reaches up to y 415.
    const Case cases[] = {
        {"left edge of the board OK", "", "click 295 430", verdictBox(1), stillWaiting, returned},
        {"right of the board OK", "", "click 357 430", verdictBox(1), returned, stillWaiting},
        {"solitaire OK", "", "click 300 440", verdictBox(2), returned, returned},
        {"above the start-up OK", "", "click 300 420", continueBox(), returned, stillWaiting},
        {"on the start-up OK", "", "click 349 454", continueBox(), returned, returned},
    };
    for (const Case &c : cases) check(c);
}

TEST_F(ComfortDialogs, YesNoTakesEnterAndEscapeAndItsDrawnButtons) {
    const Case cases[] = {
        {"Enter off the buttons", "", "move 10 10\nkey Enter\nkey y", yesNo(), 1, 0},
        {"Escape off the buttons", "", "move 10 10\nkey Esc\nkey y", yesNo(), 1, 0},
        {"Escape over Yes", "", "move 200 250\nkey Esc", yesNo(), 1, 0},
        {"Enter over Yes", "", "move 200 250\nkey Enter", yesNo(), 1, 1},
        {"Enter over No", "", "move 450 260\nkey Enter\nkey y", yesNo(), 1, 0},
        {"a click above Yes", "", "click 200 235\nkey n", yesNo(), 1, 0},
        {"a click on the right of No", "", "click 450 250\nkey y", yesNo(), 1, 0},
        {"n over Yes", "", "move 200 250\nkey n", yesNo(), 1, 0},
        {"a click between the buttons", "", "click 320 250\nkey y", yesNo(), 1, 1},
    };
    for (const Case &c : cases) check(c);
}

TEST_F(ComfortDialogs, NumberButtonsCountWhereTheyAreDrawn) {
    const Case cases[] = {
        {"the gap right of 1", "", "click 230 290\nkey 3", number(), 1, 3},
        {"the gap left of 4", "", "click 405 290\nkey 2", number(), 4, 2},
        {"on 2", "", "click 243 305", number(), 2, 2},
        {"Enter is no number", "", "move 250 290\nkey Enter\nkey 4", number(), 4, 4},
    };
    for (const Case &c : cases) check(c);
}

TEST_F(ComfortDialogs, KeysTypedBeforeADialogAppearsAreDropped) {
    const Case cases[] = {
        {"n before a Yes/No question", "n", "key y", yesNo(), 0, 1},
        {"o before a verdict box", "o", "", verdictBox(2), returned, stillWaiting},
        {"Enter before the start-up box", "o", "", continueBox(), returned, stillWaiting},
        {"3 before the number of players", "3", "key 1", number(), 3, 1},
        {"a name started early", "Zo", "type Ann\nkey Enter", nameLength(), 5, 3},
    };
    for (const Case &c : cases) check(c);
}

}  // namespace
