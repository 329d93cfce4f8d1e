// Checking word list files and making them from plain text.
#include "wordcheck/wordcheck.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <map>
#include <optional>

namespace wordcheck {

namespace {

// Checks word lists, which hold a word and its clue on alternate lines, and builds such lists from
// plain text with one entry per line. checkList splits the bytes of a list into lines, and
// makeList parses and converts UTF-8 text; both turn their input into Entry records that remember
// their source lines. checkEntries then applies the same rules to either kind. Findings gather in
// a Report and are sorted by line before they are returned. makeList produces bytes only when none
// of its findings is an error, so a caller must look at the findings first.
constexpr char carriageReturn = '\r';
constexpr char lineFeed = '\n';
constexpr char endOfData = 0x1A;  // Ctrl-Z

// The last two numbers of a row are the word length and the number of entries questions are drawn
// from. Entries beyond that number may be empty, so a list for category 8 needs only its first 30.
const std::vector<Category> categoryTable = {
    {1, "f3.001", "3 letter words", 3, 91},    {2, "f41.001", "4 letter words 1", 4, 94},
    {3, "f42.001", "4 letter words 2", 4, 94}, {4, "f43.001", "4 letter words 3", 4, 94},
    {5, "f44.001", "4 letter words 4", 4, 94}, {6, "f45.001", "4 letter words 5", 4, 94},
    {7, "f5.001", "5 letter words", 5, 87},    {8, "f6.001", "6 letter words", 6, 30},
};

// One entry as it will stand in the game's file, with the lines it came from
// (both the same line for a plain text).
struct Entry {
    int number;  // 1-100
    std::string word, clue;
    int wordLine, clueLine;
};

// The game's font draws the printable ASCII characters only.
bool showable(unsigned char c) {
    return c >= 0x20 && c <= 0x7E;
}

std::string hexByte(unsigned char c) {
    char text[8];
    std::snprintf(text, sizeof text, "0x%02X", c);
    return text;
}

std::string quoted(std::string_view text) {
    return "\"" + std::string(text) + "\"";
}

// Takes whole phrases, so the verb can agree as well: 1 with "entry is" and "entries are" gives "1
// entry is".
std::string plural(std::size_t n, const char *one, const char *many) {
    return std::to_string(n) + " " + (n == 1 ? one : many);
}

// Plain ASCII, so the result doesn't depend on the locale.
char lowered(char c) {
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

bool isLetter(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

// Whether a word of CLUE (a run of letters) starts with WORD, in any case:
// the answer itself, or a form of it such as a plural, in its own clue.
bool clueHoldsWord(std::string_view clue, std::string_view word) {
    // One letter would match too many clues, and a word with anything but letters can't match
    // inside a run of letters; both count as not held.
    if (word.size() < 2) return false;
    for (char c : word) {
        if (!isLetter(c)) return false;
    }
    for (std::size_t at = 0; at < clue.size(); ++at) {
        // Only the first letter of a run is tried. For "cat", the clue "Cats purr" matches at its
        // start, while "educate" does not, since its "cat" follows another letter.
        if (!isLetter(clue[at]) || (at > 0 && isLetter(clue[at - 1]))) continue;
        std::size_t n = 0;
        while (n < word.size() && at + n < clue.size() &&
               lowered(clue[at + n]) == lowered(word[n])) {
            ++n;
        }
        if (n == word.size()) return true;
    }
    return false;
}

// Keeps findings in the order they are made. The public functions sort them by line at the end, so
// checks may run in whatever order suits them.
class Report {
public:
    void error(int line, std::string message) {
        findings.push_back({line, Severity::error, std::move(message)});
    }
    void warning(int line, std::string message) {
        findings.push_back({line, Severity::warning, std::move(message)});
    }
    std::vector<Finding> findings;
};

// Reports each kind of problem once, so one word can give several findings. Only an empty word
// ends the checks early, as front() and back() below need a character.
void checkWord(const Entry &e, const Category &category, Report &report) {
    const std::string &word = e.word;
    int line = e.wordLine;
    if (word.empty()) {
        report.error(line, "entry " + std::to_string(e.number) + " has a clue but no word");
        return;
    }
    if (word.size() > wordLimit) {
        report.error(line, "the word " + quoted(word) + " is cut to its first " +
                               std::to_string(wordLimit) + " characters, " +
                               quoted(word.substr(0, wordLimit)));
    }
    // From here on the checks look at the part the game keeps. Cutting can itself leave a blank at
    // the end, which is why it comes before the blank test.
    std::string kept = word.substr(0, wordLimit);
    if (kept.front() == ' ' || kept.back() == ' ') {
        report.error(line, "the word " + quoted(word) +
                               " starts or ends with a blank: the player cannot see it in "
                               "the hint and must type it too");
    } else if (kept.find(' ') != std::string::npos) {
        report.error(line, "the word " + quoted(word) + " holds a blank");
    }
    for (char c : kept) {
        if (c >= 'A' && c <= 'Z') {
            report.error(line, "the word " + quoted(word) +
                                   " has a capital letter: answers must be typed with the "
                                   "same case, so write the word in lower case");
            // One finding for a word is enough, however many capitals it has.
            break;
        }
    }
    for (char c : kept) {
        if (!showable(static_cast<unsigned char>(c))) {
            report.error(line, "the word has the character " + hexByte(c) +
                                   ", which the game's font cannot show and the player "
                                   "cannot type");
            break;
        }
    }
    // Counts the kept characters, blanks included, not those of the full word.
    if (kept.size() != category.wordLength) {
        report.error(line, "the word " + quoted(kept) + " has " +
                               plural(kept.size(), "character", "characters") +
                               "; questions of \"" + std::string(category.displayName) +
                               "\" ask for " + std::to_string(category.wordLength));
    }
}

void checkClue(const Entry &e, Report &report) {
    const std::string &clue = e.clue;
    int line = e.clueLine;
    if (clue.empty()) {
        report.error(line,
                     "entry " + std::to_string(e.number) + " (" + quoted(e.word) + ") has no clue");
        return;
    }
    if (clue.size() > clueLimit) {
        report.error(line, "the clue is cut to its first " + std::to_string(clueLimit) +
                               " characters, " + quoted(clue.substr(0, clueLimit)));
    }
    for (char c : clue) {
        if (!showable(static_cast<unsigned char>(c))) {
            report.error(line, "the clue has the character " + hexByte(c) +
                                   ", which the game's font cannot show");
            break;
        }
    }
    // Both texts are cut first, since an answer that appears only in the lost part of the clue
    // gives nothing away. An empty word, already reported by checkWord, never matches.
    if (clueHoldsWord(clue.substr(0, clueLimit), e.word.substr(0, wordLimit))) {
        report.warning(line, "the clue gives the answer away: it holds " + quoted(e.word));
    }
}

// The checks of the entries themselves, common to a list file and a text.
void checkEntries(const std::vector<Entry> &entries, const Category &category, Report &report) {
    // These point into entries, which must not grow or move while the maps are in use.
    std::map<std::string, const Entry *> wordsSeen, cluesSeen;
    for (const Entry &e : entries) {
        if (e.word.empty() && e.clue.empty()) {
            // With a draw range of 30, an empty entry 30 is an error and an empty entry 31 passes
            // without a finding.
            if (e.number <= category.drawRange) {
                report.error(e.wordLine, "entry " + std::to_string(e.number) +
                                             " is empty, but questions are drawn from entries "
                                             "1-" +
                                             std::to_string(category.drawRange));
            }
            continue;
        }
        checkWord(e, category, report);
        checkClue(e, report);
        // Compared as the game keeps them, so two words that differ only after the limit count as
        // the same.
        std::string kept = e.word.substr(0, wordLimit);
        if (!kept.empty()) {
            // emplace leaves the first entry in place. If entries 3, 7 and 9 share a word, both 7
            // and 9 are reported as repeating 3.
            auto [seen, fresh] = wordsSeen.emplace(kept, &e);
            if (!fresh) {
                report.error(e.wordLine, "the word " + quoted(kept) + " is also entry " +
                                             std::to_string(seen->second->number) + " (line " +
                                             std::to_string(seen->second->wordLine) + ")");
            }
        }
        std::string clue = e.clue.substr(0, clueLimit);
        if (!clue.empty()) {
            auto [seen, fresh] = cluesSeen.emplace(clue, &e);
            if (!fresh) {
                // Only a warning, as different words may share a clue; a repeated word above is an
                // error.
                report.warning(e.clueLine, "the same clue as entry " +
                                               std::to_string(seen->second->number) + " (line " +
                                               std::to_string(seen->second->clueLine) + ")");
            }
        }
    }
}

// ---- list files ---------------------------------------------------------------------------

struct FileLine {
    // Points into the bytes given to editorLines, so those must outlive the lines.
    std::string_view text;
    bool loneLineFeed;  // ended by an LF that follows no CR
};

// The lines of BYTES as an editor shows them: ending in CR, CR LF or LF.
// Reading stops at a Ctrl-Z; AFTERENDOFDATA tells whether anything but line
// ends and Ctrl-Z follows it.
std::vector<FileLine> editorLines(std::string_view bytes, bool &afterEndOfData,
                                  int &endOfDataLine) {
    std::vector<FileLine> lines;
    afterEndOfData = false;
    // Stays 0 when the data has no Ctrl-Z.
    endOfDataLine = 0;
    std::size_t start = 0, at = 0;
    while (at < bytes.size()) {
        char c = bytes[at];
        if (c == endOfData) {
            if (at > start) lines.push_back({bytes.substr(start, at - start), false});
            endOfDataLine = static_cast<int>(lines.size()) + 1;
            std::string_view rest = bytes.substr(at + 1);
            // Line ends and further Ctrl-Z characters after the first don't count, so a file
            // merely closed with one gives no finding.
            afterEndOfData = rest.find_first_not_of("\r\n\x1A") != std::string_view::npos;
            return lines;
        }
        if (c == carriageReturn || c == lineFeed) {
            // A line feed seen here never belongs to a CR LF pair, since the step below skips that
            // one. In "a\r\nb\n" only the line "b" is marked.
            lines.push_back({bytes.substr(start, at - start), c == lineFeed});
            ++at;
            if (c == carriageReturn && at < bytes.size() && bytes[at] == lineFeed) ++at;
            start = at;
            continue;
        }
        ++at;
    }
    // A last line without a line end still counts, but a line end at the very end adds no empty
    // line.
    if (at > start) lines.push_back({bytes.substr(start, at - start), false});
    return lines;
}

// ---- plain text ---------------------------------------------------------------------------

// One code point of UTF-8 TEXT at AT (advanced past it); nothing for a
// malformed sequence (AT then past its first byte).
std::optional<uint32_t> nextCodePoint(std::string_view text, std::size_t &at) {
    // Bytes are read as unsigned, since char may be signed and the range tests below would then
    // fail for values from 0x80 up.
    auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
    unsigned char first = byte(at++);
    if (first < 0x80) return first;
    // The number of bytes that follow the first. 0x80 to 0xC1 can't start a sequence and give -1;
    // 0xF5 and above would come out as 2, so the next line turns them away by themselves. That
    // line must come before the shift, which needs a count that isn't negative.
    int more = first >= 0xF0 && first < 0xF5 ? 3 : first >= 0xE0 ? 2 : first >= 0xC2 ? 1 : -1;
    if (first >= 0xF5 || more < 0) return std::nullopt;
    // Keeps the value bits of the first byte. For the bytes C3 A9, more is 1, the mask is 0x1F and
    // the value 3; the loop makes it 3 * 64 + 0x29 = 0xE9.
    uint32_t value = first & (0x3F >> more);
    for (int i = 0; i < more; ++i) {
        // The byte that doesn't fit is not consumed, so it is read next as a start of its own:
        // after C3 41 the "A" survives.
        if (at >= text.size() || (byte(at) & 0xC0) != 0x80) return std::nullopt;
        value = (value << 6) | (byte(at++) & 0x3F);
    }
    // The smallest value each length may encode, indexed by more. E0 80 80 gives 0, below 0x800,
    // and is refused as an overlong form; surrogates and values past 0x10FFFF are refused as well.
    static const uint32_t least[] = {0, 0x80, 0x800, 0x10000};
    if (value < least[more] || value > 0x10FFFF || (value >= 0xD800 && value <= 0xDFFF)) {
        return std::nullopt;
    }
    return value;
}

// Punctuation of word processors, written with the ASCII characters the
// game's font has.
std::optional<std::string_view> asciiPunctuation(uint32_t c) {
    switch (c) {
        case 0x00A0:  // no-break space
        case 0x2007:
        case 0x202F:
            return " ";
        case 0x2018:
        case 0x2019:
        case 0x201B:
        case 0x2032:
            return "'";
        case 0x201C:
        case 0x201D:
        case 0x201F:
        case 0x2033:
            return "\"";
        case 0x2010:
        case 0x2011:
        case 0x2012:
        case 0x2013:
        case 0x2014:
        case 0x2212:
            return "-";
        // One character becomes three, so a text can grow. Lengths are therefore checked after the
        // conversion.
        case 0x2026:
            return "...";
        default:
            return std::nullopt;
    }
}

// Latin letters with marks, written as the plain letter (with a warning:
// "cafe" is not "café").
std::optional<char> plainLetter(uint32_t c) {
    static const char latin1[] =
        // U+00C0 - U+00FF; '\0' where there is no plain letter
        "AAAAAA\0CEEEEIIII\0NOOOOO\0\0UUUUY\0\0aaaaaa\0ceeeeiiii\0nooooo\0\0uuuuy\0y";
    // The table has one place for each of the 64 code points: U+00E9 is at 0xE9 - 0xC0 = 41, which
    // holds "e".
    if (c >= 0xC0 && c <= 0xFF && latin1[c - 0xC0] != '\0') return latin1[c - 0xC0];
    return std::nullopt;
}

std::string codePointName(uint32_t c) {
    char text[16];
    std::snprintf(text, sizeof text, "U+%04X", static_cast<unsigned>(c));
    return text;
}

// TEXT (UTF-8) in the game's characters; findings on LINE for what cannot
// be written as it stands.
std::string toGameCharacters(std::string_view text, int line, const char *what, Report &report) {
    std::string out;
    bool malformedSeen = false;
    std::size_t at = 0;
    while (at < text.size()) {
        std::optional<uint32_t> c = nextCodePoint(text, at);
        if (!c) {
            // Reported once for each word or clue. The bad bytes are left out of the result, and
            // the error keeps makeList from writing a list.
            if (!malformedSeen) {
                report.error(line, std::string("the ") + what + " is not valid UTF-8 text");
            }
            malformedSeen = true;
            continue;
        }
        if (*c < 0x80) {
            out += static_cast<char>(*c);
        } else if (auto punctuation = asciiPunctuation(*c)) {
            out += *punctuation;
        } else if (auto letter = plainLetter(*c)) {
            report.warning(line, std::string("the ") + what + " has the character " +
                                     codePointName(*c) + ", written as " +
                                     quoted(std::string(1, *letter)) +
                                     ": the game's font has no marked letters");
            out += *letter;
        } else {
            report.error(line, std::string("the ") + what + " has the character " +
                                   codePointName(*c) + ", which the game's font cannot show");
            // Holds the place of the character, so the length check sees the right count.
            out += '?';
        }
    }
    return out;
}

// Removes blanks and tabs only, not a CR, and returns a view into text, which must outlive it.
std::string_view trimmed(std::string_view text) {
    std::size_t first = text.find_first_not_of(" \t");
    if (first == std::string_view::npos) return {};
    std::size_t last = text.find_last_not_of(" \t");
    return text.substr(first, last - first + 1);
}

}  // namespace

const std::vector<Category> &categories() {
    return categoryTable;
}

// Takes a category number, a display name or a file name with any path before it; the match is
// exact, case included. "lists/f41.001" finds category 2, and "3" finds the category numbered 3,
// whose words have 4 letters. The pointer is into the constant table and stays valid; a name that
// matches none gives null.
const Category *findCategory(std::string_view name) {
    std::size_t slash = name.find_last_of('/');
    std::string_view base = slash == std::string_view::npos ? name : name.substr(slash + 1);
    for (const Category &c : categoryTable) {
        if (name == std::to_string(c.number) || name == c.displayName || base == c.fileName) {
            return &c;
        }
    }
    return nullptr;
}

// Warnings alone give false, so they don't keep makeList from producing a list.
bool hasErrors(const std::vector<Finding> &findings) {
    return std::any_of(findings.begin(), findings.end(),
                       [](const Finding &f) { return f.severity == Severity::error; });
}

std::vector<Finding> checkList(std::string_view bytes, const Category &category) {
    Report report;
    bool afterEndOfData = false;
    int endOfDataLine = 0;
    std::vector<FileLine> lines = editorLines(bytes, afterEndOfData, endOfDataLine);

    std::size_t loneLineFeeds = 0;
    int firstLoneLineFeed = 0;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        // The count goes up only for marked lines, so the test for 0 picks out the first of them.
        if (lines[i].loneLineFeed && loneLineFeeds++ == 0) firstLoneLineFeed = int(i) + 1;
    }
    if (loneLineFeeds > 0) {
        report.error(firstLoneLineFeed,
                     plural(loneLineFeeds, "line ends", "lines end") +
                         " with LF alone (a Linux editor's line end), from this line on: the "
                         "game ends lines with CR only and reads such lines as one. Convert "
                         "the line ends to CR LF, e.g. with sed -i 's/$/\\r/' on the file, "
                         "or make the list from a plain text with verbora-words make");
    }
    // A closing Ctrl-Z, as DOS editors write it, ends nothing that is there.
    if (afterEndOfData && endOfDataLine <= linesPerList) {
        report.error(endOfDataLine,
                     "a Ctrl-Z character ends the data here: the game reads "
                     "nothing after it");
    } else if (afterEndOfData) {
        report.warning(endOfDataLine, "the game reads nothing after the Ctrl-Z character here");
    }
    if (lines.size() > linesPerList) {
        // Blank lines after the last one the game reads are ignored, so padding at the end gives
        // no finding.
        bool more = std::any_of(lines.begin() + linesPerList, lines.end(),
                                [](const FileLine &l) { return !trimmed(l.text).empty(); });
        if (more) {
            report.warning(linesPerList + 1, "the game reads 200 lines (100 entries); lines " +
                                                 std::to_string(linesPerList + 1) + "-" +
                                                 std::to_string(lines.size()) + " are never read");
        }
    }

    std::vector<Entry> entries;
    int present = 0;
    for (int k = 1; k <= entriesPerList; ++k) {
        std::size_t wordAt = 2 * k - 2, clueAt = 2 * k - 1;
        if (wordAt >= lines.size()) break;
        Entry e{k, std::string(lines[wordAt].text),
                clueAt < lines.size() ? std::string(lines[clueAt].text) : std::string(),
                int(wordAt) + 1, int(clueAt) + 1};
        entries.push_back(std::move(e));
        present = k;
    }
    // checkEntries sees only entries that are present, so those past the end of the file are
    // reported here, in one finding. A file of 20 lines holds 10 entries; for a draw range of 30,
    // 20 are missing.
    if (present < category.drawRange) {
        int missing = category.drawRange - present;
        report.error(int(std::min(lines.size(), std::size_t(linesPerList))),
                     "the file holds " + plural(std::size_t(present), "entry", "entries") +
                         ", but questions of \"" + std::string(category.displayName) +
                         "\" are drawn from entries 1-" + std::to_string(category.drawRange) +
                         ": " + plural(std::size_t(missing), "entry is", "entries are") +
                         " missing, and the game would ask them with no word and no clue");
    }
    checkEntries(entries, category, report);
    // A stable sort, so findings on the same line keep the order in which the checks made them.
    std::stable_sort(report.findings.begin(), report.findings.end(),
                     [](const Finding &a, const Finding &b) { return a.line < b.line; });
    return report.findings;
}

MadeList makeList(std::string_view text, const Category &category) {
    Report report;
    std::vector<Entry> entries;
    int lineNumber = 0;
    std::size_t start = 0;
    // Skipped, or it would become part of the first word.
    if (text.substr(0, 3) == "\xEF\xBB\xBF") start = 3;  // a byte order mark
    while (start < text.size()) {
        std::size_t end = text.find(lineFeed, start);
        if (end == std::string_view::npos) end = text.size();
        std::string_view line = text.substr(start, end - start);
        start = end + 1;
        ++lineNumber;
        if (!line.empty() && line.back() == carriageReturn) line.remove_suffix(1);
        std::string_view content = trimmed(line);
        // Such lines take no entry number but are still counted in lineNumber, so findings match
        // what an editor shows.
        if (content.empty() || content.front() == '#') continue;
        // A tab wins over a colon even if the colon comes first, so with a tab both fields may
        // hold colons. Without one the first colon splits, and later ones stay in the clue.
        std::size_t split = content.find('\t');
        if (split == std::string_view::npos) split = content.find(':');
        if (split == std::string_view::npos) {
            report.error(lineNumber, "no tab or colon between the word and the clue");
            continue;
        }
        int number = static_cast<int>(entries.size()) + 1;
        if (number > entriesPerList) {
            if (number == entriesPerList + 1) {
                report.error(lineNumber,
                             "the game reads 100 entries: this line and those "
                             "after it would never be asked");
            }
            // An empty placeholder keeps the numbering going, so the finding above appears only
            // for the first surplus line. The placeholders are cut off again after the loop.
            entries.push_back({number, {}, {}, lineNumber, lineNumber});
            continue;
        }
        // Trimmed after the conversion, which makes a no-break space a blank.
        std::string word = toGameCharacters(content.substr(0, split), lineNumber, "word", report);
        std::string clue = toGameCharacters(content.substr(split + 1), lineNumber, "clue", report);
        entries.push_back({number, std::string(trimmed(word)), std::string(trimmed(clue)),
                           lineNumber, lineNumber});
    }
    if (entries.size() > std::size_t(entriesPerList)) entries.resize(entriesPerList);
    int count = static_cast<int>(entries.size());
    if (count < category.drawRange) {
        int missing = category.drawRange - count;
        report.error(0, "the text holds " + plural(std::size_t(count), "entry", "entries") +
                            ", but questions of \"" + std::string(category.displayName) +
                            "\" are drawn from entries 1-" + std::to_string(category.drawRange) +
                            ": " + std::to_string(missing) + " more " +
                            (missing == 1 ? "is" : "are") + " needed");
    }
    for (Entry &e : entries) {
        // A line that is all word or all clue is one of the fields missing.
        if (e.word.empty() && e.clue.empty()) e.clue = " ";
    }
    checkEntries(entries, category, report);
    std::stable_sort(report.findings.begin(), report.findings.end(),
                     [](const Finding &a, const Finding &b) { return a.line < b.line; });

    MadeList made;
    made.findings = std::move(report.findings);
    // With an error the bytes stay empty and only the findings are returned.
    if (hasErrors(made.findings)) return made;
    // Writes every entry place, using empty pairs of lines after the last entry. Those lie beyond
    // the draw range, since a shorter text has already ended in an error above.
    for (int k = 1; k <= entriesPerList; ++k) {
        if (k <= count) {
            made.bytes += entries[k - 1].word + "\r\n" + entries[k - 1].clue + "\r\n";
        } else {
            made.bytes += "\r\n\r\n";
        }
    }
    return made;
}

}  // namespace wordcheck
