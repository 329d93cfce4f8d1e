// The comforts' switch and the small helpers the screens share.
#include "game/comforts.h"

#include <cstdlib>
#include <cstring>

#include "platform/dos/console.h"

namespace game {

namespace {

bool chosenInFile = false;

bool isBlank(char c) {
    return c == ' ' || c == '\t';
}

// The result is a view into the caller's text, not a copy, so it lasts only as long as that text.
std::string_view withoutBlanks(std::string_view text) {
    while (!text.empty() && isBlank(text.front())) text.remove_prefix(1);
    while (!text.empty() && isBlank(text.back())) text.remove_suffix(1);
    return text;
}

// Only A to Z change; other bytes, accented letters among them, must match exactly.
char lowerCase(char c) {
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

}  // namespace

// The variable must be exactly "1" or "0" to count; an empty value or "yes" leaves the decision to
// the settings file.
bool comfortsOn() {
    const char *environment = std::getenv("VERBORA_COMFORT");
    if (environment != nullptr && std::strcmp(environment, "1") == 0) return true;
    if (environment != nullptr && std::strcmp(environment, "0") == 0) return false;
    return chosenInFile;
}

void setComfortsChosenInFile(bool on) {
    chosenInFile = on;
}

void dropTypeAhead() {
    if (!comfortsOn()) return;
    while (platform::KeyPressedBeforeIdle()) platform::ReadKey();
}

bool closesBoxAnywhere(int16_t event) {
    return comfortsOn() && (event == enterKey || event == spaceKey || event == escapeKey);
}

// " Cat" matches "cat ", but blanks inside count: "ice cream" and "icecream" differ in length and
// fail at once.
bool sameAnswerIgnoringCase(std::string_view typed, std::string_view right) {
    typed = withoutBlanks(typed);
    right = withoutBlanks(right);
    if (typed.size() != right.size()) return false;
    for (std::size_t i = 0; i < typed.size(); ++i) {
        if (lowerCase(typed[i]) != lowerCase(right[i])) return false;
    }
    return true;
}

}  // namespace game
