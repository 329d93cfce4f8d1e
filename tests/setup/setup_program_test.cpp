// The setup dialog and the instruction pages inside the whole program: the
// board game opens them in its panel and takes up its own screen afterwards.
// The runner helper is the one the shell's whole-program tests use.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <png.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace fs = std::filesystem;

namespace {

struct Outcome {
    int status = -1;  // exit status, or -1 when the program did not exit normally
    std::string console;
};

// An 8-bit palette snapshot as colour indices.
struct Snapshot {
    bool read = false;
    std::vector<uint8_t> pixels;
    int at(int x, int y) const { return pixels[y * 640 + x]; }
};

Snapshot readSnapshot(const fs::path &path) {
    Snapshot snap;
    FILE *file = std::fopen(path.c_str(), "rb");
    if (!file) return snap;
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_read_struct(&png, &info, nullptr);
        std::fclose(file);
        return snap;
    }
    png_init_io(png, file);
    png_read_info(png, info);
    if (png_get_image_width(png, info) == 640 && png_get_image_height(png, info) == 480 &&
        png_get_color_type(png, info) == PNG_COLOR_TYPE_PALETTE) {
        png_set_packing(png);
        snap.pixels.resize(640 * 480);
        std::vector<png_bytep> rows(480);
        for (int y = 0; y < 480; ++y) rows[y] = snap.pixels.data() + y * 640;
        png_read_image(png, rows.data());
        snap.read = true;
    }
    png_destroy_read_struct(&png, &info, nullptr);
    std::fclose(file);
    return snap;
}

// The runner carries out the next command at the program's next poll, and
// reading the position after an event is one; a "wait 1" after an event lets
// the program finish handling it before the next command comes.
class SetupProgramTest : public ::testing::Test {
protected:
    void SetUp() override {
        char pattern[] = "/tmp/lexigame-test-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        dir = pattern;
        fs::path game = VERBORA_GAME_DIR;
        ASSERT_TRUE(fs::exists(game / "lexigame")) << "build lexigame first";
        for (const auto &entry : fs::directory_iterator(game)) {
            if (entry.is_regular_file()) fs::copy_file(entry.path(), dir / entry.path().filename());
        }
    }
    void TearDown() override {
        std::error_code ignored;
        fs::remove_all(dir, ignored);
    }

    // Runs lexigame in the copy with ENV set (an empty value unsets a
    // variable); SCRIPT, when not empty, becomes its VERBORA_SCRIPT.
    Outcome run(const std::string &script, std::map<std::string, std::string> env = {},
                std::vector<std::string> args = {"-"}, int seconds = 30) {
        if (!script.empty()) {
            std::ofstream(dir / "session.script") << script;
            env["VERBORA_SCRIPT"] = (dir / "session.script").string();
        }
        env.emplace("VERBORA_MOUSE", "");
        env.emplace("SBFMDRV_OUTPUT", "null");
        fs::path consoleFile = dir / "console.txt";
        pid_t child = fork();
        if (child == 0) exec(env, args, consoleFile);
        Outcome outcome;
        outcome.status = waitWithTimeout(child, std::chrono::seconds(seconds));
        std::ifstream in(consoleFile);
        std::stringstream text;
        text << in.rdbuf();
        outcome.console = text.str();
        return outcome;
    }

    Snapshot snap(const std::string &name) const { return readSnapshot(dir / name); }

