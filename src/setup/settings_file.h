// The settings-file step at the start of every board game, and the settings
// written back into "xvoc.ini" when that file is there.
#pragma once

#include <string>
#include <string_view>

namespace setup {

constexpr std::string_view settingsFileName = "xvoc.ini";

// Without "xvoc.ini" in the current directory: reset the board game's sound,
// question type, number of players and names to their defaults. With it: read
// them from the file at the first board game of the run (a key that is
// missing or not valid gives its default); later board games keep them.
// The comforts' switch is read with these keys as well (off without the file).
void initBoardSettings();

// At start-up: the comforts' switch from "xvoc.ini", so that the Questions
// game and the screens before any board game follow it; off without the
// file. An unreadable file says nothing here: the board game reports it.
void readComfortChoice();

// Take note of the settings as the board game starts, after its command line:
// only what differs from them later is written back, so a command-line letter
// counts for one run.
void noteBoardStart();

// When "xvoc.ini" is in the current directory, write into it the settings
// changed since noteBoardStart, and every key it lacks. The file is replaced
// whole (temporary file, fsync, rename); it is never created.
void saveBoardSettings();

}  // namespace setup

namespace setup::detail {

// Reads the file at PATH (at most 64 KiB, regular files only) into TEXT;
// answers why it could not, or an empty text.
std::string readSettingsFile(const std::string &path, std::string &text);

// Replaces the file at PATH (or the file a link there points to) with TEXT
// through a synced temporary file beside it; answers why it could not, or an
// empty text.
std::string replaceSettingsFile(const std::string &path, std::string_view text);

}  // namespace setup::detail
