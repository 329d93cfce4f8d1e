// The start-up decision on FM music: the "+" / "-" words, the search for the
// driver program, the songs, the question, and running the driver.
#include "launch/launch.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

#include "platform/boot/testing.h"
#include "platform/dos/console.h"
#include "platform/dos/dos.h"
#include "platform/dos/vectors_internal.h"
#include "platform/graphics/graph.h"
#include "platform/graphics/graph_internal.h"
#include "platform/graphics/screen.h"
#include "pointer/pointer.h"
#include "sound/driver_program.h"
#include "sound/music.h"
#include "tests/sound/launch_fixture.h"

namespace {

namespace fs = std::filesystem;
using platform::testing::HaltCalled;

class LaunchTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Saved before the change, because TearDown has to leave the game directory again before
        // dir_ is destroyed.
        oldDir_ = fs::current_path();
        fs::current_path(dir_.game());
        dir_.putSongs();
    }
    void TearDown() override {
        platform::CloseGraph();
        platform::testing::setHaltThrows(false);
        platform::detail::resetVectorsAndMemory();
        fs::current_path(oldDir_);
    }

    // Graphics and the mouse up as at start-up; SCRIPT answers the question.
    void start(const std::string &script, const std::vector<std::string> &args = {}) {
        // Makes a program halt throw HaltCalled, which launch() catches; otherwise an unanswered
        // question would end the whole test program.
        platform::testing::setHaltThrows(true);
        platform::testing::startScript(script, args);
        // The driver and the fonts are registered from memory, so InitGraph can be given an empty
        // path and needs no files from the current directory.
        platform::RegisterBGIdriver(platform::EgaVgaDriverProc());
        for (auto font :
             {platform::SmallFontProc, platform::TriplexScrFontProc, platform::TriplexFontProc,
              platform::SansSerifFontProc, platform::GothicFontProc, platform::SimplexFontProc}) {
            platform::RegisterBGIfont(font());
        }
        int driver = platform::VGA, mode = platform::VGAHi;
        platform::InitGraph(driver, mode, "");
        ASSERT_EQ(platform::GraphResult(), platform::grOk);
        ASSERT_TRUE(pointer::pointerDevice.initialise());
        pointer::pointerDevice.hideCursor();
    }

    // Runs the launch; false when it ended the program (a question nobody
    // answered runs the script out of input).
    bool launch() {
        try {
            launch::launchSoundDriver();
        } catch (const HaltCalled &) {
            return false;
        }
        return true;
    }

    std::vector<std::string> consoleLines() const { return platform::testing::consoleLines(); }

    launch_test::GameDirectory dir_;
    fs::path oldDir_;
};

struct WordsCase {
    std::vector<std::string> args;
    bool asked;
};

class MusicWordsTest : public LaunchTest, public ::testing::WithParamInterface<WordsCase> {};

TEST_P(MusicWordsTest, TheLastPlusOrMinusWordDecides) {
    const WordsCase &c = GetParam();
    dir_.putLoggingDriver(dir_.game());
    // Set to the opposite of the expected result, so the test sees that the launch writes the flag
    // both when the music is wanted and when it is refused.
    sound::fmMusicOn = !c.asked;  // refusing must clear it
    // The answer is supplied in all cases; when no question is asked, the key is just left over.
    start("key y\n", c.args);
    ASSERT_TRUE(launch());
    EXPECT_EQ(launch::musicRequested(), c.asked);
    EXPECT_EQ(sound::fmMusicOn, c.asked);
    EXPECT_EQ(dir_.driverRuns().size(), c.asked ? 1u : 0u);
}

