// lexigame: the program entry.
#include "platform/console.h"

int main(int argc, char **argv) {
    platform::StartPlatform(argc, argv);
    return 0;
}
