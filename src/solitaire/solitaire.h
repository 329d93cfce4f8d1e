// The Questions game.
#pragma once

namespace solitaire {

void playSolitaire();

}  // namespace solitaire
