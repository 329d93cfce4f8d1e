// The window backend as a player meets it: lexigame in a window on an X
// server of the test's own (Xvfb, no window manager), keys and clicks from
// xdotool, the window's picture read back with xwd.
#include <errno.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "platform/graphics/screen.h"
#include "support/program_runner.h"

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

constexpr int screenWidth = 1600, screenHeight = 1200;

// An X server for one test, on a display number it picks itself.
class XServer {
public:
    XServer() {
        int fds[2];
        if (pipe(fds) != 0) return;
        pid_ = fork();
        if (pid_ == 0) {
            close(fds[0]);
            std::string fd = std::to_string(fds[1]);
            std::string size =
                std::to_string(screenWidth) + "x" + std::to_string(screenHeight) + "x24";
            int null = ::open("/dev/null", O_WRONLY);
            dup2(null, STDOUT_FILENO);
            dup2(null, STDERR_FILENO);
            execlp("Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-screen", "0", size.c_str(),
                   "-nolisten", "tcp", static_cast<char *>(nullptr));
            _exit(127);
        }
        close(fds[1]);
        // Xvfb writes the number and its newline apart, and a server whose
        // second write meets a closed pipe ends at once: read the whole line
        // before closing.
        std::string line = readLine(fds[0]);
        close(fds[0]);
        if (!line.empty()) display_ = ":" + line;
    }
    ~XServer() { stop(); }
    void stop() {
        if (pid_ <= 0) return;
        kill(pid_, SIGTERM);
        waitpid(pid_, nullptr, 0);
        pid_ = -1;
    }
    XServer(const XServer &) = delete;
    XServer &operator=(const XServer &) = delete;

    const std::string &display() const { return display_; }

private:
    // The text up to the first newline; empty when FD ends before one.
    static std::string readLine(int fd) {
        std::string text;
        char buffer[16];
        while (text.find('\n') == std::string::npos && text.size() < 64) {
            ssize_t got = read(fd, buffer, sizeof buffer);
            if (got < 0 && errno == EINTR) continue;
            if (got <= 0) return {};
            text.append(buffer, static_cast<std::size_t>(got));
        }
        std::size_t end = text.find('\n');
        return end == std::string::npos ? std::string() : text.substr(0, end);
    }

    pid_t pid_ = -1;
    std::string display_;
};

// A 24-bit picture as read from xwd's output.
struct Picture {
    int width = 0, height = 0;
    std::vector<uint32_t> rgb;  // 0xRRGGBB
    uint32_t at(int x, int y) const { return rgb[static_cast<std::size_t>(y) * width + x]; }
};

uint32_t bigEndian(const std::string &data, std::size_t at) {
    auto byte = [&](std::size_t i) {
        return static_cast<uint32_t>(static_cast<uint8_t>(data[at + i]));
    };
    return byte(0) << 24 | byte(1) << 16 | byte(2) << 8 | byte(3);
}

// The XWD format's ZPixmap at 32 bits a pixel (what xwd writes of a
// 24-bit window); an empty picture for anything else.
Picture readXwd(const std::string &data) {
    Picture picture;
    if (data.size() < 100) return picture;
    uint32_t headerSize = bigEndian(data, 0), format = bigEndian(data, 8);
    uint32_t width = bigEndian(data, 16), height = bigEndian(data, 20);
    uint32_t byteOrder = bigEndian(data, 28), bitsPerPixel = bigEndian(data, 44);
    uint32_t bytesPerLine = bigEndian(data, 48), colours = bigEndian(data, 76);
    uint32_t redMask = bigEndian(data, 56), greenMask = bigEndian(data, 60),
             blueMask = bigEndian(data, 64);
    std::size_t pixels = headerSize + static_cast<std::size_t>(colours) * 12;
    if (format != 2 || bitsPerPixel != 32 ||
        data.size() < pixels + std::size_t{bytesPerLine} * height)
        return picture;
    auto shift = [](uint32_t mask) {
        int s = 0;
        while (mask && !(mask & 1)) mask >>= 1, ++s;
        return s;
    };
    picture.width = static_cast<int>(width);
    picture.height = static_cast<int>(height);
    picture.rgb.resize(static_cast<std::size_t>(width) * height);
    for (uint32_t y = 0; y < height; ++y) {
        for (uint32_t x = 0; x < width; ++x) {
            std::size_t at = pixels + std::size_t{y} * bytesPerLine + x * 4;
            uint32_t v = 0;
            for (int i = 0; i < 4; ++i) {
                uint32_t b = static_cast<uint8_t>(data[at + i]);
                v |= byteOrder == 0 ? b << (8 * i) : b << (8 * (3 - i));
            }
            uint32_t r = (v & redMask) >> shift(redMask), g = (v & greenMask) >> shift(greenMask),
                     bl = (v & blueMask) >> shift(blueMask);
            picture.rgb[std::size_t{y} * width + x] = r << 16 | g << 8 | bl;
        }
    }
    return picture;
}

