// Console services: keyboard, delays, the speaker, random numbers, the command
// line, console lines, Halt with its exit procedures and the run-time error.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

namespace platform {

bool KeyPressed();
// Like KeyPressed, but a key that arrives while it idles is left for the
// next poll rather than reported. A poll that shares the keyboard with
// another one (the keyboard pointer beside a KeyPressed loop) uses it, so
// the key goes to whichever poll comes next instead of the one that waited.
bool KeyPressedBeforeIdle();
char ReadKey();  // one byte; an extended key gives 0, then its scan code
// A line editor starts (true) or ends (false) reading typed text; the page
// holds an on-screen keyboard open meanwhile. Keys come through ReadKey as ever.
void TextWanted(bool wanted);

void Delay(unsigned milliseconds);
void Sound(unsigned hertz);
void NoSound();

void Randomize();
int Random(int range);  // uniform over 0 .. range - 1; 0 when range <= 0
extern uint32_t RandSeed;

int ParamCount();
std::string ParamStr(int index);

// Milliseconds since the platform started (virtual time in the script backend).
uint64_t ClockMs();

// Write one console line: to standard error, and while a window is up, shown
// to the player as well.
void WriteLn(std::string_view line);

// Exit procedures run last-added first on every way out: Halt, RunError, the
// window being closed, the script running out of input.
void AddExitProc(std::function<void()> procedure);

[[noreturn]] void Halt(int exitCode);

// The run-time library's report: "Runtime error NNN at LOCATION." then the
// exit status NNN, after the exit procedures.
[[noreturn]] void RunError(int errorCode);

// Last I/O result, as the run-time library's IOResult: 0 when the last file
// operation succeeded. Reading it resets it.
int IOResult();
// The file readers set the result of their last operation.
void SetIOResult(int result);

}  // namespace platform
