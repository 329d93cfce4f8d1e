// Runs the built lexigame in a fresh copy of the game directory under a
// script, and hands back its exit status, its console text and its files.
#pragma once

#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "support/program_runner.h"

namespace solitaire::testsupport {

namespace fs = std::filesystem;
using support::Outcome;
using support::Snapshot;

// The shared runner with this game's own seed, a minute's time, and the
// script always written.
class ProgramTest : public support::GameCopyTest {
protected:
    ProgramTest() : GameCopyTest("/tmp/solitaire-test-XXXXXX") {}

    // Runs lexigame in the copy with ENV set (an empty value unsets a
    // variable); SCRIPT becomes its VERBORA_SCRIPT.
    Outcome run(const std::string &script, std::map<std::string, std::string> env = {},
                std::vector<std::string> args = {"-"}, int seconds = 60) {
        std::ofstream(dir / "session.script") << script;
        env["VERBORA_SCRIPT"] = (dir / "session.script").string();
        env.emplace("VERBORA_SEED", "7");
        return GameCopyTest::run(script, std::move(env), std::move(args), seconds);
    }
};

}  // namespace solitaire::testsupport
