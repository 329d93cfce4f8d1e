// lexigame: the program entry.
#include "platform/backend/window_icon.h"
#include "platform/boot/boot.h"
#include "platform/dos/console.h"
#include "platform/dos/program_info.h"
#include "shell/shell.h"
#include "shell/window_icon.h"

namespace {

// Starts the program: an information request is answered first and ends it with status 0;
// otherwise the window icon is set, the platform started with the command line and the game run.
constexpr const char *usage =
    "Usage: lexigame [WORD...]\n"
    "Verbora, the crossword word game. It reads its word lists, pictures and songs\n"
    "from the current directory; verbora(6) starts it in the player's game directory.\n"
    "The first character of each word counts, in either case:\n"
    "  s, o      speaker effects on, off\n"
    "  1 to 4    number of players of the board game\n"
    "  t, m      board questions as \"True or False\", \"Multiple Choice\"\n"
    "  +, -      FM music asked for, refused\n";

}  // namespace

int main(int argc, char **argv) {
    // Stays ahead of the other calls so that such a request neither sets the icon nor starts the
    // platform.
    if (platform::AnswerInfoRequest(argc, argv, "lexigame", usage)) return 0;
    platform::SetWindowIcon(shell::windowIconPixels, shell::windowIconSide);
    platform::StartPlatform(argc, argv);
    shell::runLexigame();
}
