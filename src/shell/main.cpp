// lexigame: the program entry.
#include "platform/console.h"
#include "shell/shell.h"

int main(int argc, char **argv) {
    platform::StartPlatform(argc, argv);
    shell::runLexigame();
}
