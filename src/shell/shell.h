// lexigame's start-up, main menu and shutdown.
#pragma once

#include <cstdint>
#include <string_view>

namespace shell {

// Set when "Quit" is chosen; cleared at the start of every pass of the menu.
extern bool menuQuit;
// The pointer position read after the last menu event, screen pixels.
extern int16_t menuPointerX, menuPointerY;

// The whole program after the platform has started: start-up, the menu loop
// and the shutdown. Ends the program; never returns.
[[noreturn]] void runLexigame();

// Registers the display driver and the six fonts held in the program and
// switches to 640 x 480 with 16 colours. Returns only on success.
void startGraphics();
// A registration failed: "NAME: " and the graphics error text, exit code 1.
[[noreturn]] void graphicsStartFailed(std::string_view name);

// What a menu event at screen pixel (x, y) chooses; only the position counts.
enum class MenuChoice { none, boardGame, questions, quit };
MenuChoice menuChoiceAt(int16_t x, int16_t y);

// Start-up from the pointer device to the OK box.
void startUp();
// The main menu, until "Quit" is chosen.
void runMainMenu();
// After "Quit": the title picture, the closing prompt, exit code 0.
[[noreturn]] void shutDown();

// The page shown when no mouse is present; waits for a button.
void showKeyboardUsage();
// The closing prompt: returns on a key (left unread) or a button press.
void waitForClickOrKey();

}  // namespace shell
