// The script backend: input from a script of commands, virtual time, no
// window. A command runs when the program polls, finds nothing and has taken
// the input earlier commands gave.
#include <charconv>
#include <cstdio>
#include <deque>

#include "platform/script/script.h"

#include "platform/dos/console.h"
#include "platform/dos/machine.h"
#include "platform/graphics/screen.h"

namespace platform::detail {

namespace {

// How many empty polls in a row may find given input still pending before it counts as taken. The
// 100th such poll releases the script and runs the next command itself; foundInput and new input
// restart the count.
constexpr int stalePollLimit = 100;

struct KeyName {
    std::string_view name;
    KeyBytes key;
};

constexpr KeyBytes plain(uint8_t c) {
    return KeyBytes{1, {c, 0}};
}
// Keys without a character are two bytes, a zero and then the scan code, as the BIOS reports them.
constexpr KeyBytes extended(uint8_t scan) {
    return KeyBytes{2, {0, scan}};
}

// Names match exactly, case included. The keypad digits share the codes of the navigation keys, so
// KP7 and Home both give 0x47.
constexpr KeyName keyNames[] = {
    {"Enter", plain(13)},     {"Esc", plain(27)},        {"Backspace", plain(8)},
    {"Tab", plain(9)},        {"Space", plain(' ')},     {"Up", extended(0x48)},
    {"Down", extended(0x50)}, {"Left", extended(0x4B)},  {"Right", extended(0x4D)},
    {"Home", extended(0x47)}, {"End", extended(0x4F)},   {"PgUp", extended(0x49)},
    {"PgDn", extended(0x51)}, {"Ins", extended(0x52)},   {"Del", extended(0x53)},
    {"F1", extended(0x3B)},   {"F2", extended(0x3C)},    {"F3", extended(0x3D)},
    {"F4", extended(0x3E)},   {"F5", extended(0x3F)},    {"F6", extended(0x40)},
    {"F7", extended(0x41)},   {"F8", extended(0x42)},    {"F9", extended(0x43)},
    {"F10", extended(0x44)},  {"F11", extended(0x85)},   {"F12", extended(0x86)},
    {"KP0", extended(0x52)},  {"KP1", extended(0x4F)},   {"KP2", extended(0x50)},
    {"KP3", extended(0x51)},  {"KP4", extended(0x4B)},   {"KP5", extended(0x4C)},
    {"KP6", extended(0x4D)},  {"KP7", extended(0x47)},   {"KP8", extended(0x48)},
    {"KP9", extended(0x49)},  {"KPDot", extended(0x53)}, {"KPPlus", plain('+')},
    {"KPMinus", plain('-')},
};

bool isBlank(char c) {
    return c == ' ' || c == '\t';
}

std::string_view trim(std::string_view text) {
    while (!text.empty() && isBlank(text.front())) text.remove_prefix(1);
    while (!text.empty() && isBlank(text.back())) text.remove_suffix(1);
    return text;
}

// The whole text must be the number: "12x" fails because parsing stops before the x, and so do a
// leading blank, a plus sign and a value too large for the type.
bool parseNumber(std::string_view text, long long low, long long high, long long &value) {
    if (text.empty()) return false;
    auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    return error == std::errc() && end == text.data() + text.size() && value >= low &&
           value <= high;
}

bool parsePoint(std::string_view text, ScriptCommand &command) {
    text = trim(text);
    std::size_t blank = 0;
    while (blank < text.size() && !isBlank(text[blank])) ++blank;
    long long x = 0, y = 0;
    if (!parseNumber(text.substr(0, blank), 0, 639, x)) return false;
    // Everything after the first number has to be the second one, so "10 20 30" is refused: "20
    // 30" is not read to its end.
    if (!parseNumber(trim(text.substr(blank)), 0, 479, y)) return false;
    command.x = static_cast<int>(x);
    command.y = static_cast<int>(y);
    return true;
}

bool parseKeyCommand(std::string_view rest, ScriptCommand &command) {
    KeyBytes key;
    if (!scriptKey(trim(rest), key)) return false;
    command.keys.push_back(key);
    return true;
}

bool parseTypeCommand(std::string_view rest, ScriptCommand &command) {
    if (rest.empty()) return false;
    // The text is not trimmed, so extra blanks are typed too: "type" followed by two spaces and
    // "a" gives a space and an a.
    for (char c : rest) command.keys.push_back(plain(static_cast<uint8_t>(c)));
    return true;
}

bool parseArguments(std::string_view word, std::string_view rest, ScriptCommand &command) {
    long long ms = 0;
    if (word == "key") {
        command.op = ScriptOp::key;
        return parseKeyCommand(rest, command);
    }
    if (word == "type") {
        command.op = ScriptOp::key;
        return parseTypeCommand(rest, command);
    }
    if (word == "move" || word == "click" || word == "rclick") {
        command.op = word == "move"    ? ScriptOp::move
                     : word == "click" ? ScriptOp::click
                                       : ScriptOp::rclick;
        return parsePoint(rest, command);
    }
    if (word == "wait") {
        command.op = ScriptOp::wait;
        // The upper limit is 365 days, 31,536,000,000 ms, which needs more than 32 bits; hence the
        // LL.
        if (!parseNumber(trim(rest), 0, 1000LL * 3600 * 24 * 365, ms)) return false;
        command.ms = static_cast<uint64_t>(ms);
        return true;
    }
    if (word == "snap") {
        command.op = ScriptOp::snap;
        command.file = std::string(trim(rest));
        return !command.file.empty();
    }
    return false;
}

class ScriptBackend : public Backend {
public:
    explicit ScriptBackend(std::string_view name) : name_(name) {}

