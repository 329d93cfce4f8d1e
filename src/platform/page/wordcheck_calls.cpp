// The word-list checks for the page: a small program of its own beside the
// game, so that the page can check a list whether a game runs or not. The
// page passes a file's bytes and reads the findings and the list as the game
// reads it.
#include <string>

#include "wordcheck/wordcheck.h"

namespace {

std::string findings;  // one a line: LINE TAB "error" or "warning" TAB message
std::string made;      // the list in the game's format; empty after errors

}  // namespace

extern "C" {

// Checks SIZE bytes at DATA as the list of CATEGORY (1-8): a file in the
// game's format, or with PLAIN a text of "word<TAB>clue" or "word: clue"
// lines made into one. Returns 1 when no error was found, 0 when one was,
// -1 for a category that is none.
int verbora_words_run(int category, int plain, const char *data, int size) {
    findings.clear();
    made.clear();
    const auto &all = wordcheck::categories();
    if (category < 1 || category > static_cast<int>(all.size()) || size < 0) return -1;
    const wordcheck::Category &chosen = all[static_cast<std::size_t>(category - 1)];
    std::string_view bytes(data, static_cast<std::size_t>(size));
    std::vector<wordcheck::Finding> found;
    if (plain) {
        wordcheck::MadeList list = wordcheck::makeList(bytes, chosen);
        found = std::move(list.findings);
        made = std::move(list.bytes);
    } else {
        found = wordcheck::checkList(bytes, chosen);
        if (!wordcheck::hasErrors(found)) made.assign(bytes);
    }
    for (const wordcheck::Finding &f : found) {
        findings += std::to_string(f.line);
        findings += f.severity == wordcheck::Severity::error ? "\terror\t" : "\twarning\t";
        findings += f.message;
        findings += '\n';
    }
    return wordcheck::hasErrors(found) ? 0 : 1;
}

const char *verbora_words_findings() {
    return findings.c_str();
}

const char *verbora_words_made() {
    return made.data();
}

int verbora_words_made_size() {
    return static_cast<int>(made.size());
}

}  // extern "C"
