// DOS services: interrupt dispatch, environment, file search, child programs
// and memory blocks in the conventional-memory arena.
#include "platform/dos/dos.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <new>
#include <vector>

#include "platform/backend/backend.h"
#include "platform/dos/dos_internal.h"
#include "platform/dos/machine.h"
#include "platform/dos/memory_internal.h"
#include "platform/dos/vectors_internal.h"

namespace platform {

// Serves interrupt calls and file lookups, runs child programs and hands out zeroed memory by
// segment number. Exec leaves its outcome in two globals: DosError says whether the program could
// be started, and lastExitCode, read through DosExitCode, how it ended. The arena behind the
// memory blocks is mapped on first need; AllocateBlock records a block in an ordered map, and the
// later calls find it there by its segment. The block functions return their error codes and leave
// DosError alone.
int DosError = 0;

namespace {

int lastExitCode = 0;
// resetMachine leaves this count alone, so it runs on from process start.
int swapCount = 0;

// stat follows symbolic links, so a link to a file counts; a directory of that name does not.
bool isRegularFile(const std::string &path) {
    struct stat info {};
    return ::stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode);
}

// Both ';' and ':' separate entries and empty entries are dropped: "a;;b:c" gives a, b, c. The
// views point into LIST, so its text must outlive them.
std::vector<std::string_view> splitDirectories(std::string_view list) {
    std::vector<std::string_view> directories;
    while (!list.empty()) {
        std::size_t end = list.find_first_of(";:");
        std::string_view directory = list.substr(0, end);
        if (!directory.empty()) directories.push_back(directory);
        if (end == std::string_view::npos) break;
        list.remove_prefix(end + 1);
    }
    return directories;
}

// DIRECTORY must not be empty, because back() reads its last character; splitDirectories keeps
// that rule.
std::string joinPath(std::string_view directory, std::string_view name) {
    std::string path(directory);
    if (path.back() != '/') path += '/';
    path += name;
    return path;
}

// Splits on spaces and tabs only; quotes have no special meaning, so a quoted phrase with a space
// becomes two words.
std::vector<std::string> splitArguments(std::string_view text) {
    std::vector<std::string> words;
    std::size_t i = 0;
    while (i < text.size()) {
        while (i < text.size() && (text[i] == ' ' || text[i] == '\t')) ++i;
        std::size_t start = i;
        while (i < text.size() && text[i] != ' ' && text[i] != '\t') ++i;
        if (i > start) words.emplace_back(text.substr(start, i - start));
    }
    return words;
}

int dosErrorFromErrno(int error) {
    switch (error) {
        case ENOENT:
        case ENOTDIR:
        case ENAMETOOLONG:
        case ELOOP:
            return 2;
        case ENOMEM:
        case E2BIG:
        case EAGAIN:
            return 8;
        case ENOEXEC:
            return 11;
        default:
            return 5;
    }
}

// In the child: exec, or report errno through the pipe and leave. Only
// async-signal-safe calls here: the argument vector is built before the fork.
[[noreturn]] void execChild(const char *path, char *const *argv, int reportFd) {
    ::signal(SIGPIPE, SIG_DFL);  // the window backend ignores it; the child starts afresh
    ::execv(path, argv);
    // Reached only when execv failed. errno is saved first because the write may change it.
    int error = errno;
    ssize_t written = ::write(reportFd, &error, sizeof error);
    (void)written;
    ::_exit(127);
}

// Gives the exit status, or 128 plus the signal number for a killed child: signal 9 gives 137. A
// wait interrupted by a signal is taken up again.
int waitForChild(pid_t child) {
    int status = 0;
    while (::waitpid(child, &status, 0) < 0) {
        if (errno != EINTR) return 0;
    }
    if (WIFEXITED(status)) return WEXITSTATUS(status);
    if (WIFSIGNALED(status)) return 128 + WTERMSIG(status);
    return 0;
}

// The exec error the child reported, or 0 once the pipe closes on a successful exec.
int readExecError(int reportFd) {
    int error = 0;
    ssize_t got;
    do {
        got = ::read(reportFd, &error, sizeof error);
    } while (got < 0 && errno == EINTR);
    return got == static_cast<ssize_t>(sizeof error) ? error : 0;
}

}  // namespace

