// The whole program: lexigame run in a copy of the game directory, driven by
// a script, checked by its exit status, its console lines and its snapshots.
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
class LexigameTest : public ::testing::Test {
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

bool contains(const std::string &text, const std::string &part) {
    return text.find(part) != std::string::npos;
}

// The keyboard-usage page's two frames, at their corners.
bool showsUsagePage(const Snapshot &s) {
    return s.at(130, 60) == 13 && s.at(510, 460) == 13 && s.at(140, 95) == 15 &&
           s.at(500, 450) == 15 && s.at(135, 455) == 13;
}

// The emulated arrow with its box's top-left corner at (x, y).
bool showsArrowAt(const Snapshot &s, int x, int y) {
    return s.at(x + 1, y + 1) == 0 && s.at(x + 2, y + 2) == 15 && s.at(x + 11, y + 11) == 15 &&
           s.at(x + 6, y + 4) == 0;
}

bool hasColourIn(const Snapshot &s, int colour, int x1, int y1, int x2, int y2) {
    for (int y = y1; y <= y2; ++y)
        for (int x = x1; x <= x2; ++x)
            if (s.at(x, y) == colour) return true;
    return false;
}

TEST_F(LexigameTest, QuitByClickShowsTheClosingPromptAndEndsOnAKey) {
    Outcome out =
        run("snap first.png\nkey o\nwait 1\nsnap menu.png\nclick 490 457\nwait 1\nsnap "
            "closing.png\nkey x\n");
    EXPECT_EQ(out.status, 0) << out.console;
    EXPECT_FALSE(contains(out.console, "out of input")) << out.console;
    Snapshot first = snap("first.png"), menu = snap("menu.png"), closing = snap("closing.png");
    ASSERT_TRUE(first.read && menu.read && closing.read);
    EXPECT_FALSE(showsUsagePage(first));  // never with a mouse
    for (int y = 0; y < 480; y += 7)
        for (int x = 632; x < 640; ++x) ASSERT_EQ(menu.at(x, y), 0) << x << "," << y;
    EXPECT_TRUE(hasColourIn(closing, 4, 150, 452, 490, 468));
}

TEST_F(LexigameTest, AKeyWithThePointerOnQuitQuitsAndAClickEndsThePrompt) {
    Outcome out = run("key o\nwait 1\nmove 500 460\nkey q\nwait 1\nclick 3 3\n");
    EXPECT_EQ(out.status, 0) << out.console;
    EXPECT_FALSE(contains(out.console, "out of input")) << out.console;
}

TEST_F(LexigameTest, ClicksOutsideTheButtonsAreIgnored) {
    Outcome out = run(
        "key o\nwait 1\nsnap menu.png\nclick 320 420\nclick 100 411\nclick 311 437\nclick 429 460\n"
        "click 490 471\nkey Enter\nwait 1\nsnap after.png\n");
    EXPECT_EQ(out.status, 64) << out.console;  // still waiting in the menu at the end
    EXPECT_TRUE(contains(out.console, "script: out of input")) << out.console;
    Snapshot menu = snap("menu.png"), after = snap("after.png");
    ASSERT_TRUE(menu.read && after.read);
    EXPECT_EQ(menu.pixels, after.pixels);
}

TEST_F(LexigameTest, TheGapUpToX184StartsTheBoardGame) {
    run("key o\nwait 1\nsnap menu.png\nclick 184 437\nwait 1\nsnap game.png\n");
    Snapshot menu = snap("menu.png"), game = snap("game.png");
    ASSERT_TRUE(menu.read && game.read);
    EXPECT_NE(menu.pixels, game.pixels);  // the board game took over the screen
}

TEST_F(LexigameTest, WithoutAMouseTheKeyboardPointerWorksTheGame) {
    std::string script = "snap usage.png\nkey Right\nkey +\nkey Down\nsnap moved.png\nkey Ins\n";
    script += "key o\n";
    for (int i = 0; i < 11; ++i) script += "key Right\n";             // step 31: x 100 -> 441
    script += "key Down\nkey Down\nsnap menu.png\nkey Ins\nkey x\n";  // y 406 -> 468
    Outcome out = run(script, {{"VERBORA_MOUSE", "none"}});
    EXPECT_EQ(out.status, 0) << out.console;
    Snapshot usage = snap("usage.png"), moved = snap("moved.png"), menu = snap("menu.png");
    ASSERT_TRUE(usage.read && moved.read && menu.read);
    EXPECT_TRUE(showsUsagePage(usage));
    EXPECT_TRUE(hasColourIn(usage, 4, 200, 100, 450, 120));  // "Keyboard Usage"
    EXPECT_TRUE(hasColourIn(usage, 0, 150, 135, 400, 145));  // the first body line
    EXPECT_TRUE(hasColourIn(usage, 2, 200, 425, 440, 435));  // "Press a mouse buttom ..."
    EXPECT_TRUE(showsArrowAt(usage, 75, 375));               // parked by the start-up
    EXPECT_TRUE(showsArrowAt(moved, 100, 406));
    for (int y = 375; y <= 387; ++y)  // the old place is the cleared screen again
        for (int x = 75; x <= 87; ++x) ASSERT_EQ(moved.at(x, y), 0) << x << "," << y;
    EXPECT_TRUE(showsArrowAt(menu, 441, 468));
}

TEST_F(LexigameTest, MissingMenuPictureAbortsTheProgram) {
    fs::remove(dir / "voc0.pic");
    Outcome out = run("key o\nkey x\nkey x\n");
    EXPECT_EQ(out.status, 1) << out.console;
    EXPECT_TRUE(contains(out.console, "Can not load board, aborting ...\n")) << out.console;
}

TEST_F(LexigameTest, MissingTitlePictureIsIgnoredAtStartButFatalAtShutdown) {
    fs::remove(dir / "neon2.pic");
    Outcome out = run("key o\nwait 1\nclick 490 457\nwait 1\nkey x\n");
    EXPECT_EQ(out.status, 1) << out.console;
    EXPECT_TRUE(contains(out.console, "Can not load board, aborting ...\n")) << out.console;
}

TEST_F(LexigameTest, NoDisplayEndsWithTheGraphicsError) {
    for (const char *videoDriver : {"", "x11"}) {
        Outcome out = run("",
                          {{"VERBORA_SCRIPT", ""},
                           {"DISPLAY", ""},
                           {"WAYLAND_DISPLAY", ""},
                           {"SDL_VIDEODRIVER", videoDriver},
                           {"ASAN_OPTIONS", "detect_leaks=0"}},
                          {"-"}, 10);
        EXPECT_EQ(out.status, 1) << videoDriver << ": " << out.console;
        EXPECT_TRUE(contains(out.console, "Graphics error: ")) << out.console;
        EXPECT_TRUE(contains(out.console, "\nProgram aborted ...\n")) << out.console;
        auto errorAt = out.console.find("Graphics error: ");
        EXPECT_LT(errorAt, out.console.find("Program aborted ..."));
    }
}

}  // namespace
