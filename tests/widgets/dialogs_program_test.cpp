// The continue box of the whole program's start-up: lexigame run in a copy of
// the game directory under a script, checked by its snapshots and status.
#include <string>

#include "dialogs_fixture.h"
#include "support/program_runner.h"

namespace {

using dialogs_test::Snapshot;

class LexigameStartTest : public support::GameCopyTest {
protected:
    LexigameStartTest() : GameCopyTest("/tmp/verbora-dialogs-XXXXXX") {}

    // Runs lexigame with SCRIPT and no FM music; answers its exit status.
    int run(const std::string &script) { return GameCopyTest::run(script).status; }
    std::string console() const { return support::fileText(dir / "console.txt"); }
};

// The continue box at (140, 365): title bar in light blue, white face.
bool showsContinueBox(const Snapshot &s) {
    return s.at(145, 375) == platform::LightBlue && s.at(150, 400) == platform::White &&
           s.at(495, 460) == platform::White;
}

TEST_F(LexigameStartTest, ContinueBoxWaitsForOkThenGivesTheScreenBack) {
    int status =
        run("snap first.png\nclick 100 100\nclick 289 440\nwait 1\nsnap second.png\n"
            "click 300 440\nwait 1\nsnap menu.png\nclick 490 457\nwait 1\nkey x\n");
    EXPECT_EQ(status, 0) << console();
    Snapshot first = snap("first.png"), second = snap("second.png"), menu = snap("menu.png");
    ASSERT_FALSE(first.pixels.empty() || second.pixels.empty() || menu.pixels.empty());
    EXPECT_TRUE(showsContinueBox(first));
    EXPECT_TRUE(showsContinueBox(second)) << "clicks off the OK button are ignored";
    EXPECT_FALSE(showsContinueBox(menu));
}

TEST_F(LexigameStartTest, ContinueBoxClosesOnTheKeyO) {
    int status = run("key O\nwait 1\nsnap menu.png\nclick 490 457\nwait 1\nkey x\n");
    EXPECT_EQ(status, 0) << console();
    EXPECT_FALSE(showsContinueBox(snap("menu.png")));
}

}  // namespace
