// Where the driver's sockets live, shared by the driver and its clients.
#include "fmdriver/protocol/protocol.h"

#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace fmdriver::protocol {

namespace {

bool setReason(std::string *reason, const std::string &text) {
    if (reason) *reason = text;
    return false;
}

// The directory must be ours, a directory, and closed to group and others.
bool directoryIsSafe(const std::string &path, std::string *reason) {
    struct stat st {};
    if (lstat(path.c_str(), &st) != 0) return setReason(reason, path + ": " + std::strerror(errno));
    if (!S_ISDIR(st.st_mode)) return setReason(reason, path + " is not a directory");
    if (st.st_uid != getuid()) return setReason(reason, path + " belongs to another user");
    if (st.st_mode & (S_IWGRP | S_IWOTH)) return setReason(reason, path + " is writable by others");
    return true;
}

// Whether the sockets of DIRECTORY have paths short enough for a Unix socket
// address.
bool holdsSocketPaths(const std::string &directory) {
    return vectorSocketPath(directory, lastVector).size() < sizeof(sockaddr_un{}.sun_path);
}

}  // namespace

std::string runtimeDirectory(std::string *reason) {
    std::string path;
    const char *xdg = std::getenv("XDG_RUNTIME_DIR");
    if (xdg && *xdg) path = std::string(xdg) + "/verbora";
    if (path.empty() || !holdsSocketPaths(path)) path = "/tmp/verbora-" + std::to_string(getuid());
    if (mkdir(path.c_str(), 0700) != 0 && errno != EEXIST) {
        setReason(reason, path + ": " + std::strerror(errno));
        return {};
    }
    if (!directoryIsSafe(path, reason)) return {};
    return path;
}

std::string vectorSocketPath(const std::string &directory, uint8_t vector) {
    char name[8];
    std::snprintf(name, sizeof name, "int%02X", vector);
    return directory + "/" + name;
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
