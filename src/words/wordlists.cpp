// Reading the category word lists.
#include "words/wordlists.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <string>

#include "platform/dos/console.h"

namespace words {

std::array<WordList, categoryCount + 1> wordLists;
std::array<platform::Text<categoryNameLength>, categoryCount + 1> categoryNames;

namespace {

constexpr char carriageReturn = '\r';
constexpr char lineFeed = '\n';
constexpr char endOfData = 0x1A;  // Ctrl-Z

// The run-time library's I/O error numbers.
constexpr int ioFileNotFound = 2;
constexpr int ioPathNotFound = 3;
constexpr int ioTooManyFiles = 4;
constexpr int ioAccessDenied = 5;
constexpr int ioDiskReadError = 100;

// A list file is a few kilobytes; reading stops here so that a huge or
// endless file cannot stall the start.
constexpr std::size_t readLimit = 1 << 20;

constexpr std::array<std::string_view, categoryCount + 1> fileNames = {
    "", "f3.001", "f41.001", "f42.001", "f43.001", "f44.001", "f45.001", "f5.001", "f6.001"};

constexpr std::array<std::string_view, categoryCount + 1> displayNames = {"",
                                                                          "3 letter words",
                                                                          "4 letter words 1",
                                                                          "4 letter words 2",
                                                                          "4 letter words 3",
                                                                          "4 letter words 4",
                                                                          "4 letter words 5",
                                                                          "5 letter words",
                                                                          "6 letter words"};

// Reads a text file line by line as the run-time library's text files do.
class LineReader {
public:
    explicit LineReader(std::string_view bytes) : bytes_(bytes) {}

    // The next line, cut to MAXCHARS; the rest of the line is skipped.
    std::string_view next(std::size_t maxChars) {
        std::size_t start = pos_;
        while (pos_ < bytes_.size() && !endsLine(bytes_[pos_])) ++pos_;
        std::string_view line = bytes_.substr(start, pos_ - start);
        skipLineEnd();
        return line.substr(0, maxChars);
    }

private:
    static bool endsLine(char c) { return c == carriageReturn || c == endOfData; }

    void skipLineEnd() {
        if (pos_ >= bytes_.size() || bytes_[pos_] == endOfData) return;  // nothing more is read
        ++pos_;
        if (pos_ < bytes_.size() && bytes_[pos_] == lineFeed) ++pos_;
    }

    std::string_view bytes_;
    std::size_t pos_ = 0;
};

int ioErrorFromErrno(int error) {
    switch (error) {
        case ENOENT:
            return ioFileNotFound;
        case ENOTDIR:
        case ENAMETOOLONG:
        case ELOOP:
            return ioPathNotFound;
        case EMFILE:
        case ENFILE:
            return ioTooManyFiles;
        case EACCES:
        case EPERM:
        case EISDIR:
            return ioAccessDenied;
        default:
            return ioDiskReadError;
    }
}

// The bytes of file NAME (at most readLimit of them); 0 or the I/O error. The
// file is opened without blocking, so a pipe with no writer reads as empty.
int readListFile(std::string_view name, std::string &bytes) {
    bytes.clear();
    int fd = ::open(std::string(name).c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return ioErrorFromErrno(errno);
    int error = 0;
    char chunk[4096];
    while (bytes.size() < readLimit) {
        ssize_t got = ::read(fd, chunk, sizeof chunk);
        if (got < 0 && errno == EINTR) continue;
        if (got < 0 && errno != EAGAIN) error = ioErrorFromErrno(errno);
        if (got <= 0) break;
        bytes.append(chunk, static_cast<std::size_t>(got));
    }
    if (::close(fd) != 0 && error == 0) error = ioErrorFromErrno(errno);
    if (bytes.size() > readLimit) bytes.resize(readLimit);
    return error;
}

}  // namespace

std::string_view wordListFileName(uint8_t category) {
    if (category < 1 || category > categoryCount) return {};
    return fileNames[category];
}

void parseWordList(std::string_view bytes, WordList &list) {
    LineReader reader(bytes);
    for (int k = 1; k <= entriesPerList; ++k) {
        list[k].word = reader.next(wordLength);
        list[k].clue = reader.next(clueLength);
    }
}

void loadWordLists() {
    std::string bytes;
    for (uint8_t category = 1; category <= categoryCount; ++category) {
        int error = readListFile(fileNames[category], bytes);
        if (error != 0) platform::RunError(error);
        parseWordList(bytes, wordLists[category]);
    }
}

void loadCategoryNames() {
    for (uint8_t category = 1; category <= categoryCount; ++category) {
        categoryNames[category] = displayNames[category];
    }
}

}  // namespace words
