// Shared start for the setup screen tests: a script-driven screen with the
// fonts, the category names, the pointer and default settings.
#pragma once

#include <gtest/gtest.h>
#include <png.h>
#include <unistd.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "game/state.h"
#include "platform/boot/testing.h"
#include "platform/graphics/graph.h"
#include "platform/graphics/graph_internal.h"
#include "platform/graphics/screen.h"
#include "pointer/pointer.h"
#include "support/graphics.h"
#include "words/wordlists.h"

namespace setup::testing {

constexpr int boardLeft = 93, boardTop = 140, boardRight = 548, boardBottom = 396;
constexpr int questionsLeft = 210, questionsRight = 430;

struct Rgb {
    uint8_t r, g, b;
    bool operator==(const Rgb &o) const { return r == o.r && g == o.g && b == o.b; }
};

// A screen as colours, from a snapshot file or from the framebuffer.
struct Picture {
    std::vector<Rgb> rgb;
    Rgb at(int x, int y) const { return rgb[y * platform::screen::Width + x]; }
};

inline Picture currentScreen() {
    Picture picture;
    const uint8_t *pixels = platform::screen::pixels();
    const auto &colours = platform::screen::colours();
    for (int i = 0; i < platform::screen::Width * platform::screen::Height; ++i) {
        const auto &c = colours[pixels[i]];
        picture.rgb.push_back({c.r, c.g, c.b});
    }
    return picture;
}

inline Picture readSnapshot(const std::string &path) {
    Picture picture;
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&image, path.c_str())) return picture;
    image.format = PNG_FORMAT_RGB;
    std::vector<uint8_t> bytes(PNG_IMAGE_SIZE(image));
    if (!png_image_finish_read(&image, nullptr, bytes.data(), 0, nullptr)) return picture;
    for (std::size_t i = 0; i + 2 < bytes.size(); i += 3) {
        picture.rgb.push_back({bytes[i], bytes[i + 1], bytes[i + 2]});
    }
    return picture;
}

// Whether two screens agree in the rectangle (x1, y1)-(x2, y2), inclusive.
inline bool sameArea(const Picture &a, const Picture &b, int x1, int y1, int x2, int y2) {
    if (a.rgb.empty() || b.rgb.empty()) return false;
    for (int y = y1; y <= y2; ++y) {
        for (int x = x1; x <= x2; ++x) {
            if (!(a.at(x, y) == b.at(x, y))) return false;
        }
    }
    return true;
}

// Whether COLOUR shows anywhere in the rectangle of the framebuffer.
inline bool colourIn(int colour, int x1, int y1, int x2, int y2) {
    for (int y = y1; y <= y2; ++y) {
        for (int x = x1; x <= x2; ++x) {
            if (platform::screen::pixels()[y * platform::screen::Width + x] == colour) return true;
        }
    }
    return false;
}

inline int pixelAt(int x, int y) {
    return platform::screen::pixels()[y * platform::screen::Width + x];
}

class SetupScreenTest : public ::testing::Test {
protected:
    // Start SCRIPT on a fresh screen with the board viewport set, the cursor
    // hidden and the settings of a game in progress.
    void start(const std::string &script) {
        platform::testing::setHaltThrows(true);
        support::startGraphics(
            withPauses(script) + "wait 1\nwait 1\nwait 1\n", {},
            {platform::SmallFontProc, platform::TriplexScrFontProc, platform::GothicFontProc});
        if (HasFatalFailure()) return;
        words::loadCategoryNames();
        pointer::pointerDevice.initialise();
        pointer::pointerDevice.hideCursor();
        resetSettings();
        platform::SetViewPort(boardLeft, boardTop, boardRight, boardBottom, true);
    }
    void TearDown() override {
        platform::CloseGraph();
        platform::testing::setHaltThrows(false);
    }

    // The screens read the pointer position after each event, and that read
    // is a poll on which the script runner may carry out the next command;
    // a pause after every input keeps each event's position its own.
    static std::string withPauses(const std::string &script) {
        std::string paced;
        std::size_t begin = 0;
        while (begin < script.size()) {
            std::size_t end = script.find('\n', begin);
            if (end == std::string::npos) end = script.size();
            std::string line = script.substr(begin, end - begin);
            paced += line + "\n";
            if (line.rfind("snap", 0) != 0 && line.rfind("wait", 0) != 0) paced += "wait 1\n";
            begin = end + 1;
        }
        return paced;
    }

    static void resetSettings() {
        game::GameSettings &s = game::gameSettings;
        s.trueOrFalse = false;
        s.soundOn = false;
        s.playerCount = 3;
        for (int i = 1; i <= game::maxPlayers; ++i) s.playerNames[i] = "Player" + std::to_string(i);
        s.slotCategory = {0, 1, 2, 3, 4, 5};
    }

    // Runs FN; answers false when the script ran out before FN returned.
    static bool ranToEnd(const std::function<void()> &fn) {
        try {
            fn();
        } catch (const platform::testing::HaltCalled &) {
            return false;
        }
        return true;
    }

    static std::string snapshotPath(const std::string &name) {
        return ::testing::TempDir() + "setup_" + std::to_string(getpid()) + "_" + name + ".png";
    }
};

// Settings as a comparable whole.
inline std::string describe(const game::GameSettings &s) {
    std::string text = std::to_string(s.trueOrFalse) + std::to_string(s.soundOn) + " " +
                       std::to_string(s.playerCount);
    for (int i = 1; i <= game::maxPlayers; ++i) text += " " + s.playerNames[i].str();
    for (int i = 1; i <= game::slotCount; ++i) text += " " + std::to_string(s.slotCategory[i]);
    return text;
}

}  // namespace setup::testing
