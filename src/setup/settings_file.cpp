// The settings-file step: defaults without "xvoc.ini", the file's settings
// with it, and the settings written back when they change.
#include "setup/settings_file.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>
#if __has_include(<linux/fs.h>)
#include <linux/fs.h>
#endif

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "game/comforts.h"
#include "game/state.h"
#include "platform/dos/dos.h"
#include "setup/settings_format.h"
#include "widgets/textentry.h"

namespace setup {

static_assert(storedNameLength == widgets::playerNameLimit);
static_assert(storedPlayers == game::maxPlayers);

namespace {

bool readThisRun = false;  // the file gave the settings at a board game of this run
// What the file holds, as far as this game knows: the settings as the board
// game started (after its command line, which counts for one run only), then
// what each save wrote. A save writes what differs from it.
StoredSettings savedSettings;
bool unwritableReported = false;  // a file we may not write is reported once

constexpr std::string_view byteOrderMark = "\xEF\xBB\xBF";
constexpr int lockWaitMs = 2000;  // another game's save is waited for this long

StoredSettings gameStoredSettings() {
    const game::GameSettings &current = game::gameSettings;
    StoredSettings settings;
    settings.soundOn = current.soundOn;
    settings.trueOrFalse = current.trueOrFalse;
    settings.playerCount = current.playerCount;
    for (int player = 1; player <= storedPlayers; ++player) {
        settings.playerNames[player] = current.playerNames[player];
    }
    return settings;
}

void useSettings(const StoredSettings &settings) {
    game::GameSettings &current = game::gameSettings;
    current.soundOn = settings.soundOn;
    current.trueOrFalse = settings.trueOrFalse;
    current.playerCount = settings.playerCount;
    for (int player = 1; player <= storedPlayers; ++player) {
        current.playerNames[player] = settings.playerNames[player];
    }
}

// One line on standard error; the game's screen stays as it is.
void report(std::string_view problem, std::string_view outcome) {
    std::fprintf(stderr, "%.*s: %.*s; %.*s\n", static_cast<int>(settingsFileName.size()),
                 settingsFileName.data(), static_cast<int>(problem.size()), problem.data(),
                 static_cast<int>(outcome.size()), outcome.data());
    std::fflush(stderr);
}

// Something named like the settings file that is not a regular file counts
// as absent; say so, since the player may have meant it to be one.
void reportIfNotAFile() {
    struct stat status {};
    std::string name(settingsFileName);
    if (::lstat(name.c_str(), &status) == 0) {
        report("not a regular file", "the default settings are used");
    }
}

class Descriptor {
public:
    explicit Descriptor(int fd) : fd_(fd) {}
    Descriptor(const Descriptor &) = delete;
    Descriptor &operator=(const Descriptor &) = delete;
    ~Descriptor() {
        if (fd_ >= 0) ::close(fd_);
    }
    int get() const { return fd_; }
    int release() {
        int fd = fd_;
        fd_ = -1;
        return fd;
    }

private:
    int fd_;
};

std::string systemError() {
    return std::strerror(errno);
}

bool writeAll(int fd, std::string_view text) {
    while (!text.empty()) {
        ssize_t n = ::write(fd, text.data(), text.size());
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        text.remove_prefix(static_cast<std::size_t>(n));
    }
    return true;
}

// The file a link at PATH points to, so that the rename replaces the file and
// keeps the link; PATH itself when it is no link.
std::string resolvedTarget(const std::string &path, std::string &problem) {
    struct stat status {};
    if (::lstat(path.c_str(), &status) != 0) {
        problem = systemError();
        return {};
    }
    if (!S_ISLNK(status.st_mode)) return path;
    char *real = ::realpath(path.c_str(), nullptr);
    if (real == nullptr) {
        problem = systemError();
        return {};
    }
    std::string target(real);
    std::free(real);
    return target;
}

std::string directoryOf(const std::string &path) {
    std::size_t slash = path.rfind('/');
    if (slash == std::string::npos) return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

// The rename is durable once the directory itself is synced.
void syncDirectory(const std::string &directory) {
    int fd = ::open(directory.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return;
    ::fsync(fd);
    ::close(fd);
}

// Takes a byte-order mark off the front of TEXT (an editor may have put one
// there); answers whether there was one.
bool takeByteOrderMark(std::string &text) {
    if (text.compare(0, byteOrderMark.size(), byteOrderMark) != 0) return false;
    text.erase(0, byteOrderMark.size());
    return true;
}

// Why the file at TARGET may not be written, or an empty text: the rename
// would replace it whatever its mode, owner or flags, and split its links.
std::string whyNotWritable(const std::string &target) {
    Descriptor file(::open(target.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
    if (file.get() < 0) return systemError();
    struct stat status {};
    if (::fstat(file.get(), &status) != 0) return systemError();
    if (status.st_uid != ::geteuid()) return "it belongs to another user";
    if (!(status.st_mode & S_IWUSR)) return "it is read-only";
#ifdef FS_IOC_GETFLAGS
    int flags = 0;
    if (::ioctl(file.get(), FS_IOC_GETFLAGS, &flags) == 0 &&
        (flags & (FS_IMMUTABLE_FL | FS_APPEND_FL))) {
        return "it is immutable";
    }
#endif
    return {};
}

// The save's lock: flock on ".xvoc.ini.lock" beside the file, so that two
// games saving at once read, change and rename one after the other. The lock
// file is removed by whoever holds it; one taken on a file removed meanwhile
// is taken again on the new one.
class SaveLock {
public:
    SaveLock() = default;
    SaveLock(const SaveLock &) = delete;
    SaveLock &operator=(const SaveLock &) = delete;
    ~SaveLock() {
        if (fd_ < 0) return;
        ::unlink(path_.c_str());
        ::close(fd_);
    }

    // Empty when taken, else why not (within lockWaitMs).
    std::string take(const std::string &directory) {
        path_ = directory + "/." + std::string(settingsFileName) + ".lock";
        for (int waited = 0;; waited += 10) {
            int fd =
                ::open(path_.c_str(),
                       O_RDWR | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC, 0600);
            if (fd < 0) return systemError();
            struct stat held {};
            struct stat named {};
            if (::fstat(fd, &held) != 0 || !S_ISREG(held.st_mode)) {
                ::close(fd);
                return "its lock file is not a regular file";
            }
            if (::flock(fd, LOCK_EX | LOCK_NB) == 0) {
                if (::lstat(path_.c_str(), &named) == 0 && named.st_dev == held.st_dev &&
                    named.st_ino == held.st_ino) {
                    fd_ = fd;
                    return {};
                }
                ::close(fd);  // removed by the game before: take the new one
                continue;
            }
            ::close(fd);
            if (errno != EWOULDBLOCK) return systemError();
            if (waited >= lockWaitMs) return "another game is saving it";
            ::usleep(10 * 1000);
        }
    }

private:
    int fd_ = -1;
    std::string path_;
};

// Temporary files of an earlier save of ours that was cut short, left beside
// the file: while the lock is held no save of ours is under way.
void removeStaleTemporaries(const std::string &directory) {
    const std::string prefix = "." + std::string(settingsFileName) + ".";
    constexpr std::size_t suffixLength = 6;  // mkostemp's XXXXXX
    DIR *listing = ::opendir(directory.c_str());
    if (listing == nullptr) return;
    while (dirent *entry = ::readdir(listing)) {
        std::string_view name = entry->d_name;
        if (name.size() != prefix.size() + suffixLength || name.substr(0, prefix.size()) != prefix)
            continue;
        std::string_view suffix = name.substr(prefix.size());
        bool generated = std::all_of(suffix.begin(), suffix.end(), [](char c) {
            return std::isalnum(static_cast<unsigned char>(c)) != 0;
        });
        struct stat status {};
        if (!generated ||
            ::fstatat(::dirfd(listing), entry->d_name, &status, AT_SYMLINK_NOFOLLOW) != 0 ||
            !S_ISREG(status.st_mode) || status.st_uid != ::geteuid()) {
            continue;
        }
        ::unlinkat(::dirfd(listing), entry->d_name, 0);
    }
    ::closedir(listing);
}

}  // namespace

void initBoardSettings() {
    std::string path = platform::FSearch(settingsFileName, "");
    if (path.empty()) {
        reportIfNotAFile();
        useSettings(StoredSettings{});
        game::setComfortsChosenInFile(false);
        readThisRun = false;
        unwritableReported = false;
        return;
    }
    if (readThisRun) return;  // the settings carry over from the last board game
    readThisRun = true;
    unwritableReported = false;
    std::string text;
    std::string problem = detail::readSettingsFile(path, text);
    if (!problem.empty()) {
        report(problem, "the default settings are used");
        useSettings(StoredSettings{});
        game::setComfortsChosenInFile(false);
        return;
    }
    takeByteOrderMark(text);
    useSettings(parseSettings(text));
    game::setComfortsChosenInFile(comfortChosen(text));
}

void readComfortChoice() {
    std::string path = platform::FSearch(settingsFileName, "");
    std::string text;
    bool readable = !path.empty() && detail::readSettingsFile(path, text).empty();
    game::setComfortsChosenInFile(readable && comfortChosen(text));
}

void noteBoardStart() {
    savedSettings = gameStoredSettings();
}

void saveBoardSettings() {
    std::string path = platform::FSearch(settingsFileName, "");
    if (path.empty()) return;
    StoredSettings settings = gameStoredSettings();
    SettingsKeys changed = differingKeys(savedSettings, settings);
    auto notSaved = [&](const std::string &problem) {
        if (changed.any()) report(problem, "the settings are not saved");
    };
    std::string problem;
    std::string target = resolvedTarget(path, problem);
    if (target.empty()) return notSaved(problem);
    SaveLock lock;
    problem = lock.take(directoryOf(target));
    if (!problem.empty()) return notSaved("cannot be written (" + problem + ")");
    removeStaleTemporaries(directoryOf(target));
    std::string text;
    problem = detail::readSettingsFile(path, text);
    if (!problem.empty()) return notSaved(problem);
    bool marked = takeByteOrderMark(text);
    std::string rewritten = rewriteSettings(text, settings, changed);
    if (rewritten == text) {
        savedSettings = settings;
        return;
    }
    if (marked) rewritten.insert(0, byteOrderMark);
    if (rewritten.size() > settingsFileLimit) {
        return notSaved("it would grow larger than 64 KiB");
    }
    problem = whyNotWritable(target);
    if (!problem.empty()) {
        // Left as it is; the game goes on with its settings in memory.
        if (!unwritableReported) notSaved("cannot be written (" + problem + ")");
        unwritableReported = true;
        return;
    }
    problem = detail::replaceSettingsFile(path, rewritten);
    if (!problem.empty()) return notSaved("cannot be written (" + problem + ")");
    savedSettings = settings;
}

}  // namespace setup

namespace setup::detail {

std::string readSettingsFile(const std::string &path, std::string &text) {
    text.clear();
    // Non-blocking, so that a FIFO put in the file's place cannot hold the game.
    Descriptor file(::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
    if (file.get() < 0) return systemError();
    struct stat status {};
    if (::fstat(file.get(), &status) != 0) return systemError();
    if (!S_ISREG(status.st_mode)) return "not a regular file";
    constexpr std::string_view tooLarge = "larger than 64 KiB";
    if (status.st_size > static_cast<off_t>(settingsFileLimit)) return std::string(tooLarge);
    char buffer[4096];
    for (;;) {
        ssize_t n = ::read(file.get(), buffer, sizeof buffer);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return systemError();
        if (n == 0) return {};
        text.append(buffer, static_cast<std::size_t>(n));
        if (text.size() > settingsFileLimit) {
            text.clear();
            return std::string(tooLarge);
        }
    }
}

std::string replaceSettingsFile(const std::string &path, std::string_view text) {
    std::string problem;
    std::string target = resolvedTarget(path, problem);
    if (target.empty()) return problem;
    struct stat status {};
    mode_t mode = ::stat(target.c_str(), &status) == 0 ? status.st_mode & 0777 : 0644;

    std::string directory = directoryOf(target);
    std::string temporary = directory + "/." + std::string(settingsFileName) + ".XXXXXX";
    Descriptor file(::mkostemp(temporary.data(), O_CLOEXEC));
    if (file.get() < 0) return systemError();
    bool written =
        writeAll(file.get(), text) && ::fchmod(file.get(), mode) == 0 && ::fsync(file.get()) == 0;
    if (written) written = ::close(file.release()) == 0;
    if (!written || ::rename(temporary.c_str(), target.c_str()) != 0) {
        problem = systemError();
        ::unlink(temporary.c_str());
        return problem;
    }
    syncDirectory(directory);
    return {};
}

}  // namespace setup::detail