// lexigame in a window on its own X server, in a copy of the game directory.
class WindowGame : public support::GameCopyTest {
protected:
    WindowGame() : support::GameCopyTest("/tmp/lexigame-window-XXXXXX") {}

    void TearDown() override {
        stop();
        support::GameCopyTest::TearDown();
    }

    // MOUSE false: no mouse driver, so the keyboard works the pointer.
    void start(int scale, bool mouse = true) {
        scale_ = scale;
        ASSERT_FALSE(x_.display().empty()) << "Xvfb did not start";
        fs::remove(dir / "bench.log");
        // SDL's D-Bus library keeps a buffer to the end: not the game's leak.
        std::ofstream(dir / "lsan.supp") << "leak:libdbus-1.so\n";
        support::Launch launch{(dir / "lexigame").string(),
                               {"-"},
                               dir,
                               {{"DISPLAY", x_.display()},
                                {"VERBORA_SCALE", std::to_string(scale)},
                                {"VERBORA_BENCH_LOG", (dir / "bench.log").string()},
                                {"VERBORA_SCRIPT", ""},
                                {"VERBORA_MOUSE", mouse ? "" : "none"},
                                {"VERBORA_FULLSCREEN", ""},
                                {"SDL_AUDIODRIVER", "dummy"},
                                {"SBFMDRV_OUTPUT", "null"},
                                {"LSAN_OPTIONS", "suppressions=" + (dir / "lsan.supp").string()}},
                               dir / "console.txt",
                               {}};
        std::vector<std::string> words{launch.program, "-"};
        std::vector<char *> argv;
        for (auto &w : words) argv.push_back(w.data());
        argv.push_back(nullptr);
        game_ = fork();
        if (game_ == 0) support::detail::execLaunch(launch, argv);
        // This game's window: an earlier game's may still be on the server.
        window_ =
            command("xdotool search --sync --pid " + std::to_string(game_) + " --name '^Verbora'");
        window_ = window_.substr(0, window_.find('\n'));
        ASSERT_FALSE(window_.empty()) << "no window";
        settle();
    }

    // Ends the game if it still runs; answers its exit status (-1: killed or gone).
    int stop() {
        if (game_ <= 0) return status_;
        kill(game_, SIGTERM);
        status_ = support::waitForExit(game_, 10);
        game_ = -1;
        return status_;
    }

    // Whether the game ended within SECONDS, with its status in status_.
    bool endsWithin(int seconds) {
        auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
        while (std::chrono::steady_clock::now() < deadline) {
            int status = 0;
            if (waitpid(game_, &status, WNOHANG) == game_) {
                status_ = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
                game_ = -1;
                return true;
            }
            std::this_thread::sleep_for(20ms);
        }
        return false;
    }

    std::string command(const std::string &line) {
        std::string full = "DISPLAY=" + x_.display() + " " + line + " 2>/dev/null";
        std::string out;
        if (FILE *pipe = popen(full.c_str(), "r")) {
            char buffer[4096];
            std::size_t got;
            while ((got = std::fread(buffer, 1, sizeof buffer, pipe)) > 0) out.append(buffer, got);
            pclose(pipe);
        }
        return out;
    }

