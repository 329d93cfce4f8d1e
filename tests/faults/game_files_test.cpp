// Every file the game reads, damaged in each way a player's disk can damage
// it, with the outcome the game gives. The table below is the documentation:
//
//   file            missing           empty / truncated / corrupted      oversized
//   f3.001 ...      Runtime error 002 lists read as they are (short        first 1 MB read,
//                   (exit 2)          lists give empty entries)           200 lines used
//   neon2.pic       start goes on;    shown as far as it decodes          start goes on;
//                   Quit: "Can not                                        Quit: "Can not
//                   load board" (1)                                       load board" (1)
//   voc0.pic        "Can not load board, aborting ..." (1) when missing or too large
//   voc1.pic        the same when the board game starts
//   cross.pcx       the same when the Questions game starts
//   voc1/2.cmf      no question, no   not CMF: " Error #220" (exit 220);  " Error #210" (210)
//                   music             truncated with its signature plays
//                   header fields past the end: instruments past it are not sent,
//                   music past it: " Error #500" (exit 244 = 500 mod 256)
//   voc3.cmf        no question, no music; otherwise never read
//   xvoc.ini        the board game's settings; damaged, too large or not a file: the
//                   defaults, and the board game starts either way
//   sbfmdrv.com     no question, no   not a program: "Dos Error #11",     still a program:
//                   music             the game goes on without music      music
//
// A directory in a file's place counts as unreadable: the word lists stop
// with the run-time error report 005 (access denied), the other files count as missing.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <ostream>
#include <random>
#include <string>
#include <vector>

#include "support/program_runner.h"

namespace fs = std::filesystem;

