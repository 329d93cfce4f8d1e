// What the start-up room uses to put the DOS machine to work: the backend it
// runs on, the console started on the command line, the screen opened and
// closed for the graphics library (the video BIOS mode follows it), and the
// whole machine reset for a test run.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/backend/backend.h"

namespace platform::detail {

// The backend the machine runs on. Until one is set (a program that never
// started the platform), a backend with no input stands in: virtual time,
// a screen that opens, and the first poll for input ends the program as a
// script that ran out of input does.
Backend &backend();
void setBackend(std::unique_ptr<Backend> backend);

// Remember the command line, read the environment settings and arrange for
// the exit procedures to run at exit.
void startConsole(int argc, char **argv);

// InitGraph's and CloseGraph's screen: the active backend's, with the video
// mode byte following it.
int openGraphicsScreen(std::string &reason);
void closeGraphicsScreen();

// Vectors, memory blocks, VGA registers and the console back to their state
// at start; ARGS become ParamStr(1..).
void resetMachine(const std::vector<std::string> &args);

}  // namespace platform::detail
