// Watching the files a resident driver lives by.
#include "fmdriver/watch.h"

#include <limits.h>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

namespace fmdriver {

namespace {

// A name removed, renamed or put in its place, and the directory itself going
// (removed, renamed, or its file system unmounted at logout).
constexpr uint32_t directoryEvents =
    IN_DELETE | IN_MOVED_FROM | IN_MOVED_TO | IN_DELETE_SELF | IN_MOVE_SELF | IN_ONLYDIR;

std::string directoryOf(const std::string &path) {
    size_t slash = path.rfind('/');
    if (slash == std::string::npos) return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

}  // namespace

FileWatch::FileWatch(const std::vector<std::string> &paths) {
    inotify_ = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    for (const std::string &path : paths) {
        struct stat st {};
        if (lstat(path.c_str(), &st) != 0) continue;
        files_.push_back({path, st.st_dev, st.st_ino});
        if (inotify_ >= 0 &&
            inotify_add_watch(inotify_, directoryOf(path).c_str(), directoryEvents) < 0) {
            // Out of watches: look again on a timer instead.
            close(inotify_);
            inotify_ = -1;
        }
    }
}

FileWatch::~FileWatch() {
    if (inotify_ >= 0) close(inotify_);
}

bool FileWatch::intact() {
    if (inotify_ >= 0) {
        alignas(inotify_event) char events[4096];
        while (read(inotify_, events, sizeof events) > 0) {
        }
    }
    for (const Watched &file : files_) {
        struct stat st {};
        if (lstat(file.path.c_str(), &st) != 0 || st.st_dev != file.device ||
            st.st_ino != file.inode) {
            return false;
        }
    }
    return true;
}

std::string ownProgramPath() {
    char path[PATH_MAX];
    ssize_t length = readlink("/proc/self/exe", path, sizeof path - 1);
    if (length <= 0) return {};
    return std::string(path, static_cast<size_t>(length));
}

}  // namespace fmdriver
