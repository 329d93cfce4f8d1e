// verbora-words: checks a word list file as the game will read it, and makes
// one from a plain text of "word<TAB>clue" or "word: clue" lines.
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>
#include <string>
#include <vector>

#include "platform/dos/program_info.h"
#include "wordcheck/wordcheck.h"

namespace {

namespace fs = std::filesystem;

// The command word picks check or make, and both settle the category before reading a file, so an
// unknown category ends the run with no file read. The whole file is then read as raw bytes and
// handed to wordcheck, which does all judging of words and clues. Its findings and the closing
// summary go to standard output, while trouble with the command or the files goes to standard
// error. Only make writes, and only once its findings hold no error.
constexpr int exitClean = 0;
constexpr int exitErrors = 1;
constexpr int exitUsage = 2;

// Sent to standard error when the command word or the number of arguments does not fit. main also
// hands it to AnswerInfoRequest as the program's help text.
const char usage[] =
    "Usage: verbora-words check FILE [CATEGORY]\n"
    "       verbora-words make TEXT OUT [CATEGORY]\n"
    "Checks a Verbora word list, or makes one from a plain text.\n"
    "\n"
    "check  reports by line number what the game would do with FILE: line ends\n"
    "       that are not CR, words or clues that will be cut, capitals or blanks\n"
    "       in a word, missing or empty entries among those questions are drawn\n"
    "       from, a word twice, a word of the wrong length, characters the game's\n"
    "       font cannot show.\n"
    "make   turns TEXT (UTF-8, one \"word<TAB>clue\" or \"word: clue\" a line;\n"
    "       blank lines and lines starting with # are skipped) into the game's\n"
    "       format in OUT, running the same checks; OUT is written only when\n"
    "       there is no error.\n"
    "\n"
    "CATEGORY is 1 to 8, a list's file name (f3.001, f41.001 ... f45.001,\n"
    "f5.001, f6.001) or its name (\"4 letter words 1\"); without it the name of\n"
    "FILE or OUT says it. Put a list into the game directory under that name\n"
    "to play it; delete it there to go back to the installed one.\n"
    "\n"
    "Exit status: 0 nothing or only warnings to report, 1 errors, 2 trouble\n"
    "with the command or the files. See verbora-words(6).\n";

void say(const std::string &text) {
    std::cerr << "verbora-words: " << text << "\n";
}

// AT is the index of the optional CATEGORY argument, and FILE supplies the name when it is absent.
// A null answer has already been reported here, so callers return exitUsage without a message of
// their own.
const wordcheck::Category *categoryFor(const std::vector<std::string> &args, std::size_t at,
                                       const std::string &file) {
    // "check f3.001" gives two arguments, so index 2 is past the end and "f3.001" itself is looked
    // up. "check my.txt 1" gives three, and "1" is looked up instead.
    std::string name = at < args.size() ? args[at] : file;
    const wordcheck::Category *category = wordcheck::findCategory(name);
    if (category == nullptr) {
        if (at < args.size()) {
            say("no category is called \"" + name + "\" (1 to 8, f3.001 ... f6.001, or a name)");
        } else {
            say("which category is " + file + " for? Name it after the file (1 to 8, f3.001 ... " +
                "f6.001, or a name such as \"4 letter words 1\")");
        }
    }
    return category;
}

// On failure the reason has been reported and false comes back. The caller should use BYTES only
// after true.
bool readFile(const std::string &path, std::string &bytes) {
    std::error_code error;
    // A path that does not exist passes this test on purpose: the open below then fails and errno
    // says why. A directory must be stopped here, because on Linux opening one for reading can
    // succeed. A link to a regular file is accepted, since both calls follow links.
    if (fs::exists(path, error) && !fs::is_regular_file(path, error)) {
        say("cannot read " + path + ": not a regular file");
        return false;
    }
    // Binary mode keeps each CR and LF as stored, which matters because line ends are among the
    // things checked.
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        say("cannot read " + path + ": " + std::strerror(errno));
        return false;
    }
    bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    if (in.bad()) {
        say("cannot read " + path);
        return false;
    }
    return true;
}

