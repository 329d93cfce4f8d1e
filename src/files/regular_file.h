// Reading files that come from outside: only a regular file is opened, and
// without blocking, so that a FIFO or a device in its place cannot hold the
// program; a read stops at a stated size, told before any memory is asked
// for. The game, its tools and the driver program share it; it uses nothing
// of theirs.
#pragma once

#include <cstddef>
#include <string>

namespace files {

// NAME opened read-only when it is a regular file: the descriptor, or -1
// with errno set (ENOENT for something that is not a regular file).
int openRegularFile(const std::string &name);

// The bytes of the regular file at PATH, at most LIMIT of them (a whole
// number of MiB): an empty answer, or why it could not ("not a regular
// file", "larger than 16 MiB", the system's word for an error).
std::string readRegularFile(const std::string &path, std::size_t limit, std::string &bytes);

}  // namespace files
