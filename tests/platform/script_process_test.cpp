// The script backend in a whole process: a small program under VERBORA_SCRIPT.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <png.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>

// The tests run the probe program as a child process and judge it from outside, by its exit
// status, its captured standard error and the files it leaves behind. run() writes the script file
// and passes the setting that names it to runWith(), which builds the environment, spawns the
// child and gathers an Outcome. The directory is emptied before a test and removed after it, so
// snapshots and logs have to be read inside the test body.
extern char **environ;

namespace {

namespace fs = std::filesystem;

struct Outcome {
    int status = -1;
    std::string errors;
};

class ScriptProcess : public ::testing::Test {
protected:
    void SetUp() override {
        // The process id keeps test processes running side by side out of each other's files;
        // clearing first removes what an earlier process with the same id may have left.
        dir_ = fs::temp_directory_path() / ("verbora-probe-" + std::to_string(getpid()));
        fs::remove_all(dir_);
        fs::create_directories(dir_);
    }
    void TearDown() override { fs::remove_all(dir_); }

    std::string path(const char *name) const { return (dir_ / name).string(); }

    // Run the probe with SCRIPT as its script file and EXTRA environment settings.
    Outcome run(const std::string &script, std::vector<std::string> extra = {}) {
        std::ofstream(path("run.script")) << script;
        std::vector<std::string> settings{"VERBORA_SCRIPT=" + path("run.script")};
        for (auto &setting : extra) settings.push_back(setting);
        return runWith(settings);
    }

    Outcome runWith(const std::vector<std::string> &settings) {
        std::vector<std::string> env;
        for (char **entry = environ; *entry; ++entry) {
            std::string entryText(*entry);
            // rfind with position 0 matches at the start of the entry alone. Dropping inherited
            // settings keeps the developer's shell from choosing a script or a display for the
            // child.
            bool ours = entryText.rfind("VERBORA_", 0) == 0;
            bool display = entryText.rfind("DISPLAY=", 0) == 0 ||
                           entryText.rfind("WAYLAND_DISPLAY=", 0) == 0 ||
                           entryText.rfind("SDL_VIDEODRIVER=", 0) == 0;
            if (!ours && !display) env.push_back(entryText);
        }
        env.insert(env.end(), settings.begin(), settings.end());
        std::vector<char *> envp;
        // envp points into the strings of env, so env must not change from here until the spawn.
        for (auto &entry : env) envp.push_back(entry.data());
        envp.push_back(nullptr);
        std::string errorsFile = path("stderr.txt");
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        // Standard error goes to a file, not a pipe, so the child can't block on a full pipe while
        // the parent just waits.
        posix_spawn_file_actions_addopen(&actions, 2, errorsFile.c_str(),
                                         O_WRONLY | O_CREAT | O_TRUNC, 0600);
        std::string program = SCRIPT_PROBE;
        char *argv[] = {program.data(), nullptr};
        pid_t child = 0;
        Outcome outcome;
        // A failed spawn leaves status at -1, which no test expects.
        if (posix_spawn(&child, program.c_str(), &actions, nullptr, argv, envp.data()) != 0)
            return outcome;
        posix_spawn_file_actions_destroy(&actions);
        outcome.status = waitWithDeadline(child);
        std::stringstream text;
        text << std::ifstream(errorsFile).rdbuf();
        outcome.errors = text.str();
        return outcome;
    }

    // The exit status, or -1 when the child had to be stopped after 20 s.
    static int waitWithDeadline(pid_t child) {
        int status = 0;
        for (int tick = 0; tick < 2000; ++tick) {
            // WNOHANG makes waitpid answer 0 while the child still runs. A child ended by a signal
            // also gives -1, since it has no exit status.
            if (waitpid(child, &status, WNOHANG) == child)
                return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
            usleep(10000);
        }
        kill(child, SIGKILL);
        // Collects the killed child, so that it doesn't stay a zombie.
        waitpid(child, &status, 0);
        return -1;
    }

    fs::path dir_;
};

int pngPixel(const std::string &file, int x, int y) {
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&image, file.c_str())) return -1;
    image.format = PNG_FORMAT_RGB;
    std::vector<uint8_t> rgb(PNG_IMAGE_SIZE(image));
    if (!png_image_finish_read(&image, nullptr, rgb.data(), 0, nullptr)) return -1;
    const uint8_t *p = &rgb[(y * image.width + x) * 3];
    return (p[0] << 16) | (p[1] << 8) | p[2];
}

TEST_F(ScriptProcess, SnapshotShowsTheClickAndOutOfInputEnds64) {
    Outcome outcome = run("# a click paints a square\nclick 100 200\nsnap " + path("a.png") + "\n");
    EXPECT_EQ(outcome.status, 64);
    EXPECT_NE(outcome.errors.find("script: out of input\n"), std::string::npos) << outcome.errors;
    EXPECT_NE(outcome.errors.find("exit procedure ran"), std::string::npos) << outcome.errors;
    // The probe's bar runs from the click to 9 pixels further, here 100..109 by 200..209. The
    // first point lies inside it, the second one pixel to its left.
    EXPECT_EQ(pngPixel(path("a.png"), 105, 205), 0xFFFF55);
    EXPECT_EQ(pngPixel(path("a.png"), 99, 200), 0x000000);
}

TEST_F(ScriptProcess, MalformedLineIsNamedWithItsNumber) {
    Outcome outcome = run("key w\n\nclick 100\n");
    EXPECT_EQ(outcome.status, 64);
    EXPECT_NE(outcome.errors.find("line 3"), std::string::npos) << outcome.errors;
    EXPECT_NE(outcome.errors.find("click 100"), std::string::npos) << outcome.errors;
}

TEST_F(ScriptProcess, UnreadableScriptEnds64) {
    Outcome outcome = runWith({"VERBORA_SCRIPT=" + path("missing.script")});
    EXPECT_EQ(outcome.status, 64);
    EXPECT_NE(outcome.errors.find("missing.script"), std::string::npos) << outcome.errors;
}

TEST_F(ScriptProcess, SoundLogHasOneTimedLinePerChange) {
    Outcome outcome =
        run("wait 1000\nkey b\nkey w\nkey q\n", {"VERBORA_SOUND_LOG=" + path("sound.log")});
    EXPECT_EQ(outcome.status, 5);
    EXPECT_NE(outcome.errors.find("probe line\n"), std::string::npos) << outcome.errors;
    std::ifstream log(path("sound.log"));
    unsigned long long startMs = 0, endMs = 0;
    unsigned startHz = 0, endHz = 1;
    ASSERT_TRUE(log >> startMs >> startHz >> endMs >> endHz);
    EXPECT_EQ(startHz, 440u);
    EXPECT_EQ(endHz, 0u);
    EXPECT_GE(startMs, 1000u);
    EXPECT_LT(startMs, 1010u);
    // Delay(50) moves the script's clock by exactly 50, whereas the start has some leeway for the
    // polls before the key arrives.
    EXPECT_EQ(endMs, startMs + 50);
    std::string rest;
    EXPECT_FALSE(log >> rest);
}

TEST_F(ScriptProcess, WindowWithoutADisplayFailsInitGraph) {
    // With neither a script nor a display, InitGraph fails and the probe halts with 1.
    Outcome outcome = runWith({});
    EXPECT_EQ(outcome.status, 1);
    EXPECT_NE(outcome.errors.find("no graphics"), std::string::npos) << outcome.errors;
}

}  // namespace
