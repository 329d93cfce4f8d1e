// What the DOS machine's own files share: the services behind Intr and the
// resets of its parts.
#pragma once

#include <string>
#include <vector>

#include "platform/dos/dos.h"

namespace platform::detail {

void resetConsole(const std::vector<std::string> &args);

void mouseService(Registers &regs);
void videoBiosService(Registers &regs);
// The video mode byte follows the graphics screen.
void setVideoModeByte(bool graphics);
void resetVga();

}  // namespace platform::detail
