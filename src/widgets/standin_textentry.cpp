// Stand-in until text entry lands.
#include "widgets/textentry.h"

namespace widgets {
// Draws nothing and waits for no key; the line editor and the answer field hand back an empty text
// at once.
void drawTextOnBackground(int, int, std::string_view, int) {}
void drawTextAtCursor(std::string_view, int) {}
void drawCharAtCursor(char, int) {}
void editLine(platform::String &text, int, int, int, int) { text = ""; }
void enterAnswer(int, int, std::string_view, platform::String &typedWord, uint8_t) {
    typedWord = "";
}
void enterPlayerName(int) {}
}  // namespace widgets