    fs::path dir;

private:
    [[noreturn]] void exec(const std::map<std::string, std::string> &env,
                           const std::vector<std::string> &args, const fs::path &consoleFile) {
        if (chdir(dir.c_str()) != 0) _exit(127);
        int fd = open(consoleFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        if (fd < 0) _exit(127);
        dup2(fd, STDERR_FILENO);
        dup2(fd, STDOUT_FILENO);
        for (const auto &[name, value] : env) {
            if (value.empty()) {
                unsetenv(name.c_str());
            } else {
                setenv(name.c_str(), value.c_str(), 1);
            }
        }
        std::vector<char *> argv;
        std::string program = (dir / "lexigame").string();
        argv.push_back(program.data());
        std::vector<std::string> copies = args;
        for (std::string &a : copies) argv.push_back(a.data());
        argv.push_back(nullptr);
        execv(program.c_str(), argv.data());
        _exit(127);
    }

    static int waitWithTimeout(pid_t child, std::chrono::seconds limit) {
        auto deadline = std::chrono::steady_clock::now() + limit;
        int status = 0;
        while (waitpid(child, &status, WNOHANG) == 0) {
            if (std::chrono::steady_clock::now() > deadline) {
                kill(child, SIGKILL);
                waitpid(child, &status, 0);
                ADD_FAILURE() << "lexigame did not end in time";
                return -1;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
};

// To the board game's command screen with two players.
const char *const toBoardGame = "wait 10\nkey o\nwait 10\nclick 100 420\nwait 10\nkey 2\nwait 10\n";

TEST_F(SetupProgramTest, BoardGameOpensTheSetupDialogInItsPanel) {
    std::string script = std::string(toBoardGame) +
                         "snap board.png\nkey s\nwait 10\nsnap setup.png\nkey t\nwait 10\n"
                         "snap marked.png\nkey o\nwait 10\nsnap after.png\n";
    Outcome outcome = run(script);
    EXPECT_EQ(outcome.status, 64) << outcome.console;  // the script ran out on the command screen
    Snapshot board = snap("board.png"), setup = snap("setup.png"), marked = snap("marked.png"),
             after = snap("after.png");
    ASSERT_TRUE(board.read && setup.read && marked.read && after.read) << outcome.console;
    EXPECT_EQ(setup.at(93 + 30, 140 + 2), 11) << "LightCyan panel";
    EXPECT_EQ(setup.at(93 + 35, 140 + 50), 12) << "the Red swatch";
    EXPECT_EQ(setup.at(93 + 100, 140 + 215), 1) << "the dividing line";
    // "T/F" marks "True or False" in red.
    bool red = false;
    for (int y = 140 + 40; y <= 140 + 55; ++y) {
        for (int x = 93 + 251; x <= 93 + 269; ++x) red |= marked.at(x, y) == 4;
    }
    EXPECT_TRUE(red);
    // Outside the panel nothing changed, and after OK the command screen is back.
    for (int y = 0; y < 140; y += 7) {
        for (int x = 0; x < 640; x += 7) ASSERT_EQ(setup.at(x, y), board.at(x, y)) << x << "," << y;
    }
    EXPECT_EQ(after.at(93 + 30, 140 + 2), board.at(93 + 30, 140 + 2));
}

TEST_F(SetupProgramTest, BoardGameShowsTheInstructionPages) {
    std::string script = std::string(toBoardGame) +
                         "key i\nwait 10\nsnap page1.png\nkey p\nwait 10\nsnap page4.png\n"
                         "key d\nwait 10\nsnap after.png\n";
    Outcome outcome = run(script);
    EXPECT_EQ(outcome.status, 64) << outcome.console;
    Snapshot page1 = snap("page1.png"), page4 = snap("page4.png");
    ASSERT_TRUE(page1.read && page4.read) << outcome.console;
    EXPECT_EQ(page1.at(93 + 5, 140 + 240), 15) << "white page";
    EXPECT_EQ(page1.at(93, 140 + 100), 0) << "its black frame";
    bool titleRed = false;
    for (int x = 93 + 5; x < 93 + 200; ++x) titleRed |= page1.at(x, 140 + 32) == 4;
    EXPECT_TRUE(titleRed) << "page 1 has its red title";
    bool differs = false;
    for (int y = 140 + 25; y < 140 + 228; ++y) {
        for (int x = 93; x <= 548; ++x) differs |= page1.at(x, y) != page4.at(x, y);
    }
    EXPECT_TRUE(differs) << "Prev turned to the contact page";
}

}  // namespace