    // The bench log's lines.
    std::vector<std::string> log() {
        std::vector<std::string> lines;
        std::ifstream in(dir / "bench.log");
        for (std::string line; std::getline(in, line);) lines.push_back(line);
        return lines;
    }
    int presents() {
        int count = 0;
        for (const auto &line : log()) count += line.rfind("present ", 0) == 0;
        return count;
    }

    // Waits until the game waits for input again and nothing has happened
    // for a while.
    void settle() {
        auto deadline = std::chrono::steady_clock::now() + 10s;
        std::size_t seen = 0;
        auto quietSince = std::chrono::steady_clock::now();
        while (std::chrono::steady_clock::now() < deadline) {
            std::this_thread::sleep_for(20ms);
            auto lines = log();
            if (lines.size() != seen) {
                seen = lines.size();
                quietSince = std::chrono::steady_clock::now();
            } else if (!lines.empty() && lines.back().rfind("idle ", 0) == 0 &&
                       std::chrono::steady_clock::now() - quietSince > 300ms) {
                return;
            }
        }
        ADD_FAILURE() << "the game did not come back to waiting";
    }

    void key(const std::string &name, bool toWindow = true) {
        command("xdotool key " + (toWindow ? "--window " + window_ + " " : std::string()) + name);
    }
    void clickAt(int x, int y) {
        command("xdotool mousemove --window " + window_ + " " + std::to_string(x * scale_) + " " +
                std::to_string(y * scale_) + " click 1");
    }

    struct Geometry {
        int x = -1, y = -1, width = -1, height = -1;
        bool operator==(const Geometry &) const = default;
    };
    Geometry geometry() {
        std::istringstream info(command("xwininfo -id " + window_));
        Geometry g;
        for (std::string line; std::getline(info, line);) {
            auto value = [&](const char *label, int &into) {
                auto at = line.find(label);
                if (at != std::string::npos)
                    into = std::atoi(line.c_str() + at + std::strlen(label));
            };
            value("Absolute upper-left X:", g.x);
            value("Absolute upper-left Y:", g.y);
            value("Width:", g.width);
            value("Height:", g.height);
        }
        return g;
    }
    Picture windowPicture() { return readXwd(command("xwd -silent -id " + window_)); }

    // Pixels of PICTURE that differ from SNAP scaled by SCALE at (LEFT, TOP),
    // and pixels of the border around it that are not black.
    static long differences(const Picture &picture, const support::Snapshot &snap, int scale,
                            int left, int top) {
        const auto &colours = platform::screen::defaultColours();
        long wrong = 0;
        for (int y = 0; y < picture.height; ++y) {
            for (int x = 0; x < picture.width; ++x) {
                int sx = (x - left) / scale, sy = (y - top) / scale;
                bool inside = x >= left && y >= top && sx < 640 && sy < 480;
                uint32_t want = 0;
                if (inside) {
                    auto c = colours[static_cast<std::size_t>(snap.at(sx, sy))];
                    want = uint32_t{c.r} << 16 | uint32_t{c.g} << 8 | c.b;
                }
                wrong += picture.at(x, y) != want;
            }
        }
        return wrong;
    }

    XServer x_;
    pid_t game_ = -1;
    int status_ = -1;
    int scale_ = 1;
    std::string window_;
};

