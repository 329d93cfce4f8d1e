// Stand-in until the Questions game lands.
#include "solitaire/solitaire.h"

namespace solitaire {
void playSolitaire() {}
}  // namespace solitaire
