// The settings-file step: defaults without "xvoc.ini", the file's settings
// with it, and the settings written back when they change.
#include "setup/settings_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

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

bool readThisRun = false;      // the file gave the settings at a board game of this run
StoredSettings startSettings;  // as the board game started, after its command line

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

}  // namespace

void initBoardSettings() {
    std::string path = platform::FSearch(settingsFileName, "");
    if (path.empty()) {
        reportIfNotAFile();
        useSettings(StoredSettings{});
        game::setComfortsChosenInFile(false);
        readThisRun = false;
        return;
    }
    if (readThisRun) return;  // the settings carry over from the last board game
    readThisRun = true;
    std::string text;
    std::string problem = detail::readSettingsFile(path, text);
    if (!problem.empty()) {
        report(problem, "the default settings are used");
        useSettings(StoredSettings{});
        game::setComfortsChosenInFile(false);
        return;
    }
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
    startSettings = gameStoredSettings();
}

void saveBoardSettings() {
    std::string path = platform::FSearch(settingsFileName, "");
    if (path.empty()) return;
    StoredSettings settings = gameStoredSettings();
    SettingsKeys changed = differingKeys(startSettings, settings);
    std::string text;
    std::string problem = detail::readSettingsFile(path, text);
    if (!problem.empty()) {
        if (changed.any()) report(problem, "the settings are not saved");
        return;
    }
    std::string rewritten = rewriteSettings(text, settings, changed);
    if (rewritten == text) return;
    if (rewritten.size() > settingsFileLimit) {
        report("it would grow larger than 64 KiB", "the settings are not saved");
        return;
    }
    problem = detail::replaceSettingsFile(path, rewritten);
    if (!problem.empty())
        report("cannot be written (" + problem + ")", "the settings are not saved");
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
