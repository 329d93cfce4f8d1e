// What the start-up room's files share.
#pragma once

namespace platform::detail {

// InitGraph and CloseGraph open and close the DOS machine's screen.
void connectGraphicsScreen();

}  // namespace platform::detail
