// Where the driver's sockets live, shared by the driver and its clients.
#include "fmdriver/protocol/protocol.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace fmdriver::protocol {

namespace {

bool setReason(std::string *reason, const std::string &text) {
    if (reason) *reason = text;
    return false;
}

// Whether the sockets of DIRECTORY have paths short enough for a Unix socket
// address.
bool holdsSocketPaths(const std::string &directory) {
    return vectorSocketPath(directory, lastVector).size() < sizeof(sockaddr_un{}.sun_path);
}

// What opening a candidate directory found.
enum class Found {
    ours,    // a directory of ours, closed to others: opened
    taken,   // the name is something else: another user's, open to others, not a directory
    failed,  // it could not be made or opened
};

// Opens PATH as a directory without following a final symlink and checks what
// was opened: ours, and closed to group and others.
Found openChecked(const std::string &path, int &fd, std::string *reason) {
    fd = ::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) {
        int error = errno;
        if (error == ENOTDIR || error == ELOOP) {
            setReason(reason, path + " is not a directory");
            return Found::taken;
        }
        setReason(reason, path + ": " + std::strerror(error));
        return Found::failed;
    }
    struct stat st {};
    const char *problem = nullptr;
    if (fstat(fd, &st) != 0) {
        setReason(reason, path + ": " + std::strerror(errno));
        ::close(fd);
        fd = -1;
        return Found::failed;
    }
    if (!S_ISDIR(st.st_mode)) {
        problem = " is not a directory";
    } else if (st.st_uid != getuid()) {
        problem = " belongs to another user";
    } else if (st.st_mode & (S_IWGRP | S_IWOTH)) {
        problem = " is writable by others";
    }
    if (!problem) return Found::ours;
    setReason(reason, path + problem);
    ::close(fd);
    fd = -1;
    return Found::taken;
}

Found makeAndOpen(const std::string &path, int &fd, std::string *reason) {
    fd = -1;
    if (mkdir(path.c_str(), 0700) != 0 && errno != EEXIST) {
        setReason(reason, path + ": " + std::strerror(errno));
        return Found::failed;
    }
    return openChecked(path, fd, reason);
}

// Where the fallback lives: $TMPDIR when it is an absolute path short enough
// for the sockets, else /tmp.
std::string fallbackDirectory() {
    std::string name = "/verbora-" + std::to_string(getuid());
    const char *tmp = std::getenv("TMPDIR");
    if (tmp && tmp[0] == '/') {
        std::string base(tmp);
        while (base.size() > 1 && base.back() == '/') base.pop_back();
        if (base == "/") base.clear();
        // Room for the private directory's suffix as well.
        if (holdsSocketPaths(base + name + "-XXXXXX")) return base + name;
    }
    return "/tmp" + name;
}

constexpr std::size_t privateSuffixLength = 7;  // "-XXXXXX"

// The first (by name) private directory of ours beside FALLBACK.
int findPrivate(const std::string &fallback, std::string &found) {
    std::size_t slash = fallback.rfind('/');
    std::string base = slash == 0 ? "/" : fallback.substr(0, slash);
    std::string prefix = fallback.substr(slash + 1) + "-";
    std::vector<std::string> names;
    if (DIR *listing = opendir(base.c_str())) {
        while (dirent *entry = readdir(listing)) {
            std::string name = entry->d_name;
            if (name.size() == prefix.size() + privateSuffixLength - 1 &&
                name.compare(0, prefix.size(), prefix) == 0) {
                names.push_back(name);
            }
        }
        closedir(listing);
    }
    std::sort(names.begin(), names.end());
    for (const std::string &name : names) {
        std::string path = (base == "/" ? "" : base) + "/" + name;
        int fd = -1;
        if (openChecked(path, fd, nullptr) == Found::ours) {
            found = path;
            return fd;
        }
    }
    return -1;
}

// The private directory beside FALLBACK: the one already made, else a new one.
// Two programs making one at once both end up with the first by name.
int openPrivate(const std::string &fallback, std::string &found, std::string *reason) {
    int fd = findPrivate(fallback, found);
    if (fd >= 0) return fd;
    std::string pattern = fallback + "-XXXXXX";
    if (!mkdtemp(pattern.data())) {
        setReason(reason, pattern + ": " + std::strerror(errno));
        return -1;
    }
    fd = findPrivate(fallback, found);
    if (found != pattern) rmdir(pattern.c_str());
    if (fd < 0) setReason(reason, pattern + " cannot be used");
    return fd;
}

}  // namespace