// Writes BYTES to PATH through a file beside it that then takes its place,
// so a link at PATH (the game directory links the installed lists) is
// replaced by the player's own file instead of written through.
bool writeFile(const std::string &path, const std::string &bytes) {
    fs::path target(path);
    fs::path temporary = target;
    // += lengthens the file name, so "f3.001" becomes "f3.001.new" in the same directory. Staying
    // there keeps the rename below within one file system, where it can replace the target in one
    // step.
    temporary += ".new";
    {
        std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
        out << bytes;
        // Closing flushes the last buffered bytes, so a full disk may show only now. The test of
        // the stream must therefore come after the close.
        out.close();
        if (!out) {
            say("cannot write " + temporary.string() + ": " + std::strerror(errno));
            // The error_code overload keeps a failed clean-up from throwing. The write failure is
            // already reported, so this result is dropped.
            std::error_code ignored;
            fs::remove(temporary, ignored);
            return false;
        }
    }
    std::error_code error;
    // Up to this point the old file at PATH is untouched, so a failed write or rename leaves the
    // earlier list in place.
    fs::rename(temporary, target, error);
    if (error) {
        say("cannot write " + path + ": " + error.message());
        fs::remove(temporary, error);
        return false;
    }
    return true;
}

// The findings, one a line: "FILE:LINE: error: ..." (no line for the whole file).
void print(const std::string &file, const std::vector<wordcheck::Finding> &findings) {
    for (const wordcheck::Finding &f : findings) {
        std::cout << file;
        if (f.line > 0) std::cout << ":" << f.line;
        std::cout << (f.severity == wordcheck::Severity::error ? ": error: " : ": warning: ")
                  << f.message << "\n";
    }
}

// Counts by severity for the summary lines: one error and two warnings give "1 error, 2 warnings",
// and no errors at all give "0 errors".
std::string tally(const std::vector<wordcheck::Finding> &findings) {
    std::size_t errors = 0, warnings = 0;
    for (const wordcheck::Finding &f : findings) {
        (f.severity == wordcheck::Severity::error ? errors : warnings) += 1;
    }
    auto count = [](std::size_t n, const char *what) {
        return std::to_string(n) + " " + what + (n == 1 ? "" : "s");
    };
    return count(errors, "error") + ", " + count(warnings, "warning");
}

int check(const std::vector<std::string> &args) {
    // args[0] is the command word itself, so FILE alone makes two arguments and FILE with CATEGORY
    // three.
    if (args.size() < 2 || args.size() > 3) {
        std::cerr << usage;
        return exitUsage;
    }
    const std::string &file = args[1];
    const wordcheck::Category *category = categoryFor(args, 2, file);
    if (category == nullptr) return exitUsage;
    std::string bytes;
    if (!readFile(file, bytes)) return exitUsage;
    std::vector<wordcheck::Finding> findings = wordcheck::checkList(bytes, *category);
    print(file, findings);
    if (findings.empty()) {
        std::cout << file << ": nothing to report (\"" << category->displayName << "\")\n";
        return exitClean;
    }
    std::cout << file << ": " << tally(findings) << " (\"" << category->displayName << "\")\n";
    // Warnings alone still exit with 0, so a script sees failure only when the list has real
    // errors.
    return wordcheck::hasErrors(findings) ? exitErrors : exitClean;
}

// Same flow as check, with a list built on the way. The category comes from OUT when not given,
// since OUT bears the list's name and TEXT may be called anything.
int make(const std::vector<std::string> &args) {
    if (args.size() < 3 || args.size() > 4) {
        std::cerr << usage;
        return exitUsage;
    }
    const std::string &text = args[1], &out = args[2];
    const wordcheck::Category *category = categoryFor(args, 3, out);
    if (category == nullptr) return exitUsage;
    std::string bytes;
    if (!readFile(text, bytes)) return exitUsage;
    wordcheck::MadeList made = wordcheck::makeList(bytes, *category);
    // Findings are labelled with TEXT, the file the user has to edit, not with OUT.
    print(text, made.findings);
    // Stopping before writeFile leaves an existing OUT as it was.
    if (wordcheck::hasErrors(made.findings)) {
        std::cout << text << ": " << tally(made.findings) << "; " << out << " not written\n";
        return exitErrors;
    }
    if (!writeFile(out, made.bytes)) return exitUsage;
    std::cout << out << ": made from " << text << " for \"" << category->displayName << "\"";
    // Only warnings can be left here, so the tally reads like "0 errors, 2 warnings".
    if (!made.findings.empty()) std::cout << ", " << tally(made.findings);
    std::cout << "\n";
    return exitClean;
}

}  // namespace

int main(int argc, char **argv) {
    if (platform::AnswerInfoRequest(argc, argv, "verbora-words", usage)) return exitClean;
    // Skips the program name, so args[0] is the command word. An empty list falls through to the
    // usage text below.
    std::vector<std::string> args(argv + 1, argv + argc);
    if (!args.empty() && args[0] == "check") return check(args);
    if (!args.empty() && args[0] == "make") return make(args);
    std::cerr << usage;
    return exitUsage;
}
