// The category chooser with the comforts off and on: the same script, two
// results. Letter box A is drawn at screen (108, 353)-(138, 378) and B from
// x 148; without the comforts a click counts at x > 114 and y 351 to 379 and
// the letter goes by bands that share out the gaps.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "game/comforts.h"
#include "game/state.h"
#include "platform/backend/backend.h"
#include "setup/setup.h"
#include "setup_fixture.h"

namespace setup::testing {
namespace {

class ComfortChooser : public SetupScreenTest {
protected:
    void TearDown() override {
        unsetenv("VERBORA_COMFORT");
        game::setComfortsChosenInFile(false);
        SetupScreenTest::TearDown();
    }
    // The category chosen for slot 2 (preset to 6), or -1 when the chooser
    // was still waiting as the script ran out.
    int choose(const std::string &typedAhead, const std::string &script) {
        start(script);
        for (char c : typedAhead) {
            platform::detail::pushKey(platform::detail::KeyBytes{1, {uint8_t(c), 0}});
        }
        game::gameSettings.slotCategory[2] = 6;
        if (!ranToEnd([] { chooseCategory(2); })) return -1;
        return game::gameSettings.slotCategory[2];
    }
};

TEST_F(ComfortChooser, LetterBoxesCountWhereTheyAreDrawn) {
    struct Case {
        const char *what;
        std::string typedAhead, script;
        int off, on;
    } cases[] = {
        {"left edge of A", "", "click 110 365\nkey c", 3, 1},
        {"gap between A and B", "", "click 143 365\nkey c", 2, 3},
        {"top edge of A", "", "click 120 353", 1, 1},
        {"just below the boxes", "", "click 120 379\nkey d", 1, 4},
        {"right of the last box", "", "click 430 365\nkey e", 6, 5},
        {"a letter typed before the chooser", "c", "key a", 3, 1},
    };
    for (const Case &c : cases) {
        for (int source = 0; source < 3; ++source) {
            game::setComfortsChosenInFile(source == 1);
            if (source == 2) {
                setenv("VERBORA_COMFORT", "1", 1);
            } else {
                unsetenv("VERBORA_COMFORT");
            }
            EXPECT_EQ(choose(c.typedAhead, c.script), source == 0 ? c.off : c.on)
                << c.what << (source == 0 ? ", comforts off" : ", comforts on");
        }
    }
}

}  // namespace
}  // namespace setup::testing
