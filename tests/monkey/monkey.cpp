// monkey SEED COUNT [SNAP_EVERY]: writes a script of COUNT random events for
// lexigame's script backend to standard output; with SNAP_EVERY, a snapshot
// "snap-N.png" follows every SNAP_EVERY events (N events done), which shows
// how far a run got and where it went. Clicks favour the places where the
// screens have their hit zones: the menu buttons, the board game's command
// bar, the Questions command bar and the dialog panels of both games.
#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>

namespace {

struct Zone {
    int left, top, right, bottom;
    int weight;
};

constexpr Zone zones[] = {
    {60, 412, 310, 437, 10},   // menu: "Board Game" and "Questions"
    {430, 445, 550, 470, 3},   // menu: "Quit"
    {0, 335, 639, 370, 20},    // board game: command bar
    {0, 450, 639, 475, 14},    // Questions: command bar
    {93, 140, 548, 396, 20},   // board panel: setup dialog, pages, dialogs
    {210, 140, 430, 396, 12},  // Questions panel: its setup dialog
    {100, 150, 540, 330, 8},   // message and choice dialogs
    {0, 0, 639, 479, 8},       // anywhere
};

const char *const keyNames[] = {
    "Enter", "Enter", "Esc",  "Backspace", "Tab", "Space",  "Up",      "Down", "Left", "Right",
    "Home",  "End",   "PgUp", "PgDn",      "Ins", "Del",    "F1",      "F10",  "KP0",  "KP5",
    "KPDot", "KP8",   "KP2",  "KP4",       "KP6", "KPPlus", "KPMinus", "y",    "n",    "Y",
    "N",     "1",     "2",    "3",         "4",   "p",      "d",       "q",    "a",    "e",
    "s",     "t",     "0",    "9",         "?",   "x",      "Z",
};

const char *const typedTexts[] = {
    "ace",   "tree",  "answer", "abcdef", "zzzzzzzzzzzzzz", "a",         "Ann", "bob",
    "eagle", "ocean", "123456", "   ",    "~!@#$%",         "MixedCase",
};

class Monkey {
public:
    explicit Monkey(unsigned seed) : random_(seed) {}

    void event() {
        int kind = below(100);
        if (kind < 46) return click("click");
        if (kind < 48) return click("rclick");
        if (kind < 74) return line("key " + std::string(pick(keyNames)));
        if (kind < 78) return line("type " + std::string(pick(typedTexts)));
        if (kind < 80) return line("type " + randomText());
        if (kind < 86) return point("move");
        line("wait " + std::to_string(waitMs()));
    }

private:
    int below(int n) { return std::uniform_int_distribution<int>(0, n - 1)(random_); }

    template <typename T, std::size_t N>
    const T &pick(const T (&items)[N]) {
        return items[below(static_cast<int>(N))];
    }

    const Zone &zone() {
        int total = 0;
        for (const Zone &z : zones) total += z.weight;
        int chosen = below(total);
        for (const Zone &z : zones) {
            if (chosen < z.weight) return z;
            chosen -= z.weight;
        }
        return zones[0];
    }

    std::string position() {
        const Zone &z = zone();
        int x = z.left + below(z.right - z.left + 1);
        int y = z.top + below(z.bottom - z.top + 1);
        return std::to_string(x) + " " + std::to_string(y);
    }

    // Up to 80 characters, now and then past the 8-bit ASCII range (code
    // page 437 letters and box drawing), never a line end.
    std::string randomText() {
        std::string text;
        int length = 1 + below(80);
        for (int i = 0; i < length; ++i) {
            int c = below(8) == 0 ? 0x80 + below(0x80) : 0x20 + below(0x5F);
            text.push_back(static_cast<char>(c));
        }
        return text;
    }

    // Mostly short pauses; now and then long enough for a tune or a timeout.
    int waitMs() {
        int roll = below(10);
        if (roll < 6) return 1 + below(20);
        if (roll < 9) return 50 + below(500);
        return 1000 + below(5000);
    }

    void click(const char *command) {
        line(std::string(command) + " " + position());
        line("wait 1");
    }
    void point(const char *command) { line(std::string(command) + " " + position()); }
    void line(const std::string &text) { std::printf("%s\n", text.c_str()); }

    std::mt19937 random_;
};

}  // namespace

int main(int argc, char **argv) {
    if (argc != 3 && argc != 4) {
        std::fprintf(stderr, "usage: monkey SEED COUNT [SNAP_EVERY]\n");
        return 2;
    }
    unsigned seed = static_cast<unsigned>(std::strtoul(argv[1], nullptr, 10));
    long count = std::strtol(argv[2], nullptr, 10);
    long snapEvery = argc == 4 ? std::strtol(argv[3], nullptr, 10) : 0;
    Monkey monkey(seed);
    std::printf("# monkey seed %u, %ld events\n", seed, count);
    for (long i = 1; i <= count; ++i) {
        monkey.event();
        if (snapEvery > 0 && i % snapEvery == 0) std::printf("snap snap-%ld.png\n", i);
    }
    return 0;
}