// Words count by their first character, and the last one that starts with a plus or minus wins.
// "x+" and "y-" start with letters, so the question is asked as if no word were given.
INSTANTIATE_TEST_SUITE_P(Words, MusicWordsTest,
                         ::testing::Values(WordsCase{{}, true}, WordsCase{{"s", "2", "t"}, true},
                                           WordsCase{{"-"}, false},
                                           WordsCase{{"-quiet", "+loud"}, true},
                                           WordsCase{{"+", "-"}, false},
                                           WordsCase{{"-", "s", "", "3"}, false},
                                           WordsCase{{"x+", "y-"}, true}));

TEST_F(LaunchTest, YesRunsTheDriverFoundHereWithNoParameters) {
    dir_.putLoggingDriver(dir_.game());
    start("key y\n");
    ASSERT_TRUE(launch());
    EXPECT_TRUE(sound::fmMusicOn);
    // A driver in the current directory is kept under its bare name, while the log below shows the
    // full path it ran from.
    EXPECT_EQ(sound::driverPath, "sbfmdrv.com");
    EXPECT_EQ(dir_.driverRuns(),
              std::vector<std::string>{(dir_.game() / "sbfmdrv.com").string() + "|"});
    EXPECT_TRUE(consoleLines().empty());
}

TEST_F(LaunchTest, NoRunsNothingAndLeavesMusicOff) {
    dir_.putLoggingDriver(dir_.game());
    // The question is still asked here and answered with no, unlike the cases where a minus word
    // suppresses it.
    start("key n\n");
    ASSERT_TRUE(launch());
    EXPECT_FALSE(sound::fmMusicOn);
    EXPECT_TRUE(dir_.driverRuns().empty());
}

TEST_F(LaunchTest, TheQuestionIsAskedInItsBoxAndTheScreenIsGivenBack) {
    dir_.putLoggingDriver(dir_.game());
    std::string snap = (dir_.root() / "question.png").string();
    // The snapshot is taken while the question waits for its key, so it shows the box that is gone
    // again when launch returns.
    start("snap " + snap + "\nkey n\n");
    // One byte per pixel, copied before the launch to compare with the screen afterwards.
    std::vector<uint8_t> before(platform::screen::pixels(), platform::screen::pixels() + 640 * 480);
    ASSERT_TRUE(launch());
    std::vector<uint8_t> shown = launch_test::readSnapshot(snap);
    ASSERT_EQ(shown.size(), 640u * 480u);
    // The box on the black start-up screen: where its ink begins.
    int left = 640, top = 480;
    for (int y = 0; y < 480; ++y) {
        for (int x = 0; x < 640; ++x) {
            if (shown[y * 640 + x] == 0) continue;
            left = std::min(left, x);
            top = std::min(top, y);
        }
    }
    // The frame's 3-pixel outline reaches one pixel beyond the corner (140, 200).
    EXPECT_EQ(left, 139);
    EXPECT_EQ(top, 199);
    EXPECT_EQ(shown[205 * 640 + 145], 9);   // the light blue title bar
    EXPECT_EQ(shown[290 * 640 + 145], 15);  // the white face
    // The box starts at 140 and is 360 wide, so it ends near 500 and column 505 must be untouched.
    EXPECT_EQ(shown[290 * 640 + 505], 0);   // right of the 360-pixel box
    std::vector<uint8_t> after(platform::screen::pixels(), platform::screen::pixels() + 640 * 480);
    // The pixels under the box have to be put back exactly.
    EXPECT_EQ(before, after);
}

TEST_F(LaunchTest, TheCurrentDirectoryIsSearchedBeforeSound) {
    fs::path other = dir_.directory("other");
    dir_.putLoggingDriver(other);
    dir_.putLoggingDriver(dir_.game());
    // Both places hold a working driver, so only the search order decides which one is logged.
    dir_.setSound(other.string());
    start("key y\n");
    ASSERT_TRUE(launch());
    EXPECT_EQ(sound::driverPath, "sbfmdrv.com");
    ASSERT_EQ(dir_.driverRuns().size(), 1u);
    EXPECT_EQ(dir_.driverRuns()[0], (dir_.game() / "sbfmdrv.com").string() + "|");
}