namespace {

enum class Fault {
    missing,
    empty,
    truncated,
    oversized,
    corrupted,
    directory,
    tablePastEnd,  // a song whose header puts 128 instruments past the file's end
    musicPastEnd,  // a song whose header puts the music past the file's end
};

const char *faultName(Fault fault) {
    switch (fault) {
        case Fault::missing:
            return "missing";
        case Fault::empty:
            return "empty";
        case Fault::truncated:
            return "truncated";
        case Fault::oversized:
            return "oversized";
        case Fault::corrupted:
            return "corrupted";
        case Fault::directory:
            return "directory";
        case Fault::tablePastEnd:
            return "tablePastEnd";
        case Fault::musicPastEnd:
            return "musicPastEnd";
    }
    return "?";
}

// What is played after the damage: each reaches the reads of one file.
enum class Scenario { quit, boardGame, questions, music };

struct Case {
    const char *file;
    Fault fault;
    Scenario scenario;
    int status;
    const char *console;  // a line part the console must show; "" for none of the game's reports
};

void PrintTo(const Case &c, std::ostream *out) {
    *out << c.file << " " << faultName(c.fault) << " -> " << c.status;
}

std::string scriptFor(Scenario scenario) {
    switch (scenario) {
        case Scenario::quit:
            return "key o\nwait 1\nclick 490 457\nwait 1\nkey x\n";
        case Scenario::boardGame:
            return "key o\nwait 1\nclick 100 420\nwait 1\n";
        case Scenario::questions:
            return "key o\nwait 1\nclick 250 420\nwait 1\n";
        case Scenario::music:
            // "Yes" to the question (when it is asked), the menu's song, then the board game's.
            return "move 200 270\nkey y\nwait 1\nkey o\nwait 1\nwait 500\nclick 100 420\nwait 1\n"
                   "wait 500\n";
    }
    return "";
}

std::vector<std::string> argumentsFor(Scenario scenario) {
    if (scenario == Scenario::music) return {"+"};
    return {"-"};
}

std::vector<char> readAll(const fs::path &path) {
    std::ifstream in(path, std::ios::binary);
    return std::vector<char>((std::istreambuf_iterator<char>(in)), {});
}

void writeAll(const fs::path &path, const std::vector<char> &bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

void setWord(std::vector<char> &bytes, std::size_t offset, uint16_t value) {
    bytes[offset] = static_cast<char>(value & 0xFF);
    bytes[offset + 1] = static_cast<char>(value >> 8);
}

// Damage keeps the file's permissions, so a damaged program stays executable.
void damage(const fs::path &path, Fault fault) {
    std::vector<char> bytes = readAll(path);
    std::mt19937 random(static_cast<unsigned>(bytes.size()));
    switch (fault) {
        case Fault::missing:
            fs::remove(path);
            break;
        case Fault::empty:
            writeAll(path, {});
            break;
        case Fault::truncated:
            bytes.resize(bytes.size() / 3);
            writeAll(path, bytes);
            break;
        case Fault::oversized:
            // Well past every limit the readers know: 64 KB pictures, 1 MB songs.
            for (int i = 0; i < (3 << 20); ++i) bytes.push_back(static_cast<char>('A' + i % 26));
            writeAll(path, bytes);
            break;
        case Fault::corrupted:
            for (char &byte : bytes) byte = static_cast<char>(random());
            writeAll(path, bytes);
            break;
        case Fault::directory:
            fs::remove(path);
            fs::create_directory(path);
            break;
        case Fault::tablePastEnd:
            setWord(bytes, 6, static_cast<uint16_t>(bytes.size() - 8));  // instrument offset
            setWord(bytes, 36, 128);                                     // instrument count
            writeAll(path, bytes);
            break;
        case Fault::musicPastEnd:
            setWord(bytes, 8, 0xFFF0);  // music offset
            writeAll(path, bytes);
            break;
    }
}

using support::Outcome;  // status -1: killed by a signal or by the time limit

class GameFiles : public support::GameCopyTest, public ::testing::WithParamInterface<Case> {
protected:
    GameFiles() : GameCopyTest("/tmp/verbora-faults-XXXXXX") {}

    void SetUp() override {
        GameCopyTest::SetUp();
        if (HasFatalFailure()) return;
        std::ofstream(dir / "xvoc.ini") << "[board]\r\nsound = off\r\nname1 = \"Ann; 1st\"\r\n";
        fs::create_directory(dir / "rt");
        fs::permissions(dir / "rt", fs::perms::owner_all);
    }
    void TearDown() override {
        unloadDriver();
        GameCopyTest::TearDown();
    }

    Outcome run(Scenario scenario) {
        std::ofstream(dir / "session.script") << scriptFor(scenario);
        Outcome outcome;
        outcome.status = support::runProgram(launch("./lexigame", argumentsFor(scenario)), 60);
        outcome.console = support::fileText(dir / "console.txt");
        return outcome;
    }

private:
    // A driver the game made resident leaves with the test; a damaged copy
    // may not unload it, so the game directory's original does.
    void unloadDriver() {
        support::runProgram(
            launch(std::string(VERBORA_GAME_DIR) + "/sbfmdrv.com", {"/u"}, "unload.txt"), 10);
    }

    support::Launch launch(const std::string &program, const std::vector<std::string> &args,
                           const char *consoleName = "console.txt") const {
        return {program,
                args,
                dir,
                {{"VERBORA_SCRIPT", "session.script"},
                 {"SBFMDRV_OUTPUT", "null"},
                 {"XDG_RUNTIME_DIR", (dir / "rt").string()},
                 {"VERBORA_MOUSE", ""},
                 {"Sound", ""}},
                dir / consoleName,
                {}};
    }
};

bool mentionsSanitizer(const std::string &console) {
    return console.find("Sanitizer") != std::string::npos ||
           console.find("runtime error") != std::string::npos;
}

TEST_P(GameFiles, GiveTheGamesOwnOutcome) {
    const Case &c = GetParam();
    damage(dir / c.file, c.fault);
    Outcome out = run(c.scenario);
    EXPECT_EQ(out.status, c.status) << out.console;
    EXPECT_FALSE(mentionsSanitizer(out.console)) << out.console;
    if (*c.console) {
        EXPECT_NE(out.console.find(c.console), std::string::npos) << out.console;
    } else {
        EXPECT_EQ(out.console.find("rror"), std::string::npos) << out.console;
        EXPECT_EQ(out.console.find("Can not load"), std::string::npos) << out.console;
    }
}

constexpr const char *noReport = "";
constexpr const char *outOfInput = "script: out of input";
constexpr const char *loadFailed = "Can not load board, aborting ...";
constexpr const char *fileNotFound = "Runtime error 002";

using F = Fault;
using S = Scenario;

const Case wordListCases[] = {
    {"f3.001", F::missing, S::quit, 2, fileNotFound},
    {"f6.001", F::missing, S::quit, 2, fileNotFound},
    {"f41.001", F::empty, S::quit, 0, noReport},
    {"f42.001", F::truncated, S::quit, 0, noReport},
    {"f43.001", F::oversized, S::quit, 0, noReport},
    {"f44.001", F::corrupted, S::quit, 0, noReport},
    {"f45.001", F::corrupted, S::questions, 64, outOfInput},
    {"f5.001", F::empty, S::boardGame, 64, outOfInput},
    {"f5.001", F::directory, S::quit, 5, "Runtime error 005"},
};

const Case pictureCases[] = {
    {"neon2.pic", F::missing, S::quit, 1, loadFailed},
    {"neon2.pic", F::oversized, S::quit, 1, loadFailed},
    {"neon2.pic", F::corrupted, S::quit, 0, noReport},
    {"voc0.pic", F::missing, S::quit, 1, loadFailed},
    {"voc0.pic", F::oversized, S::quit, 1, loadFailed},
    {"voc0.pic", F::directory, S::quit, 1, loadFailed},
    {"voc0.pic", F::empty, S::quit, 0, noReport},
    {"voc0.pic", F::truncated, S::quit, 0, noReport},
    {"voc0.pic", F::corrupted, S::quit, 0, noReport},
    {"voc1.pic", F::missing, S::boardGame, 1, loadFailed},
    {"voc1.pic", F::corrupted, S::boardGame, 64, outOfInput},
    {"voc1.pic", F::truncated, S::boardGame, 64, outOfInput},
    {"cross.pcx", F::oversized, S::questions, 1, loadFailed},
    {"cross.pcx", F::empty, S::questions, 64, outOfInput},
    {"cross.pcx", F::corrupted, S::questions, 64, outOfInput},
};

const Case songCases[] = {
    {"voc1.cmf", F::missing, S::music, 64, outOfInput},
    {"voc3.cmf", F::missing, S::music, 64, outOfInput},
    {"voc1.cmf", F::empty, S::music, 220, " Error #220:  File not in CMF format "},
    {"voc1.cmf", F::corrupted, S::music, 220, " Error #220:  File not in CMF format "},
    {"voc1.cmf", F::truncated, S::music, 64, outOfInput},
    {"voc1.cmf", F::oversized, S::music, 210, " Error #210:  No memory free for CMF file "},
    {"voc2.cmf", F::corrupted, S::music, 220, " Error #220:  File not in CMF format "},
    {"voc2.cmf", F::truncated, S::music, 64, outOfInput},
    {"voc3.cmf", F::corrupted, S::music, 64, outOfInput},
    {"voc1.cmf", F::tablePastEnd, S::music, 64, outOfInput},
    {"voc1.cmf", F::musicPastEnd, S::music, 244, " Error #500:  CMF data could not be played "},
};

const Case otherCases[] = {
    {"xvoc.ini", F::missing, S::boardGame, 64, outOfInput},
    {"xvoc.ini", F::empty, S::boardGame, 64, outOfInput},
    {"xvoc.ini", F::oversized, S::boardGame, 64, outOfInput},
    {"xvoc.ini", F::corrupted, S::boardGame, 64, outOfInput},
    {"xvoc.ini", F::truncated, S::boardGame, 64, outOfInput},
    {"xvoc.ini", F::directory, S::boardGame, 64, outOfInput},
    {"sbfmdrv.com", F::missing, S::music, 64, outOfInput},
    {"sbfmdrv.com", F::directory, S::music, 64, outOfInput},
    {"sbfmdrv.com", F::empty, S::music, 64, "Dos Error #11"},
    {"sbfmdrv.com", F::corrupted, S::music, 64, "Dos Error #11"},
    {"sbfmdrv.com", F::truncated, S::music, 64, outOfInput},
    {"sbfmdrv.com", F::oversized, S::music, 64, outOfInput},
};

std::string caseName(const ::testing::TestParamInfo<Case> &info) {
    std::string name = std::string(info.param.file) + "_" + faultName(info.param.fault);
    for (char &c : name) {
        if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
    }
    return name + "_" + std::to_string(info.index);
}

INSTANTIATE_TEST_SUITE_P(WordLists, GameFiles, ::testing::ValuesIn(wordListCases), caseName);
INSTANTIATE_TEST_SUITE_P(Pictures, GameFiles, ::testing::ValuesIn(pictureCases), caseName);
INSTANTIATE_TEST_SUITE_P(Songs, GameFiles, ::testing::ValuesIn(songCases), caseName);
INSTANTIATE_TEST_SUITE_P(Others, GameFiles, ::testing::ValuesIn(otherCases), caseName);

}  // namespace
