// The built game directory's files for the tests that run in a copy of it.
#pragma once

#include <stdlib.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <initializer_list>
#include <sstream>
#include <string>

namespace support {

namespace fs = std::filesystem;

// The whole text of FILE; empty when it cannot be read.
inline std::string fileText(const fs::path &file) {
    std::ifstream in(file);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// Copies the regular files of the built game directory into TO; with
// EXTENSIONS (".pic", ...), only the files that end in one of them.
inline void copyGameFiles(const fs::path &to, std::initializer_list<const char *> extensions = {},
                          fs::copy_options options = fs::copy_options::none) {
    for (const auto &entry : fs::directory_iterator(VERBORA_GAME_DIR)) {
        if (!entry.is_regular_file()) continue;
        bool wanted = extensions.size() == 0;
        for (const char *extension : extensions) wanted |= entry.path().extension() == extension;
        if (wanted) fs::copy_file(entry.path(), to / entry.path().filename(), options);
    }
}

// A fresh directory made from PATTERN (a mkdtemp pattern) holding the game
// files with EXTENSIONS, made the current directory; HOME gets the one before.
// Answers the directory, or nothing (and stays put) when it cannot be made.
inline fs::path enterGameFilesCopy(std::string pattern,
                                   std::initializer_list<const char *> extensions, fs::path &home) {
    if (mkdtemp(pattern.data()) == nullptr) return {};
    fs::path dir = pattern;
    copyGameFiles(dir, extensions);
    home = fs::current_path();
    fs::current_path(dir);
    return dir;
}

// Removes a test's directory DIR; kept when VERBORA_KEEP_SNAPS is set, to
// look at the snapshots in it.
inline void removeTestDirectory(const fs::path &dir) {
    if (dir.empty()) return;
    if (std::getenv("VERBORA_KEEP_SNAPS") != nullptr) {
        std::fprintf(stderr, "snapshots kept in %s\n", dir.c_str());
        return;
    }
    std::error_code ignored;
    fs::remove_all(dir, ignored);
}

// Back to HOME, and DIR removed as above.
inline void leaveGameFilesCopy(const fs::path &dir, const fs::path &home) {
    if (!home.empty()) fs::current_path(home);
    removeTestDirectory(dir);
}

}  // namespace support
