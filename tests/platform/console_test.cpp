// Console services: random numbers, exit procedures, Halt and the run-time error.
#include "platform/dos/console.h"

#include <gtest/gtest.h>

#include <cctype>

#include "platform/boot/testing.h"

namespace {

using platform::testing::HaltCalled;

// Makes Halt throw HaltCalled instead of ending the test program, and starts a script with two
// command-line words for the ParamStr test.
class Console : public ::testing::Test {
protected:
    void SetUp() override {
        platform::testing::setHaltThrows(true);
        platform::testing::startScript("", {"s", "+"});
    }
    void TearDown() override { platform::testing::setHaltThrows(false); }
};

TEST_F(Console, RandomStaysInRangeAndIsRoughlyUniform) {
    // A fixed seed makes the draws the same on each run, so the tolerance below cannot fail by
    // chance.
    platform::RandSeed = 12345;
    constexpr int range = 6, draws = 60000;
    int counts[range] = {};
    for (int i = 0; i < draws; ++i) {
        int value = platform::Random(range);
        ASSERT_GE(value, 0);
        ASSERT_LT(value, range);
        ++counts[value];
    }
    // Each of the six values is expected 10000 times, give or take 1000.
    for (int count : counts) EXPECT_NEAR(count, draws / range, draws / range / 10);
}

TEST_F(Console, RandomOfNothingIsZeroAndOfOneIsZero) {
    for (int range : {0, -1, -1000, 1}) EXPECT_EQ(platform::Random(range), 0) << range;
}

TEST_F(Console, RandomCoversALargeRange) {
    platform::RandSeed = 7;
    int highest = 0;
    // The range still fits an int. Among 1000 even draws one above 95 percent of it is as good as
    // certain, while a generator with only 16 random bits would never get there.
    for (int i = 0; i < 1000; ++i) highest = std::max(highest, platform::Random(2000000000));
    EXPECT_GT(highest, 1900000000);
}

TEST_F(Console, RandomizeRepeatsForTheSameClockAndSeed) {
    // The seed variable is set before the script starts. 42 must give the same RandSeed twice, and
    // 43 another one.
    setenv("VERBORA_SEED", "42", 1);
    platform::testing::startScript("");
    platform::Randomize();
    uint32_t first = platform::RandSeed;
    platform::testing::startScript("");
    platform::Randomize();
    EXPECT_EQ(platform::RandSeed, first);
    setenv("VERBORA_SEED", "43", 1);
    platform::testing::startScript("");
    platform::Randomize();
    EXPECT_NE(platform::RandSeed, first);
    // The environment belongs to the whole process, so later tests would otherwise inherit the
    // seed.
    unsetenv("VERBORA_SEED");
}

TEST_F(Console, ParamStrGivesTheWords) {
    EXPECT_EQ(platform::ParamCount(), 2);
    EXPECT_EQ(platform::ParamStr(1), "s");
    EXPECT_EQ(platform::ParamStr(2), "+");
    // An index past the last word or below zero gives an empty string and no error.
    EXPECT_EQ(platform::ParamStr(3), "");
    EXPECT_EQ(platform::ParamStr(-1), "");
}

TEST_F(Console, HaltRunsExitProceduresLastAddedFirstAndOnce) {
    std::string order;
    // The procedures hold a reference to the local string, so they must have run and been dropped
    // before this test returns.
    platform::AddExitProc([&] { order += 'a'; });
    platform::AddExitProc([&] { order += 'b'; });
    try {
        platform::Halt(3);
    } catch (const HaltCalled &halt) {
        EXPECT_EQ(halt.exitCode, 3);
    }
    EXPECT_EQ(order, "ba");
    // The second Halt still throws but finds no procedures left, so the order stays "ba".
    EXPECT_THROW(platform::Halt(0), HaltCalled);
    EXPECT_EQ(order, "ba");
}

TEST_F(Console, RunErrorReportsAfterTheExitProceduresAndEndsWithItsNumber) {
    std::vector<std::string> seenByExitProc;
    // Copies the console as it stands when the exit procedure runs. An empty copy proves that the
    // error line is written afterwards.
    platform::AddExitProc([&] { seenByExitProc = platform::testing::consoleLines(); });
    int status = -1;
    try {
        platform::RunError(2);
    } catch (const HaltCalled &halt) {
        status = halt.exitCode;
    }
    EXPECT_EQ(status, 2);
    EXPECT_TRUE(seenByExitProc.empty());
    ASSERT_EQ(platform::testing::consoleLines().size(), 1u);
    const std::string &line = platform::testing::consoleLines()[0];
    EXPECT_EQ(line.substr(0, 21), "Runtime error 002 at ");
    // 21 characters of text, four hex digits, a colon, four hex digits and a full stop make 31.
    ASSERT_EQ(line.size(), 31u) << line;
    EXPECT_EQ(line.substr(25, 1), ":");
    EXPECT_EQ(line.back(), '.');
    for (std::size_t i : {21u, 22u, 23u, 24u, 26u, 27u, 28u, 29u})
        EXPECT_TRUE(std::isxdigit(static_cast<unsigned char>(line[i]))) << line;
}

TEST_F(Console, SoundRecordsEachChangeWithItsTime) {
    platform::Sound(587);
    platform::Delay(50);
    platform::Sound(698);
    platform::Sound(698);  // no change, no event
    platform::Delay(50);
    platform::NoSound();
    // Delay moves the recorded time on by its argument, so the changes fall at 0, 50 and 100 ms,
    // and silence is recorded as 0 hertz.
    const auto &events = platform::testing::soundEvents();
    ASSERT_EQ(events.size(), 3u);
    EXPECT_EQ(events[0].ms, 0u);
    EXPECT_EQ(events[0].hertz, 587u);
    EXPECT_EQ(events[1].ms, 50u);
    EXPECT_EQ(events[1].hertz, 698u);
    EXPECT_EQ(events[2].ms, 100u);
    EXPECT_EQ(events[2].hertz, 0u);
}

TEST_F(Console, IOResultIsReadOnce) {
    platform::SetIOResult(2);
    EXPECT_EQ(platform::IOResult(), 2);
    EXPECT_EQ(platform::IOResult(), 0);
}

}  // namespace
