// Reading and rewriting the text of "xvoc.ini". Both walk the same lines the
// same way, so a rewrite changes exactly the keys it was asked to.
#include "setup/settings_format.h"

#include <algorithm>
#include <optional>
#include <vector>

namespace setup {

namespace {

// Turns the settings text into values and edits values back into it without disturbing the rest.
// The text is split into lines that are views of it, each line is classified, and only entries
// under a [board] header count. Reading decodes their values into a StoredSettings. Rewriting
// replaces the changed values in place, collects the keys that no [board] section holds, inserts
// them and joins the lines again. The views are valid only while the caller's text lives, so
// output lines are copied into strings.
constexpr std::string_view boardSection = "board";
// Indexed by SettingsKey, so the order must match the enum. Spelled in lower case because classify
// lowers a key before keyNamed compares it; a capital here would never match.
constexpr std::array<std::string_view, settingsKeyCount> keyNames = {
    "sound", "questions", "players", "name1", "name2", "name3", "name4"};
constexpr std::string_view soundOnText = "on", soundOffText = "off";
constexpr std::string_view comfortKey = "comfort";
constexpr std::string_view multipleChoiceText = "multiple-choice",
                           trueOrFalseText = "true-or-false";
constexpr std::string_view hexDigits = "0123456789ABCDEF";

// A carriage return counts as blank because splitLines takes it off only before a line feed; one
// left at the edge of a line is then trimmed like a space.
bool isBlank(char c) {
    return c == ' ' || c == '\t' || c == '\r';
}

bool isCommentStart(char c) {
    return c == ';' || c == '#';
}

// Space to tilde. Control bytes, 0x7F and bytes from 0x80 up fall outside, and quoted writes them
// as \xHH.
bool isPlainCharacter(char c) {
    auto byte = static_cast<unsigned char>(c);
    return byte >= 0x20 && byte < 0x7F;
}

std::string_view trimmed(std::string_view s) {
    while (!s.empty() && isBlank(s.front())) s.remove_prefix(1);
    while (!s.empty() && isBlank(s.back())) s.remove_suffix(1);
    return s;
}

// Folds A to Z only and leaves other bytes alone, so matching does not depend on the locale.
std::string lowered(std::string_view s) {
    std::string out(s);
    for (char &c : out) {
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    }
    return out;
}

// Both views point into the text given to splitLines. Body and ending, line after line, add up to
// exactly that text, which is why untouched lines survive a rewrite unchanged.
struct Line {
    std::string_view body;    // without its line end
    std::string_view ending;  // "\n", "\r\n", or empty on a last line without one
};

// Empty text gives no lines, and a final line feed gives no extra empty line after it.
std::vector<Line> splitLines(std::string_view text) {
    std::vector<Line> lines;
    while (!text.empty()) {
        std::size_t newline = text.find('\n');
        Line line{text.substr(0, newline), {}};
        if (newline == std::string_view::npos) {
            text = {};
        } else {
            // In "a\r\nb" the newline is at 2, the body shrinks from "a\r" to "a", and the ending
            // is the two characters from index 1. Testing newline > 0 keeps an empty first line
            // from reading before the text.
            bool crlf = newline > 0 && text[newline - 1] == '\r';
            if (crlf) line.body.remove_suffix(1);
            line.ending = text.substr(line.body.size(), newline + 1 - line.body.size());
            text.remove_prefix(newline + 1);
        }
        lines.push_back(line);
    }
    return lines;
}

// What one line is: a section header, a key with its value, or anything else.
struct Classified {
    enum Kind { other, section, entry } kind = other;
    std::string name;            // the section or key, in lower case
    // Both offsets count from the start of the untrimmed body, so withValue can cut the line there
    // and keep its spacing.
    std::size_t valueBegin = 0;  // the value's text in the body
    std::size_t valueEnd = 0;    // (quotes included, trailing blanks and comment not)
};

// Where a value starting at BEGIN ends: after its closing quote, or before the
// blanks and comment that follow it.
std::size_t valueEndFrom(std::string_view body, std::size_t begin) {
    if (begin < body.size() && body[begin] == '"') {
        for (std::size_t i = begin + 1; i < body.size(); ++i) {
            // Steps over the escaped character, so \" does not end the value.
            if (body[i] == '\\') {
                ++i;
            } else if (body[i] == '"') {
                return i + 1;
            }
        }
        // An unclosed quote takes the rest of the line, any comment included. decoded then rejects
        // the value, and withValue replaces all of it.
        return body.size();
    }
    std::size_t end = begin;
    while (end < body.size() && !isCommentStart(body[end])) ++end;
    while (end > begin && isBlank(body[end - 1])) --end;
    return end;
}

Classified classify(std::string_view body) {
    Classified line;
    std::string_view text = trimmed(body);
    if (text.empty() || isCommentStart(text.front())) return line;
    if (text.front() == '[') {
        std::size_t close = text.find(']');
        // A header without its closing bracket is no section, so the section before it stays in
        // force.
        if (close == std::string_view::npos) return line;
        line.kind = Classified::section;
        line.name = lowered(trimmed(text.substr(1, close - 1)));
        return line;
    }
    std::size_t equals = body.find('=');
    // A comment sign before the equals sign makes the line no entry: in "sound ; = on" the equals
    // sign is part of the comment. Without a comment sign the search gives npos, which is never
    // less than equals.
    if (equals == std::string_view::npos || body.find_first_of(";#") < equals) return line;
    std::string_view key = trimmed(body.substr(0, equals));
    if (key.empty()) return line;
    line.kind = Classified::entry;
    line.name = lowered(key);
    std::size_t begin = equals + 1;
    while (begin < body.size() && isBlank(body[begin])) ++begin;
    line.valueBegin = begin;
    line.valueEnd = valueEndFrom(body, begin);
    return line;
}

// Unknown keys, "comfort" among them, give nothing, and a rewrite then copies their lines as they
// are.
std::optional<SettingsKey> keyNamed(std::string_view name) {
    for (std::size_t k = 0; k < settingsKeyCount; ++k) {
        if (keyNames[k] == name) return static_cast<SettingsKey>(k);
    }
    return std::nullopt;
}

int hexValue(char c) {
    // Small hex digits are folded to capitals first: 'b' becomes 'B', found at 11.
    std::size_t at = hexDigits.find(c >= 'a' && c <= 'f' ? static_cast<char>(c - 'a' + 'A') : c);
    return at == std::string_view::npos ? -1 : static_cast<int>(at);
}

// The value RAW stands for: itself, or the text inside its quotes with the
// escapes undone. Nothing when a quoted value is not closed or holds a bad escape.
std::optional<std::string> decoded(std::string_view raw) {
    // Without a leading quote the text is literal, backslashes included. An empty value gives an
    // empty string here, not nothing.
    if (raw.empty() || raw.front() != '"') return std::string(raw);
    std::string out;
    for (std::size_t i = 1; i < raw.size(); ++i) {
        char c = raw[i];
        if (c == '"') {
            if (i + 1 == raw.size()) return out;
            return std::nullopt;
        }
        if (c != '\\') {
            out += c;
        } else if (i + 1 < raw.size() && (raw[i + 1] == '"' || raw[i + 1] == '\\')) {
            out += raw[++i];
        } else if (i + 3 < raw.size() && raw[i + 1] == 'x' && hexValue(raw[i + 2]) >= 0 &&
                   hexValue(raw[i + 3]) >= 0) {
            // \x41 gives 4 * 16 + 1 = 65, the letter A. Skipping 3, plus the loop's own step,
            // passes all four characters.
            out += static_cast<char>(hexValue(raw[i + 2]) * 16 + hexValue(raw[i + 3]));
            i += 3;
        } else {
            return std::nullopt;
        }
    }
    return std::nullopt;
}

// Built from the member initializers of StoredSettings, so a default changed there also changes
// what takeValue and asStored fall back to.
const StoredSettings defaults{};

// The boolean WORD names: ON_WORD true, OFF_WORD false, anything else FALLBACK.
bool choiceOf(std::string_view word, std::string_view onWord, std::string_view offWord,
              bool fallback) {
    if (word == onWord) return true;
    if (word == offWord) return false;
    return fallback;
}

// For name keys only: name3 is bit 5 and name1 is bit 3, so it gives 5 - 3 + 1 = 3.
int playerOfNameKey(SettingsKey key) {
    return static_cast<int>(bit(key) - bit(SettingsKey::name1)) + 1;
}

// Sets KEY in SETTINGS from VALUE, or to its default when VALUE is not valid for it.
void takeValue(StoredSettings &settings, SettingsKey key, const std::optional<std::string> &value) {
    // Used for the word and number keys; names are taken from value itself, so their case is kept.
    // A missing value becomes an empty word, which matches nothing and so gives the default.
    std::string word = value ? lowered(*value) : std::string();
    switch (key) {
        case SettingsKey::sound:
            settings.soundOn = choiceOf(word, soundOnText, soundOffText, defaults.soundOn);
            return;
        case SettingsKey::questions:
            settings.trueOrFalse =
                choiceOf(word, trueOrFalseText, multipleChoiceText, defaults.trueOrFalse);
            return;
        case SettingsKey::players: {
            // Exactly one digit from 0 to 4, so both "5" and "04" give the default.
            bool valid = word.size() == 1 && word[0] >= '0' && word[0] <= '0' + storedPlayers;
            settings.playerCount =
                valid ? static_cast<uint8_t>(word[0] - '0') : defaults.playerCount;
            return;
        }
        default: {
            int player = playerOfNameKey(key);
            if (value && !value->empty()) {
                settings.playerNames[player] = std::string_view(*value).substr(0, storedNameLength);
            } else {
                settings.playerNames[player] = defaults.playerNames[player];
            }
            return;
        }
    }
}

bool needsQuotes(std::string_view name) {
    // Written bare, blanks at the ends would be trimmed on reading and a leading quote would open
    // a quoted value. Quotes and backslashes further in may stay bare, since decoded takes such
    // text literally.
    if (name.empty() || isBlank(name.front()) || isBlank(name.back()) || name.front() == '"') {
        return true;
    }
    return std::any_of(name.begin(), name.end(),
                       [](char c) { return !isPlainCharacter(c) || isCommentStart(c); });
}

std::string quoted(std::string_view name) {
    std::string out = "\"";
    for (char c : name) {
        if (c == '"' || c == '\\') {
            out += '\\';
            out += c;
        } else if (isPlainCharacter(c)) {
            out += c;
        } else {
            auto byte = static_cast<unsigned char>(c);
            out += "\\x";
            // High half first: byte 0xE9 gives E, then 9, and decoded turns \xE9 back into the
            // same byte.
            out += hexDigits[byte >> 4];
            out += hexDigits[byte & 0xF];
        }
    }
    return out + "\"";
}

std::string valueText(const StoredSettings &settings, SettingsKey key) {
    switch (key) {
        case SettingsKey::sound:
            return std::string(settings.soundOn ? soundOnText : soundOffText);
        case SettingsKey::questions:
            return std::string(settings.trueOrFalse ? trueOrFalseText : multipleChoiceText);
        case SettingsKey::players:
            // A count above 4 is written as 0, because takeValue would not accept it when the file
            // is read again.
            return std::to_string(settings.playerCount <= storedPlayers ? settings.playerCount : 0);
        default: {
            std::string_view name = settings.playerNames[playerOfNameKey(key)].view();
            return needsQuotes(name) ? quoted(name) : std::string(name);
        }
    }
}

// BODY with its value replaced by VALUE. A comment after the old value stays;
// anything else after it (text behind a closing quote) goes.
std::string withValue(std::string_view body, const Classified &line, std::string_view value) {
    std::string out(body.substr(0, line.valueBegin));
    bool wasEmpty = line.valueBegin == line.valueEnd;
    // Only a value missing right behind the equals sign needs the blank: "sound=" becomes "sound=
    // on", while "sound = " already has one.
    if (wasEmpty && !out.empty() && out.back() == '=') out += ' ';
    out += value;
    std::string_view rest = body.substr(line.valueEnd);
    std::size_t comment = rest.find_first_of(";#");
    if (comment == std::string_view::npos) return out;
    // A comment that touched the old value, or had stray text before it, is set off by one blank:
    // "name1 = Bob;x" becomes "name1 = Ann ;x". Otherwise the blanks before the comment stay as
    // they were.
    if (!trimmed(rest.substr(0, comment)).empty() || comment == 0) {
        rest = rest.substr(comment);
        out += ' ';
    }
    out += rest;
    return out;
}

struct OutputLine {
    std::string body;
    std::string ending;
};

std::string joined(const std::vector<OutputLine> &lines) {
    std::string out;
    for (const OutputLine &line : lines) out += line.body + line.ending;
    return out;
}

// The line end of the file's first ended line; a new file's is LF.
std::string lineEndingOf(const std::vector<Line> &lines) {
    for (const Line &line : lines) {
        if (!line.ending.empty()) return std::string(line.ending);
    }
    return "\n";
}

struct RewrittenLines {
    std::vector<OutputLine> lines;
    SettingsKeys present;                         // keys found in a [board] section
    std::optional<std::size_t> lastOfFirstBoard;  // its header or last key line
};

// LINES with the values of the CHANGED keys of every [board] section replaced.
RewrittenLines rewrittenLines(const std::vector<Line> &lines, const StoredSettings &settings,
                              SettingsKeys changed) {
    RewrittenLines out;
    bool inBoard = false, boardSeen = false, inFirstBoard = false;
    for (const Line &line : lines) {
        Classified kind = classify(line.body);
        OutputLine result{std::string(line.body), std::string(line.ending)};
        if (kind.kind == Classified::section) {
            inBoard = kind.name == boardSection;
            // Missing keys go into the first [board] section only, but values are replaced in
            // later ones too.
            inFirstBoard = inBoard && !boardSeen;
            boardSeen = boardSeen || inBoard;
            // The current line is pushed at the end of the loop, so the size now is the index it
            // will get.
            if (inFirstBoard) out.lastOfFirstBoard = out.lines.size();
        } else if (kind.kind == Classified::entry && inBoard) {
            if (inFirstBoard) out.lastOfFirstBoard = out.lines.size();
            std::optional<SettingsKey> key = keyNamed(kind.name);
            // Set even when the value is invalid or not to be changed, so a key that already has a
            // line is not added again.
            if (key) out.present.set(bit(*key));
            if (key && changed[bit(*key)]) {
                result.body = withValue(line.body, kind, valueText(settings, *key));
            }
        }
        out.lines.push_back(std::move(result));
    }
    return out;
}

// ADDED after the last key line of the first [board] section, or in a new
// section at the end, set off by a blank line.
void insertKeys(RewrittenLines &file, std::vector<OutputLine> added, const std::string &ending) {
    std::vector<OutputLine> &lines = file.lines;
    if (!file.lastOfFirstBoard) {
        if (!lines.empty() && !trimmed(lines.back().body).empty()) {
            if (lines.back().ending.empty()) lines.back().ending = ending;
            lines.push_back({"", ending});
        }
        added.insert(added.begin(), OutputLine{"[" + std::string(boardSection) + "]", ending});
        // Points at the last line, so the new section follows it. In an empty file it stays unset
        // and the lines go in at the beginning.
        if (!lines.empty()) file.lastOfFirstBoard = lines.size() - 1;
    }
    // Taken after the push_back above, which may move the vector's storage and invalidate an
    // earlier iterator.
    auto at = lines.begin();
    if (file.lastOfFirstBoard) {
        OutputLine &last = lines[*file.lastOfFirstBoard];
        // Without an end, this line would run together with the first added one.
        if (last.ending.empty()) last.ending = ending;
        at += static_cast<std::ptrdiff_t>(*file.lastOfFirstBoard) + 1;
    }
    lines.insert(at, added.begin(), added.end());
}

}  // namespace

StoredSettings parseSettings(std::string_view text) {
    StoredSettings settings;
    bool inBoard = false;
    for (const Line &line : splitLines(text)) {
        Classified kind = classify(line.body);
        if (kind.kind == Classified::section) inBoard = kind.name == boardSection;
        if (kind.kind != Classified::entry || !inBoard) continue;
        // The last line for a key wins, even an invalid one: "sound = loud" after "sound = off"
        // brings back the default, on.
        if (auto key = keyNamed(kind.name)) {
            std::string_view raw =
                line.body.substr(kind.valueBegin, kind.valueEnd - kind.valueBegin);
            takeValue(settings, *key, decoded(raw));
        }
    }
    return settings;
}

bool comfortChosen(std::string_view text) {
    bool chosen = false;
    bool inBoard = false;
    for (const Line &line : splitLines(text)) {
        Classified kind = classify(line.body);
        if (kind.kind == Classified::section) inBoard = kind.name == boardSection;
        if (kind.kind != Classified::entry || !inBoard || kind.name != comfortKey) continue;
        std::optional<std::string> value =
            decoded(line.body.substr(kind.valueBegin, kind.valueEnd - kind.valueBegin));
        // The last "comfort" line decides alone; a word other than "on" gives false even after an
        // earlier "on".
        chosen =
            choiceOf(value ? lowered(*value) : std::string(), soundOnText, soundOffText, false);
    }
    return chosen;
}

std::string rewriteSettings(std::string_view text, const StoredSettings &settings,
                            SettingsKeys changed) {
    std::vector<Line> lines = splitLines(text);
    RewrittenLines rewritten = rewrittenLines(lines, settings, changed);
    std::vector<OutputLine> added;
    const StoredSettings given = parseSettings(text);
    const std::string ending = lineEndingOf(lines);
    for (std::size_t k = 0; k < settingsKeyCount; ++k) {
        if (rewritten.present[k]) continue;
        // An unchanged key gets its value from the text as read, not from settings, so a
        // difference the caller did not ask to save is not written.
        std::string value = valueText(changed[k] ? settings : given, static_cast<SettingsKey>(k));
        added.push_back({std::string(keyNames[k]) + " = " + value, ending});
    }
    if (!added.empty()) insertKeys(rewritten, std::move(added), ending);
    return joined(rewritten.lines);
}

SettingsKeys differingKeys(const StoredSettings &a, const StoredSettings &b) {
    SettingsKeys keys;
    keys[bit(SettingsKey::sound)] = a.soundOn != b.soundOn;
    keys[bit(SettingsKey::questions)] = a.trueOrFalse != b.trueOrFalse;
    keys[bit(SettingsKey::players)] = a.playerCount != b.playerCount;
    // Starts at 1 because slot 0 of playerNames belongs to no key.
    for (int player = 1; player <= storedPlayers; ++player) {
        keys[bit(nameKey(player))] = a.playerNames[player] != b.playerNames[player];
    }
    return keys;
}

StoredSettings asStored(StoredSettings settings) {
    if (settings.playerCount > storedPlayers) settings.playerCount = defaults.playerCount;
    for (int player = 1; player <= storedPlayers; ++player) {
        platform::String &name = settings.playerNames[player];
        // Follows the rules of takeValue, default for an empty name and then the cut, so that
        // comparing with parsed settings shows no difference the file could not hold.
        if (name.empty()) name = defaults.playerNames[player];
        name = name.view().substr(0, storedNameLength);
    }
    return settings;
}

}  // namespace setup