void Intr(uint8_t interruptNo, Registers &regs) {
    if (interruptNo == 0x10) {
        detail::videoBiosService(regs);
    } else if (interruptNo == 0x33) {
        detail::mouseService(regs);
    } else if (interruptNo >= 0x80 && interruptNo <= 0xBF) {
        detail::callVector(interruptNo, regs);
    }
}

std::string GetEnv(std::string_view name) {
    const char *value = std::getenv(std::string(name).c_str());
    return value ? value : "";
}

// The path as given is tried before the directories, and a hit there is returned unchanged. After
// that the first directory in list order wins.
std::string FSearch(std::string_view path, std::string_view dirList) {
    if (path.empty()) return "";
    std::string name(path);
    if (isRegularFile(name)) return name;
    for (std::string_view directory : splitDirectories(dirList)) {
        std::string candidate = joinPath(directory, name);
        if (isRegularFile(candidate)) return candidate;
    }
    return "";
}

// Works on the text alone: the file need not exist and links are not resolved. With /home/u as
// current directory, "a/../b" gives /home/u/b.
std::string FExpand(std::string_view path) {
    std::error_code error;
    std::filesystem::path absolute = std::filesystem::absolute(std::string(path), error);
    if (error) return std::string(path);
    return absolute.lexically_normal().string();
}

void SwapVectors() {
    ++swapCount;
}

// The pipe tells a failed start from a program that ran: its write end closes by itself on a
// successful exec, while a failed one sends errno first. A failed start sets DosError and leaves
// the exit code 0.
void Exec(std::string_view path, std::string_view commandLine) {
    DosError = 0;
    lastExitCode = 0;
    // A resident program the transport starts on its own runs without a
    // child process.
    if (detail::runOnTransport(path, commandLine, lastExitCode)) return;
    std::string program(path);
    std::vector<std::string> arguments{program};
    for (auto &word : splitArguments(commandLine)) arguments.push_back(std::move(word));
    // These pointers lead into the strings of ARGUMENTS, which must not change from here until the
    // exec.
    std::vector<char *> argv;
    for (auto &argument : arguments) argv.push_back(argument.data());
    argv.push_back(nullptr);

    int report[2];
    if (::pipe2(report, O_CLOEXEC) != 0) {
        DosError = 8;
        return;
    }
    // Flushed before the fork so that output already buffered here appears ahead of the child's.
    std::fflush(nullptr);
    pid_t child = ::fork();
    if (child < 0) {
        ::close(report[0]);
        ::close(report[1]);
        DosError = 8;
        return;
    }
    if (child == 0) {
        ::close(report[0]);
        execChild(program.c_str(), argv.data(), report[1]);
    }
    ::close(report[1]);
    // The parent's write end must be closed by now, or this read would never see the end of the
    // pipe and would hang.
    int execError = readExecError(report[0]);
    ::close(report[0]);
    // Waited for even after a failed exec, so that no zombie process remains.
    int exitCode = waitForChild(child);
    if (execError != 0) {
        DosError = dosErrorFromErrno(execError);
        return;
    }
    lastExitCode = exitCode;
}

int DosExitCode() {
    return lastExitCode;
}

// ---- Memory blocks.