RuntimeDirectory::RuntimeDirectory(RuntimeDirectory &&other) noexcept
    : fd_(std::exchange(other.fd_, -1)),
      path_(std::move(other.path_)),
      viaDescriptor_(std::move(other.viaDescriptor_)) {}

RuntimeDirectory &RuntimeDirectory::operator=(RuntimeDirectory &&other) noexcept {
    if (this != &other) {
        if (fd_ >= 0) ::close(fd_);
        fd_ = std::exchange(other.fd_, -1);
        path_ = std::move(other.path_);
        viaDescriptor_ = std::move(other.viaDescriptor_);
    }
    return *this;
}

RuntimeDirectory::~RuntimeDirectory() {
    if (fd_ >= 0) ::close(fd_);
}

RuntimeDirectory RuntimeDirectory::open(std::string *reason, std::string *notice) {
    if (notice) notice->clear();
    std::string fallback = fallbackDirectory();
    std::string path;
    const char *xdg = std::getenv("XDG_RUNTIME_DIR");
    if (xdg && *xdg) path = std::string(xdg) + "/verbora";
    if (path.empty() || !holdsSocketPaths(path)) path = fallback;

    RuntimeDirectory directory;
    std::string why;
    Found found = makeAndOpen(path, directory.fd_, &why);
    if (found == Found::failed) {
        setReason(reason, why);
        return directory;
    }
    if (found == Found::taken) {
        directory.fd_ = openPrivate(fallback, path, reason);
        if (directory.fd_ < 0) return directory;
        if (notice) *notice = why + "; using " + path;
    }
    directory.held(directory.fd_, path);
    return directory;
}

RuntimeDirectory RuntimeDirectory::openPath(const std::string &path, std::string *reason) {
    RuntimeDirectory directory;
    int fd = -1;
    if (openChecked(path, fd, reason) == Found::ours) directory.held(fd, path);
    return directory;
}

// Takes FD, the directory at PATH, and finds how to reach it through FD.
void RuntimeDirectory::held(int fd, const std::string &path) {
    fd_ = fd;
    path_ = path;
    std::string proc = "/proc/self/fd/" + std::to_string(fd);
    struct stat opened {};
    struct stat shown {};
    bool procShows = fstat(fd, &opened) == 0 && stat(proc.c_str(), &shown) == 0 &&
                     opened.st_dev == shown.st_dev && opened.st_ino == shown.st_ino;
    viaDescriptor_ = procShows ? proc : path;
}

std::string RuntimeDirectory::entry(const std::string &name) const {
    return viaDescriptor_ + "/" + name;
}

std::string RuntimeDirectory::socketPath(uint8_t vector) const {
    return entry(vectorSocketName(vector));
}

std::string runtimeDirectory(std::string *reason) {
    RuntimeDirectory directory = RuntimeDirectory::open(reason);
    return directory.valid() ? directory.path() : std::string();
}

std::string vectorSocketName(uint8_t vector) {
    char name[8];
    std::snprintf(name, sizeof name, "int%02X", vector);
    return name;
}

std::string vectorSocketPath(const std::string &directory, uint8_t vector) {
    return directory + "/" + vectorSocketName(vector);
}

long sendMessage(int socketFd, const void *data, std::size_t size, int passedFd) {
    iovec part{const_cast<void *>(data), size};
    msghdr message{};
    message.msg_iov = &part;
    message.msg_iovlen = 1;
    alignas(cmsghdr) char control[CMSG_SPACE(sizeof(int))] = {};
    if (passedFd >= 0) {
        message.msg_control = control;
        message.msg_controllen = sizeof control;
        cmsghdr *header = CMSG_FIRSTHDR(&message);
        header->cmsg_level = SOL_SOCKET;
        header->cmsg_type = SCM_RIGHTS;
        header->cmsg_len = CMSG_LEN(sizeof(int));
        std::memcpy(CMSG_DATA(header), &passedFd, sizeof(int));
    }
    return sendmsg(socketFd, &message, MSG_NOSIGNAL);
}

long sendRequest(int socketFd, const Request &request, int passedFd) {
    return sendMessage(socketFd, &request, sizeof request, passedFd);
}

}  // namespace fmdriver::protocol
