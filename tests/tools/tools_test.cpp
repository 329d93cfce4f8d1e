// drvload and drvunload as programs: run in a game directory of their own,
// checked by their exit status, their output and what the driver saw.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "support/program_runner.h"
#include "tests/sound/launch_fixture.h"

namespace {

namespace fs = std::filesystem;

struct Outcome {
    int status = -1;
    std::string out, err;
};

class ToolsTest : public ::testing::Test {
protected:
    // The tools run from a directory of their own, so that the driver program
    // beside the built ones stays out of their search.
    fs::path toolDirectory() const { return dir_.directory("tools"); }

    // Runs TOOL in the game directory with ARGS; the environment is the
    // fixture's.
    Outcome run(const std::string &tool, std::vector<std::string> args = {}) {
        fs::path built = fs::path(VERBORA_GAME_DIR) / tool;
        EXPECT_TRUE(fs::exists(built)) << "build " << tool << " first";
        fs::path program = toolDirectory() / tool;
        if (!fs::exists(program)) fs::copy_file(built, program);
        fs::path out = dir_.root() / "out.txt", err = dir_.root() / "err.txt";
        Outcome outcome;
        outcome.status =
            support::runProgram({program.string(), std::move(args), dir_.game(), {}, out, err});
        outcome.out = support::fileText(out);
        outcome.err = support::fileText(err);
        return outcome;
    }

    launch_test::GameDirectory dir_;
};

struct ParameterCase {
    const char *tool;
    std::vector<std::string> args;
    const char *parameters;  // as the driver program sees them
};

class ParameterTest : public ToolsTest, public ::testing::WithParamInterface<ParameterCase> {};

TEST_P(ParameterTest, RunsTheDriverWithTheToolsOwnParameters) {
    const ParameterCase &c = GetParam();
    dir_.putLoggingDriver(dir_.game());
    Outcome outcome = run(c.tool, c.args);
    EXPECT_EQ(outcome.status, 0);
    EXPECT_EQ(outcome.out + outcome.err, "");
    EXPECT_EQ(dir_.driverRuns(), std::vector<std::string>{(dir_.game() / "sbfmdrv.com").string() +
                                                          "|" + c.parameters});
}

INSTANTIATE_TEST_SUITE_P(Tools, ParameterTest,
                         ::testing::Values(ParameterCase{"drvload", {}, ""},
                                           ParameterCase{"drvunload", {}, "/u"},
                                           ParameterCase{"drvload", {"/u", "-"}, ""},
                                           ParameterCase{"drvunload", {"x"}, "/u"}));

TEST_F(ToolsTest, TheSearchTriesHereThenSoundThenPathThenBesideTheTool) {
    fs::path sound = dir_.directory("sound"), bin = dir_.directory("bin");
    dir_.setSound(dir_.directory("empty").string() + ";" + sound.string() + "/");
    dir_.setPath(bin.string());
    dir_.putLoggingDriver(toolDirectory());
    run("drvload");  // only beside the tool
    dir_.putLoggingDriver(bin);
    run("drvload");  // PATH before the tool's own directory
    dir_.putLoggingDriver(sound);
    run("drvload");  // Sound before PATH
    dir_.putLoggingDriver(dir_.game());
    run("drvload");  // here before Sound
    EXPECT_EQ(
        dir_.driverRuns(),
        (std::vector<std::string>{
            (toolDirectory() / "sbfmdrv.com").string() + "|", (bin / "sbfmdrv.com").string() + "|",
            (sound / "sbfmdrv.com").string() + "|", (dir_.game() / "sbfmdrv.com").string() + "|"}));
}

TEST_F(ToolsTest, NoDriverAnywhereRunsNothingAndFails) {
    for (const char *tool : {"drvload", "drvunload"}) {
        Outcome outcome = run(tool);
        EXPECT_EQ(outcome.status, 1) << tool;
        EXPECT_EQ(outcome.out, "") << tool;
        EXPECT_EQ(outcome.err, "sbfmdrv.com not found\n") << tool;
    }
}

// The driver program's own answer is its own: a run that reached it is a
// success of the tool.
TEST_F(ToolsTest, ADriverThatEndsWithAFailureStillCountsAsRun) {
    fs::path program = dir_.game() / "sbfmdrv.com";
    std::ofstream(program) << "#!/bin/sh\necho 'FM music driver is not loaded'\nexit 1\n";
    fs::permissions(program, fs::perms::owner_all);
    Outcome outcome = run("drvunload");
    EXPECT_EQ(outcome.status, 0);
    EXPECT_EQ(outcome.out, "FM music driver is not loaded\n");
}

struct BrokenCase {
    fs::perms mode;
    std::string content;
    const char *line;
};

class BrokenDriverTest : public ToolsTest, public ::testing::WithParamInterface<BrokenCase> {};

TEST_P(BrokenDriverTest, WritesOnlyTheDosErrorAndFails) {
    const BrokenCase &c = GetParam();
    dir_.putBrokenDriver(dir_.game(), c.mode, c.content);
    for (const char *tool : {"drvload", "drvunload"}) {
        Outcome outcome = run(tool);
        EXPECT_EQ(outcome.status, 1) << tool;
        EXPECT_EQ(outcome.out, "") << tool;
        EXPECT_EQ(outcome.err, std::string(c.line) + "\n") << tool;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Broken, BrokenDriverTest,
    ::testing::Values(BrokenCase{fs::perms::owner_read, "#!/bin/sh\n", "Dos Error #5"},
                      BrokenCase{fs::perms::owner_all, std::string(64, '\x01'), "Dos Error #11"}));

TEST_F(ToolsTest, UnloadWithNoDriverResidentStillRunsTheDriverProgram) {
    if (!dir_.realDriverBuilt()) GTEST_SKIP() << "sbfmdrv.com not built";
    dir_.putRealDriver(dir_.game());
    Outcome outcome = run("drvunload");
    EXPECT_EQ(outcome.status, 0);
    EXPECT_EQ(outcome.out, "FM music driver is not loaded\n");
    EXPECT_EQ(outcome.err, "");
}

TEST_F(ToolsTest, LoadMakesTheDriverResidentAndUnloadRemovesIt) {
    if (!dir_.realDriverBuilt()) GTEST_SKIP() << "sbfmdrv.com not built";
    dir_.putRealDriver(dir_.game());
    Outcome load = run("drvload");
    EXPECT_EQ(load.status, 0);
    EXPECT_NE(load.out.find("FM music driver loaded at interrupt"), std::string::npos) << load.out;
    EXPECT_TRUE(dir_.driverResident());
    Outcome again = run("drvload");  // the driver program decides: one copy is enough
    EXPECT_EQ(again.status, 0);
    EXPECT_NE(again.out.find("already loaded"), std::string::npos) << again.out;
    Outcome unload = run("drvunload");
    EXPECT_EQ(unload.status, 0);
    EXPECT_NE(unload.out.find("unloaded"), std::string::npos) << unload.out;
    EXPECT_FALSE(dir_.driverResident());
}

}  // namespace
