// The page backend of the browser build: the picture goes to the page's
// canvas, input comes from the page's events, the speaker is the page's audio
// worklet, and the resident music driver is the page's worker, reached
// through a transport of its own. Its makeWindowBackend (declared with the
// backend interface) stands where the window's does natively; the Node build
// has a backend without a screen instead. It may use the DOS machine, the
// graphics library and the backend room; only the browser build compiles it.
#pragma once

#include <memory>

#include "platform/dos/transport.h"

namespace platform {

// The resident-program transport to the page's driver worker.
std::unique_ptr<ResidentTransport> makeWorkerTransport();

}  // namespace platform