TEST_F(WindowGame, FullScreenAndBackWithoutAWindowManager) {
    start(2);
    key("o");  // the OK box: the menu comes
    settle();
    key("F12");  // the framebuffer as a PNG
    settle();
    support::Snapshot snap = support::readSnapshot(dir / "verbora-001.png");
    ASSERT_TRUE(snap.read);
    Geometry windowed = geometry();
    EXPECT_EQ(windowed.width, 1280);
    EXPECT_EQ(windowed.height, 960);
    EXPECT_EQ(differences(windowPicture(), snap, 2, 0, 0), 0);

    key("alt+Return");
    settle();
    EXPECT_EQ(geometry(), (Geometry{0, 0, screenWidth, screenHeight}));
    // 1600 x 1200 holds the picture twice over, centred.
    EXPECT_EQ(differences(windowPicture(), snap, 2, 160, 120), 0);

    key("alt+Return");
    settle();
    EXPECT_EQ(geometry(), windowed);
    Picture back = windowPicture();
    ASSERT_EQ(back.width, 1280);
    EXPECT_EQ(differences(back, snap, 2, 0, 0), 0);

    // The pointer still meets the buttons where they show: Quit, then the prompt.
    clickAt(490, 457);
    settle();
    key("Return");
    EXPECT_TRUE(endsWithin(5));
    EXPECT_EQ(status_, 0) << support::fileText(dir / "console.txt");
}

// Every key ends the closing prompt at its first press, sent to the window
// or typed through the keyboard (XTEST).
TEST_F(WindowGame, TheClosingPromptTakesTheFirstKey) {
    struct Case {
        const char *key;
        bool toWindow;
    };
    for (const Case &c : {Case{"space", true}, Case{"space", false}, Case{"Return", true},
                          Case{"Escape", false}, Case{"x", true}}) {
        SCOPED_TRACE(std::string(c.key) + (c.toWindow ? " to the window" : " through XTEST"));
        start(1);
        key("o");
        settle();
        clickAt(490, 457);  // Quit
        settle();
        // XTEST keys go where the pointer is: it rests on the window.
        key(c.key, c.toWindow);
        EXPECT_TRUE(endsWithin(3)) << "one press did not end the prompt";
        stop();
        EXPECT_EQ(status_, 0) << support::fileText(dir / "console.txt");
    }
}

// Without a mouse the prompt and the keyboard pointer both poll the keys;
// a key must end the prompt whichever of the two polls was waiting when it
// came.
TEST_F(WindowGame, TheClosingPromptTakesTheFirstKeyWithTheKeyboardPointer) {
    for (const char *name : {"space", "x", "Return", "space", "Escape", "space"}) {
        SCOPED_TRACE(name);
        start(1, false);
        // Off the usage page, past the OK box, the arrow to Quit and a click.
        key("Insert");
        settle();
        key("o");
        settle();
        for (int i = 0; i < 15; ++i) key("Right");
        for (int i = 0; i < 3; ++i) key("Down");
        settle();
        key("Insert");
        settle();
        key(name);
        EXPECT_TRUE(endsWithin(3)) << "one press did not end the prompt";
        stop();
        EXPECT_EQ(status_, 0) << support::fileText(dir / "console.txt");
    }
}

// Context switches of every thread of PID so far: how often it woke.
long wakeupsOf(pid_t pid) {
    long total = 0;
    fs::path tasks = "/proc/" + std::to_string(pid) + "/task";
    std::error_code error;
    for (const auto &task : fs::directory_iterator(tasks, error)) {
        std::ifstream status(task.path() / "status");
        for (std::string line; std::getline(status, line);) {
            if (line.rfind("voluntary_ctxt_switches:", 0) == 0 ||
                line.rfind("nonvoluntary_ctxt_switches:", 0) == 0)
                total += std::atol(line.c_str() + line.find(':') + 1);
        }
    }
    return total;
}

// Waiting at the menu, the game sleeps until input comes: no wakeups on a
// period (a 50 ms one would be 40 in these two seconds), and the first
// input after the sleep is taken at once.
TEST_F(WindowGame, AnIdleGameSleepsUntilInput) {
    start(1);
    key("o");
    settle();
    std::this_thread::sleep_for(500ms);
    long before = wakeupsOf(game_);
    std::this_thread::sleep_for(2s);
    EXPECT_LE(wakeupsOf(game_) - before, 4);
    clickAt(490, 457);  // Quit, then the closing prompt
    settle();
    key("Return");
    EXPECT_TRUE(endsWithin(3));
    EXPECT_EQ(status_, 0) << support::fileText(dir / "console.txt");
}

