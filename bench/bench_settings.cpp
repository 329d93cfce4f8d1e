// "xvoc.ini": reading and parsing the largest file taken, and writing the
// settings back as the setup dialog's OK does (rewrite, fsync, rename).
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "setup/settings_file.h"
#include "setup/settings_format.h"

namespace {

namespace fs = std::filesystem;

// A file of the largest size read: the [board] section, then comment lines.
std::string largestFile() {
    std::string text =
        "[board]\nsound = off ; on | off\nquestions = true-or-false\nplayers = 3\n"
        "name1 = Ann\nname2 = \"Bob; 2nd\"\nname3 = Cy\nname4 = Di\n";
    while (text.size() + 64 <= setup::settingsFileLimit) text += "; " + std::string(61, 'x') + "\n";
    return text;
}

// A scratch directory beside the build's game directory: on the build's disk,
// so that fsync costs what it costs there (not a RAM file system's nothing).
fs::path scratchDirectory() {
    fs::path dir =
        fs::path(VERBORA_GAME_DIR).parent_path() / ("bench-settings-" + std::to_string(::getpid()));
    fs::create_directories(dir);
    return dir;
}

void BM_ReadLargestSettingsFile(benchmark::State &state) {
    fs::path dir = scratchDirectory();
    std::ofstream(dir / "xvoc.ini", std::ios::binary) << largestFile();
    std::string path = (dir / "xvoc.ini").string();
    for (auto _ : state) {
        std::string text;
        benchmark::DoNotOptimize(setup::detail::readSettingsFile(path, text));
        setup::StoredSettings settings = setup::parseSettings(text);
        benchmark::DoNotOptimize(settings);
    }
    fs::remove_all(dir);
}
BENCHMARK(BM_ReadLargestSettingsFile)->Unit(benchmark::kMicrosecond);

void BM_RewriteLargestSettingsText(benchmark::State &state) {
    std::string text = largestFile();
    setup::StoredSettings settings;
    setup::SettingsKeys changed;
    changed.set();
    for (auto _ : state) {
        benchmark::DoNotOptimize(setup::rewriteSettings(text, settings, changed));
    }
}
BENCHMARK(BM_RewriteLargestSettingsText)->Unit(benchmark::kMicrosecond);

// One save as the setup dialog's OK makes it: the file read, one change
// written in, and the file replaced through a synced temporary file.
void BM_SaveSettingsFile(benchmark::State &state) {
    fs::path dir = scratchDirectory();
    std::string path = (dir / "xvoc.ini").string();
    std::ofstream(path) << "[board]\n";
    setup::StoredSettings settings;
    setup::SettingsKeys changed;
    changed.set(setup::bit(setup::SettingsKey::sound));
    for (auto _ : state) {
        settings.soundOn = !settings.soundOn;
        std::string text;
        setup::detail::readSettingsFile(path, text);
        std::string problem = setup::detail::replaceSettingsFile(
            path, setup::rewriteSettings(text, settings, changed));
        if (!problem.empty()) state.SkipWithError(problem.c_str());
    }
    fs::remove_all(dir);
}
BENCHMARK(BM_SaveSettingsFile)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