TEST_F(LaunchTest, TheSecondSoundDirectoryEndingInASlashGivesNoDoubledSlash) {
    fs::path empty = dir_.directory("empty"), second = dir_.directory("second");
    dir_.putLoggingDriver(second);
    // The first directory holds no driver, so the search has to go on past the semicolon. The
    // second already ends in a slash, and the joined path must contain just one.
    dir_.setSound(empty.string() + ";" + second.string() + "/");
    start("key y\n");
    ASSERT_TRUE(launch());
    std::string expected = second.string() + "/sbfmdrv.com";
    EXPECT_EQ(sound::driverPath, expected);
    EXPECT_EQ(dir_.driverRuns(), std::vector<std::string>{expected + "|"});
}

TEST_F(LaunchTest, ADriverOnlyOnPathIsFoundAndRun) {
    fs::path bin = dir_.directory("bin");
    dir_.putLoggingDriver(bin);
    // SOUND points to a directory without a driver, so the search must fall through to PATH, whose
    // entries are separated by colons and whose first one is empty as well.
    dir_.setSound(dir_.directory("empty").string());
    dir_.setPath(dir_.directory("nothing").string() + ":" + bin.string());
    start("key y\n");
    ASSERT_TRUE(launch());
    EXPECT_EQ(dir_.driverRuns(), std::vector<std::string>{(bin / "sbfmdrv.com").string() + "|"});
    EXPECT_TRUE(sound::fmMusicOn);
}

TEST_F(LaunchTest, ADirectoryNamedLikeTheDriverIsNoMatch) {
    // The name matches in the directory searched first, but it is no file, so the search must
    // carry on to PATH.
    fs::create_directories(dir_.game() / "sbfmdrv.com");
    fs::path bin = dir_.directory("bin");
    dir_.putLoggingDriver(bin);
    dir_.setPath(bin.string());
    start("key y\n");
    ASSERT_TRUE(launch());
    EXPECT_EQ(sound::driverPath, (bin / "sbfmdrv.com").string());
}

// Nothing to ask about: the empty script would end the program if the
// question came up. A file is missing, or in its place stands a directory.
struct MissingCase {
    const char *name;
    bool directoryInstead;
};

class NothingToAskTest : public LaunchTest, public ::testing::WithParamInterface<MissingCase> {};

TEST_P(NothingToAskTest, MeansNoQuestionAndNoMusic) {
    dir_.putLoggingDriver(dir_.game());
    // The full set is put in place first and a single piece taken away, so each case shows that
    // this piece alone is enough to suppress the question.
    fs::remove(dir_.game() / GetParam().name);
    if (GetParam().directoryInstead) fs::create_directory(dir_.game() / GetParam().name);
    sound::fmMusicOn = false;
    // With no keys in the script, a question would halt the program and launch() would return
    // false.
    start("");
    ASSERT_TRUE(launch()) << "the question was asked";
    EXPECT_FALSE(sound::fmMusicOn);
    EXPECT_TRUE(dir_.driverRuns().empty());
    EXPECT_TRUE(consoleLines().empty());
}

// Each song and the driver is missing once; directories take the place of the first and the last
// song, so a mere check that the name exists would not do.
INSTANTIATE_TEST_SUITE_P(
    Missing, NothingToAskTest,
    ::testing::Values(MissingCase{"voc1.cmf", false}, MissingCase{"voc2.cmf", false},
                      MissingCase{"voc3.cmf", false}, MissingCase{"sbfmdrv.com", false},
                      MissingCase{"voc1.cmf", true}, MissingCase{"voc3.cmf", true}));

// How the unusable driver file is made, and the console line its failure must give.
struct BrokenCase {
    fs::perms mode;
    std::string content;
    const char *line;
};

class BrokenDriverTest : public LaunchTest, public ::testing::WithParamInterface<BrokenCase> {};

