// The speaker tunes: every note's pitch and length, read from the sound log.
#include "sound/tunes.h"

#include <gtest/gtest.h>

#include <functional>
#include <utility>
#include <vector>

#include "platform/boot/testing.h"
#include "platform/dos/console.h"

namespace {

// (Hz, ms the pitch lasts); the last entry is the closing silence.
using Notes = std::vector<std::pair<unsigned, unsigned>>;

// The speaker changes since start as pitches with their lengths.
Notes playedNotes() {
    const auto &events = platform::testing::soundEvents();
    Notes notes;
    for (std::size_t i = 0; i < events.size(); ++i) {
        // A pitch lasts until the next speaker change, so its length is the gap between the two
        // times. Changes at 0, 50, 100 and 150 ms give 50, 50, 50 and, with nothing after the last
        // one, 0.
        unsigned length =
            i + 1 < events.size() ? static_cast<unsigned>(events[i + 1].ms - events[i].ms) : 0;
        notes.emplace_back(events[i].hertz, length);
    }
    return notes;
}

TEST(Tunes, EachTunePlaysItsNotesAndEndsSilent) {
    struct Case {
        const char *name;
        std::function<void()> tune;
        Notes notes;
        unsigned total;
    } cases[] = {
        {"stepSound", sound::stepSound, {{587, 50}, {698, 50}, {880, 50}, {0, 0}}, 150},
        {"dieSound", sound::dieSound, {{554, 50}, {0, 0}}, 50},
        {"rightAnswerSound",
         sound::rightAnswerSound,
         {{1046, 50}, {0, 50}, {1046, 50}, {0, 50}, {1046, 50}, {0, 0}},
         250},
        {"wrongAnswerSound", sound::wrongAnswerSound, {{130, 350}, {0, 0}}, 350},
        {"fanfare",
         sound::fanfare,
         {{698, 120}, {784, 120}, {880, 120}, {1046, 300}, {880, 160}, {1046, 300}, {0, 0}},
         1120},
    };
    for (const Case &c : cases) {
        // Each case needs a new start, because playedNotes() turns the whole sound log into notes
        // and would otherwise be compared with earlier tunes as well.
        platform::testing::startScript("");
        uint64_t begin = platform::ClockMs();
        c.tune();
        EXPECT_EQ(playedNotes(), c.notes) << c.name;
        // The total also covers time the notes can't show, such as a wait after the closing
        // silence, whose own length is always given as 0.
        EXPECT_EQ(platform::ClockMs() - begin, c.total) << c.name;
    }
}

TEST(Tunes, ToneChangesThePitchWithoutSilencing) {
    platform::testing::startScript("");
    sound::tone(440, 30);
    sound::tone(660, 20);
    // The 660 Hz entry has length 0 although its tone ran for 20 ms, since no later change ends
    // it. A silence between or after the tones would add a {0, ...} entry and fail the comparison.
    EXPECT_EQ(playedNotes(), (Notes{{440, 30}, {660, 0}}));
    platform::NoSound();
}

}  // namespace