namespace {

constexpr uint16_t firstSegment = 0x1000;
constexpr std::size_t arenaParagraphs = 0x9000;  // segments 0x1000-0x9FFF, below video memory
constexpr std::size_t arenaBytes = arenaParagraphs * 16;

struct Arena {
    int fd = -1;
    uint8_t *base = nullptr;
    bool failed = false;
    // Blocks never overlap, and the map's ascending order is what findGap relies on.
    std::map<std::size_t, std::size_t> blocks;  // first paragraph -> paragraphs
};

Arena &arena() {
    static Arena current;
    return current;
}

// Maps the arena once. A failure is remembered, so later calls fail at once without another
// attempt.
bool mapArena() {
    Arena &memory = arena();
    if (memory.base) return true;
    if (memory.failed) return false;
#ifdef __EMSCRIPTEN__
    // No other process shares the browser's memory: a plain block serves.
    memory.base = new (std::nothrow) uint8_t[arenaBytes]();
    memory.failed = memory.base == nullptr;
    return !memory.failed;
#else
    // Sealed at its size: whoever holds the descriptor (the driver writes the
    // status byte through it) can neither shrink the memory under the
    // program's mapping nor grow it.
    int fd = ::memfd_create("verbora-conventional-memory", MFD_CLOEXEC | MFD_ALLOW_SEALING);
    // The size is set before sealing, since the grow seal would refuse it afterwards; the last
    // seal bars further changes to the seals.
    if (fd >= 0 && ::ftruncate(fd, static_cast<off_t>(arenaBytes)) == 0 &&
        ::fcntl(fd, F_ADD_SEALS, F_SEAL_SHRINK | F_SEAL_GROW | F_SEAL_SEAL) == 0) {
        void *mapped = ::mmap(nullptr, arenaBytes, PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
        if (mapped != MAP_FAILED) {
            memory.fd = fd;
            memory.base = static_cast<uint8_t *>(mapped);
            return true;
        }
    }
    if (fd >= 0) ::close(fd);
    memory.failed = true;
    return false;
#endif
}

// First fit: the lowest gap of at least PARAGRAPHS.
bool findGap(std::size_t paragraphs, std::size_t &start) {
    std::size_t candidate = 0;
    for (const auto &[first, size] : arena().blocks) {
        if (first - candidate >= paragraphs) break;
        candidate = first + size;
    }
    if (candidate + paragraphs > arenaParagraphs) return false;
    start = candidate;
    return true;
}

// Matches only the segment a block starts at, not one inside it. The pointer leads into the map
// and holds until that block is erased.
const std::pair<const std::size_t, std::size_t> *heldBlock(uint16_t segment) {
    if (segment < firstSegment) return nullptr;
    auto found = arena().blocks.find(segment - firstSegment);
    return found == arena().blocks.end() ? nullptr : &*found;
}

}  // namespace

int AllocateBlock(uint32_t bytes, uint16_t &segment) {
    // Rounded up to whole paragraphs: 17 bytes take 2. Zero bytes still take 1, so that two blocks
    // never share a start. Widening first keeps the + 15 from overflowing.
    std::size_t paragraphs = std::max<std::size_t>(1, (static_cast<std::size_t>(bytes) + 15) / 16);
    std::size_t start = 0;
    if (paragraphs > arenaParagraphs || !mapArena() || !findGap(paragraphs, start)) return 8;
    arena().blocks.emplace(start, paragraphs);
    // A reused gap still holds its former owner's bytes, so the whole block is cleared.
    std::fill_n(arena().base + start * 16, paragraphs * 16, uint8_t{0});
    segment = static_cast<uint16_t>(firstSegment + start);
    return 0;
}

int FreeBlock(uint16_t segment) {
    if (!heldBlock(segment)) return 9;
    arena().blocks.erase(segment - firstSegment);
    return 0;
}

uint8_t *BlockPointer(uint16_t segment) {
    auto *block = heldBlock(segment);
    return block ? arena().base + block->first * 16 : nullptr;
}

// The rounded size, not the one asked for: a 17-byte request answers 32.
std::size_t BlockSize(uint16_t segment) {
    auto *block = heldBlock(segment);
    return block ? block->second * 16 : 0;
}

}  // namespace platform

namespace platform::detail {

// Maps the arena if need be. In the browser build there is no descriptor, so the answer stays -1.
int memoryArenaFd() {
    return mapArena() ? arena().fd : -1;
}

bool arenaOffset(FarPointer address, std::size_t &offset) {
    if (address.segment < firstSegment || !arena().base) return false;
    // Different pairs can name one byte: 0x1001:0x0005 and 0x1000:0x0015 both give 21. As the
    // address may lie inside a block, the ranges are searched instead of the map's keys.
    std::size_t linear =
        (static_cast<std::size_t>(address.segment) - firstSegment) * 16 + address.offset;
    for (const auto &[first, size] : arena().blocks) {
        if (linear >= first * 16 && linear < (first + size) * 16) {
            offset = linear;
            return true;
        }
    }
    return false;
}

// Does no check of its own: the arena must be mapped and OFFSET within it.
uint8_t *arenaByte(std::size_t offset) {
    return arena().base + offset;
}

// Forgets the blocks but keeps the mapping, so a descriptor already handed out still refers to the
// same memory.
void resetMemoryBlocks() {
    arena().blocks.clear();
}

int swapVectorsCount() {
    return swapCount;
}

void resetMachine(const std::vector<std::string> &args) {
    resetVectorsAndMemory();
    resetMemoryBlocks();
    resetVga();
    resetConsole(args);
}

}  // namespace platform::detail