    void append(std::string_view text) {
        while (!text.empty()) {
            std::size_t end = text.find('\n');
            std::string_view line = text.substr(0, end);
            // Without a newline the rest is the last line. A newline at the very end adds no empty
            // line after it.
            text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
            addLine(line);
        }
    }

    int openScreen(std::string &) override { return 0; }
    void closeScreen() override {}

    void foundInput() override { stalePolls_ = 0; }

    void emptyPoll() override {
        // Each empty poll costs one virtual millisecond and runs at most one command, so time
        // moves on even while the program merely polls.
        ++clock_;
        if (outstanding_) settleOutstanding();
        if (outstanding_) return;
        // outOfInput does not return, so front() below is not reached with an empty queue.
        if (commands_.empty()) outOfInput();
        ScriptCommand command = std::move(commands_.front());
        commands_.pop_front();
        run(command);
    }

    void delay(unsigned milliseconds) override { clock_ += milliseconds; }
    uint64_t clockMs() override { return clock_; }
    bool virtualTime() const override { return true; }

private:
    void addLine(std::string_view line) {
        // Blank and comment lines count too, so messages give the line's place in the script. Text
        // appended later continues the numbering.
        ++lineCount_;
        // Lines may end in CR LF. A CR left here would be typed as a key by "type".
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        ScriptCommand command;
        bool skip = false;
        if (!parseScriptLine(line, command, skip)) {
            platformMessage(name_ + ": line " + std::to_string(lineCount_) +
                            ": malformed command \"" + std::string(line) + "\"");
            Halt(64);
        }
        if (skip) return;
        command.line = lineCount_;
        commands_.push_back(std::move(command));
    }

    // Input left lying for long enough counts as taken.
    void settleOutstanding() {
        // The count goes up only while input is still pending; once the queue is empty, the input
        // is settled at once.
        if (!inputPending() || ++stalePolls_ >= stalePollLimit) outstanding_ = false;
    }

    [[noreturn]] void outOfInput() {
        platformMessage("script: out of input");
        Halt(64);
    }

    void giveInput() {
        outstanding_ = true;
        stalePolls_ = 0;
    }

    void run(const ScriptCommand &command) {
        switch (command.op) {
            case ScriptOp::key:
                // All keys of a "type" line are queued in one go, and the next command waits for
                // the lot.
                for (const KeyBytes &key : command.keys) pushKey(key);
                giveInput();
                break;
            case ScriptOp::move:
                // A move does not call giveInput, so the following command can run on the next
                // empty poll.
                mouseMoveTo(command.x, command.y);
                break;
            case ScriptOp::click:
            case ScriptOp::rclick:
                click(command);
                break;
            case ScriptOp::wait:
                clock_ += command.ms;
                break;
            case ScriptOp::snap:
                snap(command);
                break;
        }
    }

    void click(const ScriptCommand &command) {
        int button = command.op == ScriptOp::click ? 0 : 1;
        // The pointer moves first so that the press belongs to the command's point. Press and
        // release follow with no virtual time between them.
        mouseMoveTo(command.x, command.y);
        mouseButton(button, true);
        mouseButton(button, false);
        giveInput();
    }

    void snap(const ScriptCommand &command) {
        if (screen::writePng(command.file)) return;
        platformMessage(name_ + ": line " + std::to_string(command.line) + ": cannot write \"" +
                        command.file + "\"");
        Halt(64);
    }

    std::string name_;
    std::deque<ScriptCommand> commands_;
    uint64_t clock_ = 0;
    bool outstanding_ = false;
    int stalePolls_ = 0;
    int lineCount_ = 0;
};

// Does not own the backend; the caller of makeScriptBackend does.
ScriptBackend *runningScript = nullptr;

}  // namespace

bool scriptKey(std::string_view name, KeyBytes &key) {
    // The cast lets bytes from 0x80 up through, which would be negative where char is signed.
    // Space and control characters are refused here; a space has to be named "Space".
    if (name.size() == 1 && static_cast<uint8_t>(name[0]) > ' ' && name[0] != 0x7F) {
        key = plain(static_cast<uint8_t>(name[0]));
        return true;
    }
    for (const KeyName &entry : keyNames) {
        if (entry.name == name) {
            key = entry.key;
            return true;
        }
    }
    return false;
}

bool parseScriptLine(std::string_view text, ScriptCommand &command, bool &skip) {
    std::string_view content = trim(text);
    // A # starts a comment only at the front of a line; "wait 5 # pause" is malformed.
    skip = content.empty() || content.front() == '#';
    if (skip) return true;
    while (isBlank(text.front())) text.remove_prefix(1);
    std::size_t blank = 0;
    while (blank < text.size() && !isBlank(text[blank])) ++blank;
    std::string_view word = text.substr(0, blank);
    // Drops just the one blank after the word and leaves the others for "type"; the other commands
    // trim for themselves.
    std::string_view rest = blank < text.size() ? text.substr(blank + 1) : std::string_view();
    // Clears keys left from an earlier parse, since the key parsers append to the list.
    command = ScriptCommand{};
    return parseArguments(word, rest, command);
}

std::unique_ptr<Backend> makeScriptBackend(std::string_view text, std::string_view name) {
    auto script = std::make_unique<ScriptBackend>(name);
    runningScript = script.get();
    // Every line is parsed here, before any command runs, so a malformed line halts the program at
    // the start and not midway.
    script->append(text);
    return script;
}

void appendToScript(std::string_view text) {
    // Acts only while the last script backend made is also the one in use.
    if (runningScript && &backend() == runningScript) runningScript->append(text);
}

}  // namespace platform::detail
