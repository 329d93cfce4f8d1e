// The FM music module against a stand-in driver: the calls it makes, the
// songs it refuses, and how each failure ends the program.
#include "sound/music.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>

#include "fmdriver/client.h"
#include "platform/boot/testing.h"
#include "platform/dos/console.h"
#include "platform/dos/dos.h"
#include "platform/dos/vectors_internal.h"
#include "support/driver_support.h"
#include "tests/sound/fake_driver.h"

namespace {

using platform::testing::HaltCalled;

// Lies above 0x80, so the search passes vectors without a driver before it finds this one.
constexpr uint8_t driverVector = 0x83;
constexpr uint16_t instrumentOffset = 40;

// A CMF file: header, COUNT instruments of 16 bytes, then a short track.
std::vector<uint8_t> cmfFile(uint16_t instruments, uint16_t ticksPerSecond = 96,
                             const char *signature = "CTMF") {
    // The header is 40 zero bytes, and the fields the tests need are filled in below. The
    // signature has to be at least four characters long.
    std::vector<uint8_t> file(instrumentOffset, 0);
    std::memcpy(file.data(), signature, 4);
    auto put16 = [&](std::size_t at, uint16_t value) {
        file[at] = value & 0xFF;
        file[at + 1] = value >> 8;
    };
    // The music follows the instruments directly: with 3 of them it begins at 40 + 48 = 88.
    uint16_t musicOffset = static_cast<uint16_t>(instrumentOffset + instruments * 16);
    put16(4, 0x0101);
    put16(6, instrumentOffset);
    put16(8, musicOffset);
    put16(10, 48);
    // This is the clock the module turns into a timer divisor; passing 0 gives a song whose rate
    // cannot be divided by.
    put16(12, ticksPerSecond);
    put16(36, instruments);
    put16(38, 120);
    // Each byte holds its own index, so a shifted or shortened block shows: with 3 instruments the
    // last byte, at 47, is 47. From 256 bytes on the values repeat.
    for (int i = 0; i < instruments * 16; ++i) file.push_back(static_cast<uint8_t>(i));
    // MIDI events with their delays: note 0x40 on at once, off after 0x30 ticks, then the end of
    // the track.
    for (uint8_t b : {0x00, 0x90, 0x40, 0x7F, 0x30, 0x80, 0x40, 0x00, 0x00, 0xFF, 0x2F, 0x00}) {
        file.push_back(b);
    }
    return file;
}

// Each test gets an empty directory of its own as the current one, because songs are opened by
// bare file names, and a fake driver that is already serving before SetUp runs.
class MusicTest : public ::testing::Test {
protected:
    void SetUp() override {
        char pattern[] = "/tmp/fmclient-game-XXXXXX";
        gameDir_ = mkdtemp(pattern);
        oldDir_ = std::filesystem::current_path();
        std::filesystem::current_path(gameDir_);
        platform::testing::startScript("");
        platform::testing::setHaltThrows(true);
    }
    void TearDown() override {
        platform::detail::resetVectorsAndMemory();
        // The directory is left before it is deleted, so the process does not stay in one that no
        // longer exists.
        std::filesystem::current_path(oldDir_);
        std::filesystem::remove_all(gameDir_);
    }

    void writeSong(const char *name, const std::vector<uint8_t> &bytes) {
        std::ofstream(name, std::ios::binary)
            .write(reinterpret_cast<const char *>(bytes.data()), bytes.size());
    }

    // Run ACTION, which must end the program; answers the exit status.
    template <typename Action>
    int exitStatusOf(Action action) {
        try {
            action();
        } catch (const HaltCalled &halt) {
            return halt.exitCode;
        }
        // Reached only when the action returned normally. The failure is recorded and -1 matches
        // no expected status.
        ADD_FAILURE() << "the program went on";
        return -1;
    }

    std::string lastConsoleLine() {
        const auto &lines = platform::testing::consoleLines();
        return lines.empty() ? "" : lines.back();
    }

    fake::DriverCall lastCall(uint16_t function) {
        auto calls = driver_.calls();
        // Searches from the newest call back, since function 1 is sent both when the status byte
        // is registered and when it is withdrawn. If there is none, the failure is recorded and an
        // empty call lets the test go on.
        for (auto it = calls.rbegin(); it != calls.rend(); ++it) {
            if (it->bx == function) return *it;
        }
        ADD_FAILURE() << "no call of function " << function;
        return {};
    }

