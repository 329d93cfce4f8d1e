// The text of "xvoc.ini": a small INI file whose [board] section holds the
// board game's sound, question type, number of players and names.
//
//     [board]
//     sound = on                   ; on | off
//     questions = multiple-choice  ; multiple-choice | true-or-false
//     players = 2                  ; 0 (ask) | 1 | 2 | 3 | 4
//     name1 = Player 1
//     comfort = off                ; on | off: the comforts beside the exact game
//
// Keys and section names in any case and order, blanks around "=" ignored,
// ";" and "#" start comments. A name may be written in double quotes, with
// \" \\ and \xHH inside; it must be when it holds a ";", a "#", a quote,
// blanks at its ends or characters that are not printable ASCII.
#pragma once

#include <array>
#include <bitset>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "platform/dos/text.h"

namespace setup {

constexpr int storedPlayers = 4;
constexpr std::size_t storedNameLength = 12;  // a longer name is cut
constexpr std::size_t settingsFileLimit = 64 * 1024;

// The values the file gives; a key that is missing or invalid gives the default.
struct StoredSettings {
    bool soundOn = true;
    bool trueOrFalse = false;
    uint8_t playerCount = 0;  // 0: asked when the board game starts
    std::array<platform::String, storedPlayers + 1> playerNames = {"", "Player 1", "Player 2",
                                                                   "Player 3", "Player 4"};  // 1-4

    bool operator==(const StoredSettings &) const = default;
};

// The keys of the [board] section, in the order they are added to a file.
enum class SettingsKey : uint8_t { sound, questions, players, name1, name2, name3, name4 };
constexpr std::size_t settingsKeyCount = 7;
using SettingsKeys = std::bitset<settingsKeyCount>;

constexpr std::size_t bit(SettingsKey key) {
    return static_cast<std::size_t>(key);
}
constexpr SettingsKey nameKey(int player) {
    return static_cast<SettingsKey>(bit(SettingsKey::name1) + player - 1);
}

// The settings TEXT gives.
StoredSettings parseSettings(std::string_view text);

// Whether TEXT's [board] section turns the comforts on ("comfort = on"). The
// key is only read: a rewrite keeps it as it stands and never adds it.
bool comfortChosen(std::string_view text);

// TEXT with the keys in CHANGED set to their values in SETTINGS, and every key
// the [board] section lacks added (with SETTINGS' value when it is in CHANGED,
// else the default TEXT gives it). Comments, unknown keys and other sections
// stay as they are; added lines take the file's line ends.
std::string rewriteSettings(std::string_view text, const StoredSettings &settings,
                            SettingsKeys changed);

// The keys whose values differ between A and B.
SettingsKeys differingKeys(const StoredSettings &a, const StoredSettings &b);

// SETTINGS as the file would give them back: names cut, an empty one the default.
StoredSettings asStored(StoredSettings settings);

}  // namespace setup
