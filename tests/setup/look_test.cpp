/*
 * Runs the board setup and then the solitaire setup from scripted keys, saving pictures under /tmp
 * between steps; it checks no results, so the pictures are there to be judged by eye.
 */
#include "setup_fixture.h"
#include "setup/setup.h"
namespace setup::testing {
TEST_F(SetupScreenTest, Look) {
    start("snap /tmp/look_board.png\nkey t\nkey s\nsnap /tmp/look_board2.png\nkey r\nsnap /tmp/look_chooser.png\nkey h\nsnap /tmp/look_board3.png\nkey o");
    board::prepareBoard();
    ranToEnd(runBoardSetup);
    start("snap /tmp/look_sol.png\nkey ?\nsnap /tmp/look_sol2.png\nkey c\nsnap /tmp/look_solchooser.png\nkey b\nsnap /tmp/look_sol3.png\nkey o");
    platform::SetFillStyle(platform::SolidFill, platform::Green);
    platform::SetViewPort(0,0,639,479,true);
    platform::Bar(93,140,548,396);
    platform::SetViewPort(210, 140, 430, 396, true);
    ranToEnd(runSolitaireSetup);
}
}