TEST_F(WindowGame, WindowEventsThatChangeNothingPresentNothing) {
    start(1);
    key("o");
    settle();
    int before = presents();
    // The pointer leaves the window, comes back and moves about; focus goes and comes.
    command("xdotool mousemove 1500 1100");
    command("xdotool mousemove --window " + window_ + " 100 100");
    command("xdotool mousemove --window " + window_ + " 300 200");
    command("xdotool windowfocus " + window_);
    command("xdotool mousemove 1500 1100");
    settle();
    EXPECT_EQ(presents(), before);
    // A change on the screen still shows: the OK box is gone, so Quit ends at a click.
    clickAt(490, 457);
    settle();
    EXPECT_GT(presents(), before);
}

// A failure that ends the game still goes to standard error as it always
// did, and the player, who may have started the game from the desktop and
// never sees a terminal, gets it in a box that stays until they close it;
// only then does the game end, with the failure's status.
TEST_F(WindowGame, AFatalReportStaysOnTheScreenUntilThePlayerClosesIt) {
    fs::remove(dir / "voc1.pic");
    start(2);
    key("o");
    settle();
    clickAt(120, 424);  // "Board Game": the board picture is loaded, and is missing
    // The box: a window of that name smaller than the game's picture, shown
    // and still there a moment later (SDL may put up a first one and take it
    // down again; the game's own window is gone with its graphics, and the X
    // server may give the box the same id).
    auto shownBox = [&] {
        std::istringstream windows(command("xwininfo -root -children"));
        for (std::string line; std::getline(windows, line);) {
            std::istringstream words(line);
            std::string id, name, size;
            words >> id >> name >> size >> size;
            if (name != "\"Verbora\":" || std::atoi(size.c_str()) >= 640) continue;
            if (command("xwininfo -id " + id).find("IsViewable") != std::string::npos) return id;
        }
        return std::string();
    };
    std::string box;
    auto deadline = std::chrono::steady_clock::now() + 10s;
    while (std::chrono::steady_clock::now() < deadline) {
        std::string seen = shownBox();
        std::this_thread::sleep_for(500ms);
        if (!seen.empty() && shownBox() == seen) {
            box = seen;
            break;
        }
    }
    ASSERT_FALSE(box.empty()) << "no box shows the failure";
    EXPECT_FALSE(endsWithin(1)) << "the game ended while its report was shown";
    // Standard error has the report as before, once, first (a sanitizer's
    // summary may follow it at the end).
    auto firstLine = [&] {
        std::string text = support::fileText(dir / "console.txt");
        return text.substr(0, text.find('\n') + 1);
    };
    EXPECT_EQ(firstLine(), "Can not load board, aborting ...\n");
    // Its one button, OK, sits centred under the text; the box takes a click
    // on a button the pointer has moved onto.
    command("xdotool mousemove --window " + box + " 120 70");
    command("xdotool mousemove --window " + box + " 127 72");
    command("xdotool click 1");
    ASSERT_TRUE(endsWithin(5)) << "closing the box did not end the game";
    EXPECT_EQ(status_, 1);
    std::string text = support::fileText(dir / "console.txt");
    EXPECT_EQ(firstLine(), "Can not load board, aborting ...\n");
    EXPECT_EQ(text.find("Can not load board", 1), std::string::npos) << text;
}

// The X server going away (stopped, the session ended) ends the game at
// once instead of leaving it spinning on the broken connection.
TEST_F(WindowGame, TheDisplayGoingAwayEndsTheGame) {
    start(1);
    key("o");
    settle();
    x_.stop();
    EXPECT_TRUE(endsWithin(5)) << "the game outlived its display";
    EXPECT_EQ(status_, 1);
    EXPECT_NE(support::fileText(dir / "console.txt").find("the display went away"),
              std::string::npos);
}

}  // namespace
