// Stand-in until the FM driver client lands: no vector answers.
#include "platform/vectors_internal.h"

namespace platform {
FarPointer GetIntVec(uint8_t) { return {}; }
std::size_t ReadMemory(FarPointer, void *, std::size_t) { return 0; }
FarPointer AddressOf(void *, std::size_t) { return {}; }
}  // namespace platform

namespace platform::detail {
bool callVector(uint8_t, Registers &) { return false; }
void resetVectorsAndMemory() {}
}  // namespace platform::detail
