// The files a resident driver lives by: its own program file, its runtime
// directory and its socket. When one of them is removed or replaced (the
// package was removed or upgraded, the user logged out) the driver ends.
#pragma once

#include <sys/types.h>

#include <string>
#include <vector>

namespace fmdriver {

class FileWatch {
public:
    // Remembers which file each of PATHS is now and watches their
    // directories with inotify.
    explicit FileWatch(const std::vector<std::string> &paths);
    ~FileWatch();
    FileWatch(const FileWatch &) = delete;
    FileWatch &operator=(const FileWatch &) = delete;

    // Readable when something changed in a watched directory; -1 without
    // inotify, when the caller looks again after pollTimeoutMs.
    int fd() const { return inotify_; }
    int pollTimeoutMs() const { return inotify_ >= 0 ? -1 : recheckMs; }

    // Takes the pending events; true while every path still names the file
    // it named at the start.
    bool intact();

    static constexpr int recheckMs = 500;

private:
    struct Watched {
        std::string path;
        dev_t device;
        ino_t inode;
    };
    std::vector<Watched> files_;
    int inotify_ = -1;
};

// The path of the running program (its real file, links resolved).
std::string ownProgramPath();

}  // namespace fmdriver
