// Song notation compiler.
#include "fmdriver/songs.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <cstring>
#include <map>
#include <sstream>

#include "fmdriver/cmf.h"

namespace fmdriver {

namespace {

// Compiles song text into a CMF image in two passes, with one Compiler object holding the state.
// The first pass reads lines and stores settings, patches, part texts and the playing order; no
// note is parsed yet, so every note uses the tempo and ticks in force at the end of the text. The
// second pass plays the parts in song order, turning tokens into events with absolute ticks.
// Finally the events are sorted and written as delta times after the header, title and
// instruments. The first error ends the run.
struct Event {
    uint32_t tick;
    int order;  // note offs before note ons at the same tick
    std::vector<uint8_t> bytes;
};

// One channel's position and settings. Only the length restarts with each part; note length and
// velocity carry over from one part to the next.
struct ChannelCursor {
    uint32_t length = 0;  // ticks of the current section so far
    // 0 until the channel first plays; playPart then makes it a quarter note.
    uint32_t noteTicks = 0;
    int velocity = 100;
};

// Note text waits here unparsed, with its line number, so that an error found while playing still
// points to the source line.
struct Part {
    std::map<int, std::vector<std::pair<int, std::string>>> lines;  // channel -> (line, text)
};

class Compiler {
public:
    bool run(const std::string &text, std::vector<uint8_t> &cmf, std::string &error);

private:
    // Returns false so that a caller can store the message and leave in one statement; run() hands
    // error_ to its caller.
    bool fail(int line, const std::string &message) {
        error_ = "line " + std::to_string(line) + ": " + message;
        return false;
    }
    bool directive(int line, std::istringstream &words, const std::string &keyword);
    bool instrument(int line, std::istringstream &words);
    bool playPart(const std::string &name, int line);
    bool playToken(int line, int channel, const std::string &token, uint32_t start,
                   ChannelCursor &cursor);
    bool parseLength(int line, const std::string &text, uint32_t &ticks);
    bool parseNote(const std::string &text, int &note);
    void addEvent(uint32_t tick, int order, std::vector<uint8_t> bytes) {
        events_.push_back({tick, order, std::move(bytes)});
    }
    std::vector<uint8_t> assemble() const;

