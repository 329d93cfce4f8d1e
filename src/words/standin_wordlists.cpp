// Stand-in until the word lists land.
#include "words/wordlists.h"

namespace words {
void loadWordLists() {}
}  // namespace words
