// Placeholder until the console services land.
#include "platform/console.h"

namespace platform {
void StartPlatform(int, char **) {}
}  // namespace platform