    std::string error_;
    std::string title_;
    int tempo_ = 120;
    int ticksPerSecond_ = 96;
    // Parallel to instruments_: the index of a name is the program number its channels select.
    std::vector<std::string> instrumentNames_;
    std::vector<std::array<uint8_t, instrumentSize>> instruments_;
    std::map<int, int> channelInstrument_;
    std::map<std::string, Part> parts_;
    std::vector<std::pair<std::string, int>> order_;
    std::map<int, ChannelCursor> cursors_;
    std::vector<Event> events_;
    // Where the next part starts; after the last part, the length of the whole song.
    uint32_t songTicks_ = 0;
    // Empty outside a part, which is how note lines, "part" and "end" are checked.
    std::string currentPart_;
};

// A comment starts with "#" at the start of a word; "#" inside a word is a sharp.
std::string withoutComment(const std::string &line) {
    // "c#4" passes whole, while "c4 # low" is cut to "c4 ".
    for (size_t i = 0; i < line.size(); ++i) {
        if (line[i] == '#' && (i == 0 || std::isspace(static_cast<unsigned char>(line[i - 1])))) {
            return line.substr(0, i);
        }
    }
    return line;
}

// Ticks in a quarter note, rounded down: 96 * 60 / 120 = 48, but 96 * 60 / 100 = 57. The 20 to
// 1000 range of both settings keeps the result at 1 or more.
uint32_t quarterTicks(int tempo, int ticksPerSecond) {
    return static_cast<uint32_t>(ticksPerSecond * 60 / tempo);
}

bool Compiler::run(const std::string &text, std::vector<uint8_t> &cmf, std::string &error) {
    std::istringstream lines(text);
    std::string lineText;
    int line = 0;
    while (std::getline(lines, lineText)) {
        ++line;
        lineText = withoutComment(lineText);
        std::istringstream words(lineText);
        std::string keyword;
        if (!(words >> keyword)) continue;
        if (!directive(line, words, keyword)) {
            error = error_;
            return false;
        }
    }
    if (!currentPart_.empty()) {
        error = "part " + currentPart_ + " has no end";
        return false;
    }
    if (order_.empty()) {
        error = "no song line";
        return false;
    }
    // Program changes go in at tick 0 with order 0, so they sort before the first notes.
    for (auto &[channel, instrument] : channelInstrument_) {
        addEvent(0, 0, {static_cast<uint8_t>(0xC0 | channel), static_cast<uint8_t>(instrument)});
    }
    for (const auto &[name, orderLine] : order_) {
        if (!playPart(name, orderLine)) {
            error = error_;
            return false;
        }
    }
    // Assigned only here, so a failed compile leaves the caller's cmf as it was.
    cmf = assemble();
    return true;
}

bool Compiler::directive(int line, std::istringstream &words, const std::string &keyword) {
    // "3:" adds the rest of its line to channel 3; further lines for that channel continue it.
    if (keyword.size() > 1 && keyword.back() == ':') {
        if (currentPart_.empty()) return fail(line, "notes outside a part");
        int channel = std::atoi(keyword.c_str());
        if (channel < 0 || channel > 15) return fail(line, "channel must be 0 to 15");
        std::string rest;
        std::getline(words, rest);
        parts_[currentPart_].lines[channel].push_back({line, rest});
        return true;
    }
    if (keyword == "title") {
        std::getline(words >> std::ws, title_);
        return true;
    }
    if (keyword == "tempo" || keyword == "ticks") {
        int value = 0;
        // The lower bound also keeps quarterTicks from dividing by zero.
        if (!(words >> value) || value < 20 || value > 1000) return fail(line, "bad " + keyword);
        (keyword == "tempo" ? tempo_ : ticksPerSecond_) = value;
        return true;
    }
    if (keyword == "instrument") return instrument(line, words);
    if (keyword == "channel") {
        int channel = -1;
        std::string name;
        words >> channel >> name;
        // Only instruments declared on earlier lines are found, and of two with the same name the
        // first is taken.
        auto found = std::find(instrumentNames_.begin(), instrumentNames_.end(), name);
        if (channel < 0 || channel > 15) return fail(line, "channel must be 0 to 15");
        if (found == instrumentNames_.end()) return fail(line, "unknown instrument " + name);
        channelInstrument_[channel] = static_cast<int>(found - instrumentNames_.begin());
        return true;
    }
    if (keyword == "part") {
        if (!currentPart_.empty()) return fail(line, "part inside a part");
        if (!(words >> currentPart_)) return fail(line, "part needs a name");
        // Creates the entry, so that a part without notes is still known to playPart. A name used
        // before keeps its lines, and new ones are added after them.
        parts_[currentPart_];
        return true;
    }
    if (keyword == "end") {
        if (currentPart_.empty()) return fail(line, "end without part");
        currentPart_.clear();
        return true;
    }
    if (keyword == "song") {
        // Several song lines add up to one order. Names are looked up only in playPart, so a part
        // may be defined after the song line.
        for (std::string name; words >> name;) order_.push_back({name, line});
        return true;
    }
    return fail(line, "unknown word " + keyword);
}

bool Compiler::instrument(int line, std::istringstream &words) {
    std::string name;
    if (!(words >> name)) return fail(line, "instrument needs a name");
    // Zeroed first: the text gives 11 bytes and the remainder of the record stays 0.
    std::array<uint8_t, instrumentSize> record{};
    for (int i = 0; i < 11; ++i) {
        std::string hex;
        if (!(words >> hex)) return fail(line, "instrument needs 11 bytes");
        char *end = nullptr;
        long value = std::strtol(hex.c_str(), &end, 16);
        if (*end || value < 0 || value > 255) return fail(line, "bad byte " + hex);
        record[i] = static_cast<uint8_t>(value);
    }
    instrumentNames_.push_back(name);
    instruments_.push_back(record);
    return true;
}

// Plays all channels of a part from the same start tick, one after another, and then moves
// songTicks_ on by their common length. The events therefore come out of time order, which
// assemble() puts right.
bool Compiler::playPart(const std::string &name, int line) {
    auto found = parts_.find(name);
    if (found == parts_.end()) return fail(line, "unknown part " + name);
    uint32_t start = songTicks_;
    uint32_t partLength = 0;
    int firstLine = line;
    for (const auto &[channel, texts] : found->second.lines) {
        ChannelCursor &cursor = cursors_[channel];
        // Set here and not at construction, because the tempo is known only once the text has been
        // read.
        if (cursor.noteTicks == 0) cursor.noteTicks = quarterTicks(tempo_, ticksPerSecond_);
        cursor.length = 0;
        for (const auto &[textLine, text] : texts) {
            std::istringstream tokens(text);
            for (std::string token; tokens >> token;) {
                if (!playToken(textLine, channel, token, start, cursor)) return false;
            }
            // Ends up as the channel's last text line, which the length error below reports.
            firstLine = textLine;
        }
        // A partLength of 0 means there is no length to compare with yet, as for the first
        // channel.
        if (partLength != 0 && cursor.length != partLength) {
            return fail(firstLine, "channel " + std::to_string(channel) + " of part " + name +
                                       " is " + std::to_string(cursor.length) +
                                       " ticks long, not " + std::to_string(partLength));
        }
        partLength = cursor.length;
    }
    songTicks_ = start + partLength;
    return true;
}

// Works from the whole note: at 48 ticks a quarter it has 192, so "/4" gives 48 and "/4." gives
// 72.
bool Compiler::parseLength(int line, const std::string &text, uint32_t &ticks) {
    char *end = nullptr;
    long division = std::strtol(text.c_str(), &end, 10);
    uint32_t whole = 4 * quarterTicks(tempo_, ticksPerSecond_);
    // The division must come out even, or channels would drift apart: 192 ticks take "/32" (6
    // each) but not "/7". Text without a number parses as 0 and fails here before the remainder is
    // taken.
    if (division <= 0 || division > 32 || whole % division) return fail(line, "bad length " + text);
    ticks = whole / static_cast<uint32_t>(division);
    for (; *end; ++end) {
        if (*end == '.') {
            ticks += ticks / 2;
        } else if (*end == '3') {
            ticks = ticks * 2 / 3;
        } else {
            return fail(line, "bad length " + text);
        }
    }
    return true;
}

bool Compiler::parseNote(const std::string &text, int &note) {
    // Semitones above C, indexed from "a", which is why the numbers start high.
    static const int steps[7] = {9, 11, 0, 2, 4, 5, 7};  // a b c d e f g
    if (text.size() < 2) return false;
    char name = static_cast<char>(std::tolower(text[0]));
    if (name < 'a' || name > 'g') return false;
    size_t at = 1;
    int pitch = steps[name - 'a'];
    if (text[at] == '#') {
        ++pitch;
        ++at;
    } else if (text[at] == 'b' && at + 1 < text.size()) {
        --pitch;
        ++at;
    }
    if (at + 1 != text.size() || !std::isdigit(static_cast<unsigned char>(text[at]))) return false;
    // "c4" gives (4 + 1) * 12 + 0 = 60 and "bb2" gives 3 * 12 + 10 = 46. "g9" is exactly 127, the
    // highest accepted; "a9" would be 129.
    note = (text[at] - '0' + 1) * 12 + pitch;
    return note >= 0 && note <= 127;
}

bool Compiler::playToken(int line, int channel, const std::string &token, uint32_t start,
                         ChannelCursor &cursor) {
    if (token[0] == 'v' && token.size() > 1 && std::isdigit(static_cast<unsigned char>(token[1]))) {
        // At least 1, since a note on with velocity 0 would end the note; at most 127, the largest
        // MIDI data byte.
        cursor.velocity = std::clamp(std::atoi(token.c_str() + 1), 1, 127);
        return true;
    }
    std::string pitches = token;
    size_t slash = token.find('/');
    if (slash != std::string::npos) {
        // Written straight into the cursor, so the length holds for later tokens too, even when it
        // came with a rest.
        if (!parseLength(line, token.substr(slash + 1), cursor.noteTicks)) return false;
        pitches = token.substr(0, slash);
    }
    // Taken before the cursor moves on; all notes of a chord share this tick.
    uint32_t at = start + cursor.length;
    uint32_t length = cursor.noteTicks;
    cursor.length += length;
    if (pitches == "r") return true;
    // A short gap before the next note keeps repeated notes distinct.
    uint32_t sounding = length > 4 ? length - 2 : length;
    std::istringstream chord(pitches);
    // Each "+" piece becomes its own pair of on and off events.
    for (std::string pitch; std::getline(chord, pitch, '+');) {
        int note = 0;
        if (!parseNote(pitch, note)) return fail(line, "bad note " + pitch);
        auto status = static_cast<uint8_t>(channel);
        addEvent(at, 1,
                 {static_cast<uint8_t>(0x90 | status), static_cast<uint8_t>(note),
                  static_cast<uint8_t>(cursor.velocity)});
        // Note off as a note on with velocity 0, as Creative's own files do.
        addEvent(at + sounding, 0,
                 {static_cast<uint8_t>(0x90 | status), static_cast<uint8_t>(note), 0});
    }
    return true;
}

void put16(std::vector<uint8_t> &out, size_t at, uint32_t value) {
    out[at] = value & 0xFF;
    out[at + 1] = (value >> 8) & 0xFF;
}

// Writes a MIDI variable-length number: 7 bits a byte, highest group first, with the top bit set
// on all but the last. 200 becomes 0x81 0x48, and 0 still takes one byte. Five groups are enough
// for 32 bits.
void putDelta(std::vector<uint8_t> &out, uint32_t delta) {
    uint8_t bytes[5];
    int count = 0;
    do {
        bytes[count++] = delta & 0x7F;
        delta >>= 7;
    } while (delta);
    while (count > 0) {
        --count;
        out.push_back(static_cast<uint8_t>(bytes[count] | (count ? 0x80 : 0)));
    }
}

// Appends title, instruments and music behind a blank header, then fills in the offsets as they
// become known.
std::vector<uint8_t> Compiler::assemble() const {
    constexpr size_t headerSize = 40;
    std::vector<uint8_t> out(headerSize, 0);
    std::memcpy(out.data(), "CTMF", 4);
    put16(out, 4, 0x0101);
    size_t titleOffset = headerSize;
    out.insert(out.end(), title_.begin(), title_.end());
    out.push_back(0);
    size_t instrumentOffset = out.size();
    for (const auto &record : instruments_) out.insert(out.end(), record.begin(), record.end());
    size_t musicOffset = out.size();
    put16(out, 6, static_cast<uint32_t>(instrumentOffset));
    put16(out, 8, static_cast<uint32_t>(musicOffset));
    put16(out, 10, quarterTicks(tempo_, ticksPerSecond_));
    put16(out, 12, static_cast<uint32_t>(ticksPerSecond_));
    put16(out, 14, title_.empty() ? 0 : static_cast<uint32_t>(titleOffset));
    // One byte a channel, at 20 to 35; directive() has limited channels to 0 to 15.
    for (const auto &[channel, instrument] : channelInstrument_) out[20 + channel] = 1;
    put16(out, 36, static_cast<uint32_t>(instruments_.size()));
    put16(out, 38, static_cast<uint32_t>(tempo_));

    std::vector<Event> events = events_;
    // Stable, so that program changes stay ahead of other order 0 events at tick 0, as they were
    // added first.
    std::stable_sort(events.begin(), events.end(), [](const Event &a, const Event &b) {
        return a.tick != b.tick ? a.tick < b.tick : a.order < b.order;
    });
    uint32_t now = 0;
    // 0 is no status byte, so the first event always writes its own.
    uint8_t runningStatus = 0;
    for (const Event &event : events) {
        // Sorting keeps this difference from going below zero.
        putDelta(out, event.tick - now);
        now = event.tick;
        // Running status: a repeated status byte is left out.
        bool repeated = event.bytes[0] == runningStatus;
        out.insert(out.end(), event.bytes.begin() + (repeated ? 1 : 0), event.bytes.end());
        runningStatus = event.bytes[0];
    }
    // Carries the end marker to the full song length, so a closing rest is kept.
    putDelta(out, songTicks_ - now);
    out.insert(out.end(), {0xFF, 0x2F, 0x00});
    return out;
}

}  // namespace

bool compileSong(const std::string &text, std::vector<uint8_t> &cmf, std::string &error) {
    Compiler compiler;
    return compiler.run(text, cmf, error);
}

}  // namespace fmdriver