    // The order of these two members matters: the driver needs the private directory when it is
    // built, and being destroyed first it removes its socket while the directory still exists.
    fake::RuntimeDirectory runtime_;
    fake::FakeDriver driver_{driverVector};
    std::filesystem::path gameDir_, oldDir_;
};

TEST_F(MusicTest, InitFindsTheDriverResetsItAndRegistersTheStatusByte) {
    sound::initMusic();
    EXPECT_TRUE(sound::driverFound);
    EXPECT_EQ(sound::driverInterrupt, driverVector);
    // The vectors below the driver's were mismatches; only a song load clears that.
    EXPECT_EQ(sound::musicError, 100);
    // Reset comes first, then the registration of the status byte.
    EXPECT_EQ(driver_.functions(), (std::vector<uint16_t>{8, 1}));
    EXPECT_TRUE(lastCall(1).gotDescriptor);
}

TEST_F(MusicTest, StartSongSendsTransposeClockInstrumentsAndMusicInOrder) {
    writeSong("voc1.cmf", cmfFile(3));
    sound::initMusic();
    // Drops the 8 and 1 sent by initMusic, so the comparison below covers startSong alone.
    driver_.clearCalls();
    sound::startSong(1);
    EXPECT_EQ(driver_.functions(), (std::vector<uint16_t>{5, 4, 2, 6}));
    EXPECT_EQ(lastCall(5).ax, 0);
    EXPECT_EQ(lastCall(4).ax, 12428);  // 1193180 / 96, truncated
    fake::DriverCall instruments = lastCall(2);
    EXPECT_EQ(instruments.cx, 3);
    EXPECT_EQ(instruments.ax, instrumentOffset);
    ASSERT_EQ(instruments.payload.size(), 48u);
    EXPECT_EQ(instruments.payload[47], 47);
    fake::DriverCall music = lastCall(6);
    EXPECT_EQ(music.ax, instrumentOffset + 48);
    // Both calls name the same segment, so instruments and music lie in one memory block and
    // differ only in their offsets, 40 and 88.
    EXPECT_EQ(music.dx, instruments.dx);
    ASSERT_GE(music.payload.size(), 12u);
    EXPECT_EQ(music.payload[1], 0x90);
    EXPECT_EQ(sound::songFileName, std::string_view("voc1.cmf"));
    // The fake driver wrote 1 when it accepted function 6, and the module reads it through the
    // shared memory.
    EXPECT_NE(sound::musicStatus(), 0);
}

struct RefusedSong {
    const char *name;
    std::vector<uint8_t> bytes;  // empty: no file
    // The exit status keeps just the low byte of the error number, so error 400 ends with 400 -
    // 256 = 144.
    int exitStatus;
    std::string line;
};

class RefusedSongTest : public MusicTest, public ::testing::WithParamInterface<RefusedSong> {};

TEST_P(RefusedSongTest, EndsTheProgramWithTheErrorLine) {
    const RefusedSong &song = GetParam();
    // Without bytes no file is written, and since the directory starts out empty the song is
    // missing.
    if (!song.bytes.empty()) writeSong("voc1.cmf", song.bytes);
    sound::initMusic();
    EXPECT_EQ(exitStatusOf([] { sound::startSong(1); }), song.exitStatus);
    EXPECT_EQ(lastConsoleLine(), song.line);
    EXPECT_EQ(driver_.functions().back(), 1) << "the exit handler withdraws the status byte";
    EXPECT_FALSE(lastCall(1).gotDescriptor);
    // Or-ing the two is 0 only when both are 0, so this one check covers the whole withdrawn
    // address.
    EXPECT_EQ(lastCall(1).ax | lastCall(1).dx, 0);
}

// Each song breaks one rule: no file, a signature wrong in its last letter, 129 instruments where
// 128 are still accepted, and a file that ends inside the signature, which counts as a wrong
// format and not as a missing file.
INSTANTIATE_TEST_SUITE_P(
    Songs, RefusedSongTest,
    ::testing::Values(
        RefusedSong{"MissingFile", {}, 200, " Error #200:  CMF file not found "},
        RefusedSong{"WrongSignature", cmfFile(2, 96, "CTMX"), 220,
                    " Error #220:  File not in CMF format "},
        RefusedSong{"TooManyInstruments", cmfFile(129), 144,
                    " Error #400:  Too many instruments defined "},
        RefusedSong{"TooShort", {'C', 'T', 'M'}, 220, " Error #220:  File not in CMF format "}),
    [](const auto &info) { return std::string(info.param.name); });

TEST_F(MusicTest, ADirectoryNamedLikeTheSongIsAMissingSong) {
    // The name exists in the directory but cannot be read as a file, so a check for mere existence
    // would let it through.
    std::filesystem::create_directory("voc1.cmf");
    sound::initMusic();
    EXPECT_EQ(exitStatusOf([] { sound::startSong(1); }), 200);
    EXPECT_EQ(lastConsoleLine(), " Error #200:  CMF file not found ");
}

// The largest accepted count, next to the refused 129 above. All 2048 instrument bytes have to
// arrive in one call.
TEST_F(MusicTest, HundredTwentyEightInstrumentsPlay) {
    writeSong("voc2.cmf", cmfFile(128));
    sound::initMusic();
    sound::startSong(2);
    EXPECT_EQ(lastCall(2).cx, 128);
    EXPECT_EQ(lastCall(2).payload.size(), 128u * 16);
    EXPECT_EQ(driver_.functions().back(), 6);
}

TEST_F(MusicTest, APlayTheDriverRefusesEndsWithError500) {
    writeSong("voc1.cmf", cmfFile(1));
    // Covers the play call alone: the calls before it still succeed, so the failure comes with the
    // song already loaded. 500 & 0xFF is 244.
    driver_.answer(6, 1);
    sound::initMusic();
    EXPECT_EQ(exitStatusOf([] { sound::startSong(1); }), 500 & 0xFF);
    EXPECT_EQ(lastConsoleLine(), " Error #500:  CMF data could not be played ");
}

TEST_F(MusicTest, StopWhilePlayingStopsResetsAndFreesTheBlock) {
    writeSong("voc1.cmf", cmfFile(1));
    sound::initMusic();
    sound::startSong(1);
    // The segment is taken from the play call while the song is held, since nothing tells it once
    // the block has been freed.
    uint16_t segment = lastCall(6).dx;
    ASSERT_NE(platform::BlockPointer(segment), nullptr);
    driver_.clearCalls();
    sound::stopSong();
    // A playing song is stopped with 7 and the driver then reset with 8; after both, the block no
    // longer resolves to memory.
    EXPECT_EQ(driver_.functions(), (std::vector<uint16_t>{7, 8}));
    EXPECT_EQ(platform::BlockPointer(segment), nullptr);
}

TEST_F(MusicTest, StopAfterTheSongEndedByItselfOnlyFreesTheBlock) {
    writeSong("voc1.cmf", cmfFile(1));
    sound::initMusic();
    sound::startSong(1);
    uint16_t segment = lastCall(6).dx;
    // The module looks at the status byte before stopping. Reading 0 it makes no driver call, but
    // the block must be freed all the same.
    driver_.setStatus(0);
    driver_.clearCalls();
    sound::stopSong();
    EXPECT_TRUE(driver_.functions().empty());
    EXPECT_EQ(platform::BlockPointer(segment), nullptr);
}

TEST_F(MusicTest, SecondStopInARowFreesNothing) {
    writeSong("voc1.cmf", cmfFile(1));
    sound::initMusic();
    sound::startSong(1);
    uint16_t segment = lastCall(6).dx;
    sound::stopSong();
    // Whoever gets the same memory next must keep it.
    uint16_t reused = 0;
    ASSERT_EQ(platform::AllocateBlock(64, reused), 0);
    // The new block has to land on the freed segment. If it did not, the second stop could free
    // the old number by mistake without this test noticing.
    ASSERT_EQ(reused, segment);
    driver_.clearCalls();
    sound::stopSong();
    EXPECT_NE(platform::BlockPointer(reused), nullptr);
    EXPECT_TRUE(driver_.functions().empty());
}

TEST_F(MusicTest, AStopTheDriverRefusesEndsWithError510) {
    writeSong("voc1.cmf", cmfFile(1));
    // The refusal leaves the status byte at 1, so the song still counts as playing and the failed
    // stop is a real error. 510 - 256 gives the exit status 254.
    driver_.answer(7, 3);
    sound::initMusic();
    sound::startSong(1);
    EXPECT_EQ(exitStatusOf([] { sound::stopSong(); }), 254);
    EXPECT_EQ(lastConsoleLine(), " Error #510:  CMF data could not be stopped ");
}

TEST_F(MusicTest, ContinuePlaysTheSongAgainOnlyOnceItHasEnded) {
    writeSong("voc2.cmf", cmfFile(2));
    sound::initMusic();
    sound::startSong(2);
    driver_.clearCalls();
    sound::continueSong();
    // While the status byte is not 0 continueSong does nothing, so it can be called again and
    // again while the song plays.
    EXPECT_TRUE(driver_.functions().empty());
    driver_.setStatus(0);
    sound::continueSong();
    // Playing again sends the clock, the instruments and the music, but not the transpose call 5
    // with which startSong begins.
    EXPECT_EQ(driver_.functions(), (std::vector<uint16_t>{4, 2, 6}));
    EXPECT_NE(sound::musicStatus(), 0);
}

TEST_F(MusicTest, ADriverThatHasEndedLeavesTheGameSilentNotFailed) {
    writeSong("voc2.cmf", cmfFile(2));
    sound::initMusic();
    sound::startSong(2);
    // The driver ends mid-game: its vector goes and its link breaks.
    unlink(fake::proto::vectorSocketPath(fake::proto::runtimeDirectory(), driverVector).c_str());
    // Function 4 is the first call continueSong makes, so the link breaks right there. This is set
    // after startSong, which sends 4 as well and would lose the link too early.
    driver_.hangUpOn(4);
    driver_.setStatus(0);
    sound::continueSong();
    EXPECT_FALSE(sound::driverFound);
    // With the vector gone too, the broken link counts as a driver that has ended: driverFound
    // turns false, and no error is kept.
    EXPECT_EQ(sound::musicError, 0);
    driver_.clearCalls();
    sound::continueSong();
    // No voc1.cmf was written, yet this must not end with error 200: without a driver the file is
    // not even missed.
    sound::startSong(1);
    sound::stopSong();
    EXPECT_TRUE(driver_.functions().empty());
}

TEST_F(MusicTest, APlayRefusedOverABrokenLinkIsStillError500) {
    writeSong("voc2.cmf", cmfFile(2));
    sound::initMusic();
    sound::startSong(2);
    // The link breaks but the driver still holds its vector: a real failure.
    driver_.hangUpOn(6);
    // The song has to look finished, otherwise continueSong would return before it reaches the
    // play call that breaks the link.
    driver_.setStatus(0);
    EXPECT_EQ(exitStatusOf([] { sound::continueSong(); }), 500 & 0xFF);
}

TEST_F(MusicTest, AFailedDriverResetLeavesTheGameSilent) {
    // The reset is the first call initMusic makes to a driver it has found. When it fails the
    // driver is given up with error 110, and the program goes on.
    driver_.answer(8, 1);
    writeSong("voc1.cmf", cmfFile(1));
    sound::initMusic();
    EXPECT_FALSE(sound::driverFound);
    EXPECT_EQ(sound::musicError, 110);
    driver_.clearCalls();
    sound::startSong(1);
    sound::stopSong();
    EXPECT_TRUE(driver_.functions().empty());
}

TEST_F(MusicTest, AClockTooSlowForTheTimerIsSentAsTheSlowestRate) {
    writeSong("voc1.cmf", cmfFile(1, 0));
    sound::initMusic();
    sound::startSong(1);
    // The divisor 1193180 / rate must fit in 16 bits: 19 gives 62798, while 18 would give 66287. A
    // rate of 0 allows no division at all, so the largest divisor is sent.
    EXPECT_EQ(lastCall(4).ax, 0xFFFF);
}

// An error number with the status and the line expected for it; the number is put into musicError
// directly, so no song or driver fault has to be brought about.
struct ErrorReport {
    uint16_t number;
    int exitStatus;
    std::string line;
};

class ErrorReportTest : public MusicTest, public ::testing::WithParamInterface<ErrorReport> {};

TEST_P(ErrorReportTest, WritesOneLineAndExitsWithTheLowByte) {
    sound::musicError = GetParam().number;
    EXPECT_EQ(exitStatusOf([] { sound::raiseMusicError(); }), GetParam().exitStatus);
    EXPECT_EQ(lastConsoleLine(), GetParam().line);
}

// Numbers above 255 lose their high byte: 300 becomes 44 and 530 becomes 18. Error 110 has no
// text, so its line ends after the colon and a space.
INSTANTIATE_TEST_SUITE_P(
    Numbers, ErrorReportTest,
    ::testing::Values(ErrorReport{300, 44, " Error #300:  Memory allocation error occurred "},
                      ErrorReport{110, 110, " Error #110: "},
                      ErrorReport{210, 210, " Error #210:  No memory free for CMF file "},
                      ErrorReport{530, 18, " Error #530:  CMF data could not be continued "}));

// No driver anywhere: the game runs on without music and nothing is fatal.
TEST(MusicWithoutDriver, RecordsError100AndStaysSilent) {
    // A fresh directory without a socket keeps a driver that may be running for the user out of
    // the search.
    fake::RuntimeDirectory runtime;
    platform::testing::startScript("");
    // If one of the calls below did halt, the exception would fail this test instead of ending the
    // whole test program.
    platform::testing::setHaltThrows(true);
    sound::initMusic();
    EXPECT_FALSE(sound::driverFound);
    EXPECT_EQ(sound::musicError, 100);
    sound::startSong(1);  // no voc1.cmf here either: still nothing happens
    sound::continueSong();
    sound::stopSong();
    EXPECT_TRUE(platform::testing::consoleLines().empty());
}

TEST(MusicWithoutDriver, AnImpostorOnAVectorIsNotTheDriver) {
    fake::RuntimeDirectory runtime;
    // Five letters like the real name but with a different last one, so the whole identification
    // has to be compared. The greeting alone must settle it: no request may reach the impostor.
    fake::FakeDriver impostor(0x80, "FMDRX");
    platform::testing::startScript("");
    sound::initMusic();
    EXPECT_FALSE(sound::driverFound);
    EXPECT_EQ(sound::musicError, 100);
    EXPECT_TRUE(impostor.calls().empty());
    platform::detail::resetVectorsAndMemory();
}

TEST(MusicFiles, FileExistsNeedsANameAndAReadableFile) {
    // An empty name is no file, even though the current directory could be read under it.
    EXPECT_FALSE(sound::fileExists(""));
    EXPECT_FALSE(sound::fileExists("/nonexistent/voc1.cmf"));
    EXPECT_TRUE(sound::fileExists(VERBORA_SOURCE_DIR "/CMakeLists.txt"));
}

// The whole round with the real driver program, once it is built.
TEST(MusicRealDriver, ASongPlaysUntilStoppedAndItsStatusByteFollows) {
    std::string program = VERBORA_GAME_DIR "/sbfmdrv.com";
    if (!std::filesystem::exists(program)) GTEST_SKIP() << "sbfmdrv.com not built";
    fake::RuntimeDirectory runtime;
    // Set before the driver is started, because the driver inherits its environment from this
    // process.
    setenv("SBFMDRV_OUTPUT", "null", 1);
    platform::testing::startScript("");
    platform::testing::setHaltThrows(true);
    platform::Exec(program, "");
    // The driver stays resident after Exec returns, and 0 means that the program could be run.
    ASSERT_EQ(platform::DosError, 0);

    auto oldDir = std::filesystem::current_path();
    std::filesystem::current_path(runtime.path());
    std::vector<uint8_t> song = cmfFile(2);
    std::ofstream("voc2.cmf", std::ios::binary)
        .write(reinterpret_cast<const char *>(song.data()), song.size());
    sound::initMusic();
    EXPECT_TRUE(sound::driverFound);
    sound::startSong(2);
    EXPECT_NE(sound::musicStatus(), 0);
    sound::stopSong();
    EXPECT_EQ(sound::musicStatus(), 0);
    // No halt happens here, so the exit handler is called by hand to withdraw the status byte
    // before the driver goes.
    sound::musicExitHandler();
    std::filesystem::current_path(oldDir);

    platform::detail::resetVectorsAndMemory();
    // Unloads the driver while the private directory still exists, since the socket by which it is
    // reached lies there.
    platform::Exec(program, "/u");
    unsetenv("SBFMDRV_OUTPUT");
}

// Another game on the same driver: it takes the chip when it starts its
// song, and this game's status byte then reads 0; neither its song nor its
// stop and reset ever make this game halt.
TEST(MusicRealDriver, AnotherGameOnTheDriverNeverHaltsThisOne) {
    std::string program = VERBORA_GAME_DIR "/sbfmdrv.com";
    if (!std::filesystem::exists(program)) GTEST_SKIP() << "sbfmdrv.com not built";
    fake::RuntimeDirectory runtime;
    setenv("SBFMDRV_OUTPUT", "null", 1);
    platform::testing::startScript("");
    platform::testing::setHaltThrows(true);
    platform::Exec(program, "");
    ASSERT_EQ(platform::DosError, 0);
    auto oldDir = std::filesystem::current_path();
    std::filesystem::current_path(runtime.path());
    std::filesystem::copy_file(VERBORA_GAME_DIR "/voc2.cmf", "voc2.cmf");

    // A halt is turned into a test failure here, so the steps after the block still restore the
    // directory and unload the driver.
    try {
        sound::initMusic();
        ASSERT_TRUE(sound::driverFound);
        sound::startSong(2);
        EXPECT_NE(sound::musicStatus(), 0);

        // The other game, with a status byte of its own.
        auto other = fmdriver::DriverConnection::open(
            fake::proto::vectorSocketPath(fake::proto::runtimeDirectory(), 0x80));
        ASSERT_TRUE(other.has_value());
        support::StatusMemory otherStatus;
        // Reset and registration are what a second game sends at its start. Neither may disturb
        // the song of the first, which is still playing.
        ASSERT_EQ(other->call(8), 0);
        ASSERT_EQ(other->call(1, 1, 0, 1, {}, otherStatus.fd, 0), 0);
        EXPECT_NE(sound::musicStatus(), 0) << "the other's start-up stopped the song";
        // Starting a song takes the chip: this game's status byte falls to 0 and the other's
        // rises, each in its own memory.
        ASSERT_EQ(other->call(6, 0, 0, 0, support::longNote(100000)), 0);
        EXPECT_EQ(sound::musicStatus(), 0) << "this game's song stopped";
        EXPECT_NE(otherStatus.at(0), 0);

        // This game's loop starts its song again: the chip is its own again.
        sound::continueSong();
        EXPECT_NE(sound::musicStatus(), 0);
        EXPECT_EQ(otherStatus.at(0), 0);
        // The other's song was already displaced, so its stop finds nothing to stop, and its reset
        // must leave this game's song playing.
        EXPECT_EQ(other->call(7), fake::proto::nothingPlaying);
        EXPECT_EQ(other->call(8), 0);
        EXPECT_NE(sound::musicStatus(), 0);

        // The other takes it once more and ends its song; this game stops.
        ASSERT_EQ(other->call(6, 0, 0, 0, support::longNote(100000)), 0);
        EXPECT_EQ(other->call(7), 0);
        EXPECT_EQ(other->call(8), 0);
        // This game's status byte already reads 0, so the stop has only its memory to give back
        // and must report no error.
        sound::stopSong();
        EXPECT_EQ(sound::musicError, 0);
        sound::musicExitHandler();
    } catch (const HaltCalled &halt) {
        ADD_FAILURE() << "halted with " << halt.exitCode << ": "
                      << platform::testing::consoleLines().back();
    }
    std::filesystem::current_path(oldDir);
    platform::detail::resetVectorsAndMemory();
    platform::Exec(program, "/u");
    unsetenv("SBFMDRV_OUTPUT");
}

TEST_F(MusicTest, StartingSongsOverHeldOnesDoesNotRunOutOfMemory) {
    writeSong("voc1.cmf", cmfFile(128));  // about 2 KB: 300 of them would fill memory
    sound::initMusic();
    // Each start has to free the block of the song before it. A file takes 40 + 2048 + 12 = 2100
    // bytes, so 300 held blocks would come to about 630000.
    for (int i = 0; i < 300; ++i) sound::startSong(1);
    EXPECT_EQ(sound::musicError, 0);
    uint16_t segment = lastCall(6).dx;
    sound::stopSong();
    EXPECT_EQ(platform::BlockPointer(segment), nullptr);
}

}  // namespace
