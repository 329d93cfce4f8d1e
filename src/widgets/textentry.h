// Typed text: the line editor, the answer field with its hint, player names.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "platform/dos/text.h"

namespace widgets {

void drawTextOnBackground(int x, int y, std::string_view text, int colour);
void drawTextAtCursor(std::string_view text, int colour);
void drawCharAtCursor(char character, int colour);

// Edit a line of at most limit characters at (x, y); returns on Enter.
void editLine(platform::String &text, int x, int y, int backgroundColour, int limit);

// The right word with every letter and digit masked by "*", blanks and other
// characters kept.
std::string maskedHint(std::string_view rightWord);
// The masked hint with one non-blank character of the right word shown, its
// position drawn with RANDOM (a stand-in for Random(n)). A word of blanks
// only, or an empty one, shows nothing more.
std::string makeHint(std::string_view rightWord, const std::function<int(int)> &random);

void enterAnswer(int x, int y, std::string_view rightWord, platform::String &typedWord,
                 uint8_t layout);

// The longest name the name dialog takes.
constexpr int playerNameLimit = 12;

// Replace playerNames[playerNumber] (1-4) with a typed name of up to 12 characters.
void enterPlayerName(int playerNumber);

}  // namespace widgets