TEST_P(BrokenDriverTest, IsReportedAndMusicIsOnButSilent) {
    const BrokenCase &c = GetParam();
    dir_.putBrokenDriver(dir_.game(), c.mode, c.content);
    start("key y\n");
    ASSERT_TRUE(launch());
    EXPECT_EQ(consoleLines(), std::vector<std::string>{c.line});
    // The player's yes keeps the music switched on although no driver was found. The two flags are
    // separate, and the song calls below must cope with this combination.
    EXPECT_TRUE(sound::fmMusicOn);
    EXPECT_FALSE(sound::driverFound);
    sound::startSong(1);  // no driver answers: silent, and the game goes on
    EXPECT_EQ(sound::musicStatus(), 0);
}

// The first file has no execute permission, which gives DOS error 5, access denied. The second may
// be executed but is in no format the system can run, which gives error 11, invalid format.
INSTANTIATE_TEST_SUITE_P(
    Broken, BrokenDriverTest,
    ::testing::Values(BrokenCase{fs::perms::owner_read | fs::perms::owner_write, "#!/bin/sh\n",
                                 "Dos Error #5"},
                      BrokenCase{fs::perms::owner_all, std::string(64, '\x01'), "Dos Error #11"}));

// The largest sample of a 16-bit WAV file's data; -1 when there is none.
int loudestSample(const fs::path &wav) {
    std::ifstream in(wav, std::ios::binary);
    std::vector<char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (bytes.size() <= 44) return -1;
    int loudest = 0;
    // The condition i + 1 drops an odd byte at the end, as a file still being written might have.
    for (std::size_t i = 44; i + 1 < bytes.size(); i += 2) {
        // The bytes go through uint8_t because char may be signed; a low byte of 0xE8 would
        // otherwise be extended and overwrite the high byte.
        int16_t sample = static_cast<int16_t>(static_cast<uint8_t>(bytes[i]) |
                                              static_cast<uint8_t>(bytes[i + 1]) << 8);
        loudest = std::max(loudest, std::abs(static_cast<int>(sample)));
    }
    return loudest;
}

TEST_F(LaunchTest, YesLoadsTheRealDriverAndTheMenuSongPlays) {
    if (!dir_.realDriverBuilt()) GTEST_SKIP() << "sbfmdrv.com not built";
    dir_.putRealDriver(dir_.game());
    launch_test::EnvironmentValue output("SBFMDRV_OUTPUT");
    // Set before the launch, since the driver is a separate program and takes its environment from
    // the moment it is started. It then plays into a file instead of a sound device.
    output.set("wav:" + (dir_.root() / "played.wav").string());
    start("key y\n");
    ASSERT_TRUE(launch());
    // The driver stays loaded after the launch has returned, and the song calls below depend on
    // that.
    EXPECT_TRUE(dir_.driverResident());
    EXPECT_TRUE(sound::fmMusicOn);
    EXPECT_TRUE(sound::driverFound);
    sound::startSong(1);
    EXPECT_EQ(sound::musicError, 0);
    EXPECT_NE(sound::musicStatus(), 0);
    std::this_thread::sleep_for(std::chrono::milliseconds(400));  // the driver plays in real time
    // Still playing after 400 ms, so the song did not merely start and end at once.
    EXPECT_NE(sound::musicStatus(), 0);
    sound::stopSong();
    EXPECT_EQ(sound::musicStatus(), 0);
    sound::musicExitHandler();
    platform::detail::resetVectorsAndMemory();
    // Runs the driver program a second time to unload the resident one. The parameter text begins
    // with a space, as a DOS command tail does.
    ASSERT_TRUE(sound::runDriverProgram(" /u"));
    EXPECT_FALSE(dir_.driverResident());
    // Read after the unloading, when the driver no longer writes to the file. A loud sample shows
    // that music was really produced and that the status was not the only thing to change.
    EXPECT_GT(loudestSample(dir_.root() / "played.wav"), 1000);
}

}  // namespace
