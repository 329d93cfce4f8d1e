// The comforts' switch (settings file and environment) and the answer
// comparison they bring.
#include "game/comforts.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace {

// Sets the two sources of the comforts' switch, the environment variable and the choice from the
// settings file, and checks which one wins and what the switch then allows. Both are shared by the
// whole process, so they are put back after each of these tests. The remaining tests need no
// switch: they compare typed answers and work out the edges of a clickable box.
class ComfortSwitch : public ::testing::Test {
protected:
    void TearDown() override {
        unsetenv("VERBORA_COMFORT");
        game::setComfortsChosenInFile(false);
    }
};

TEST_F(ComfortSwitch, TheEnvironmentDecidesWhenItSaysOneOrZero) {
    // Only "1" and "0" override the file. An empty value or "yes" counts as not set, so the result
    // equals the file's choice.
    struct Case {
        const char *environment;  // nullptr: not set
        bool file;
        bool on;
    } cases[] = {
        {nullptr, false, false}, {nullptr, true, true}, {"1", false, true},
        {"1", true, true},       {"0", true, false},    {"0", false, false},
        {"", true, true},        {"yes", false, false}, {"yes", true, true},
    };
    for (const Case &c : cases) {
        // The variable changes within one process, so the switch has to follow it from call to
        // call. Unsetting also removes what the previous case left behind.
        if (c.environment) {
            setenv("VERBORA_COMFORT", c.environment, 1);
        } else {
            unsetenv("VERBORA_COMFORT");
        }
        game::setComfortsChosenInFile(c.file);
        EXPECT_EQ(game::comfortsOn(), c.on)
            << (c.environment ? c.environment : "(unset)") << " with the file " << c.file;
        EXPECT_EQ(game::closesBoxAnywhere(game::enterKey), c.on);
    }
}

TEST_F(ComfortSwitch, OnlyEnterSpaceAndEscapeCloseABoxAnywhere) {
    game::setComfortsChosenInFile(true);
    for (int key : {13, 32, 27}) EXPECT_TRUE(game::closesBoxAnywhere(int16_t(key))) << key;
    // 0x1C00 and 13 * 256 carry their code in the high byte with a low byte of 0, and must not
    // pass for Enter.
    for (int key : {-1, 0, int('o'), int('x'), 10, 0x1C00, 13 * 256}) {
        EXPECT_FALSE(game::closesBoxAnywhere(int16_t(key))) << key;
    }
}

TEST(ComfortAnswer, CaseAndSurroundingBlanksDoNotCount) {
    struct Case {
        const char *typed, *right;
        bool same;
    } cases[] = {
        {"glass", "glass", true},   {"Glass", "glass", true},   {"GLASS", "glass", true},
        {"glass ", "glass", true},  {" glass", "glass", true},  {"\tGlAsS  ", "glass", true},
        {"glass", "Glass", true},   {"ab cd", "Ab cd ", true},  {"", "", true},
        {"  ", "", true},           {"glas", "glass", false},   {"glasss", "glass", false},
        {"gl ass", "glass", false}, {"glas s", "glass", false}, {"glass", "grass", false},
        {"", "glass", false},       {"ab  cd", "ab cd", false}, {"[glass]", "{glass}", false},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(game::sameAnswerIgnoringCase(c.typed, c.right), c.same)
            << '"' << c.typed << "\" for \"" << c.right << '"';
    }
}

TEST(ComfortAnswer, OnlyLettersAToZChangeCase) {
    // '[' and '{' differ from 'A'..'Z' and 'a'..'z' by the case bit.
    EXPECT_FALSE(game::sameAnswerIgnoringCase("@", "`"));
    EXPECT_FALSE(game::sameAnswerIgnoringCase("\x81", "\xA1"));
    EXPECT_TRUE(game::sameAnswerIgnoringCase("Z", "z"));
}

TEST(ComfortBoxes, BothCornersCountAndTheViewportMovesThem) {
    // The viewport moves the corner to 93 + 35 = 128 and 140 + 200 = 340, and the size adds 60 and
    // 25, so the opposite corner is 188, 365. Each point that fails lies one pixel outside one
    // edge.
    game::DrawnBox box = game::drawnBox(93, 140, 35, 200, 60, 25);
    EXPECT_TRUE(box.contains(128, 340));
    EXPECT_TRUE(box.contains(188, 365));
    EXPECT_FALSE(box.contains(127, 350));
    EXPECT_FALSE(box.contains(189, 350));
    EXPECT_FALSE(box.contains(150, 339));
    EXPECT_FALSE(box.contains(150, 366));
}

}  // namespace
