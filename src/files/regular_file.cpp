// Regular files opened without blocking and read to a bound.
#include "files/regular_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace files {

namespace {

// The shift divides by 1,048,576 and drops the remainder: 16,777,216 becomes 16.
std::string largerThan(std::size_t limit) {
    return "larger than " + std::to_string(limit >> 20) + " MiB";
}

}  // namespace

int openRegularFile(const std::string &name) {
    int fd = ::open(name.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) return -1;
    struct stat st {};
    // The check is made on the open descriptor, not the name, so it concerns the very file that
    // will be read.
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        // Set after close, which may change errno itself.
        errno = ENOENT;
        return -1;
    }
    return fd;
}

std::string readRegularFile(const std::string &path, std::size_t limit, std::string &bytes) {
    bytes.clear();
    int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) return std::strerror(errno);
    std::string problem;
    struct stat st {};
    if (::fstat(fd, &st) != 0) {
        problem = std::strerror(errno);
    } else if (!S_ISREG(st.st_mode)) {
        problem = "not a regular file";
    } else if (static_cast<unsigned long long>(st.st_size) > limit) {
        problem = largerThan(limit);
    } else {
        char buffer[65536];
        while (problem.empty()) {
            ssize_t n = ::read(fd, buffer, sizeof buffer);
            // A signal interrupted the read before any byte arrived, so it is simply tried again.
            if (n < 0 && errno == EINTR) continue;
            if (n < 0) problem = std::strerror(errno);
            if (n <= 0) break;
            bytes.append(buffer, static_cast<std::size_t>(n));
            // The file may grow after its size was checked, so the total is tested after each
            // block; the excess stays below one buffer.
            if (bytes.size() > limit) problem = largerThan(limit);
        }
    }
    ::close(fd);
    return problem;
}

}  // namespace files
