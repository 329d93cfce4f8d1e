// WAV output.
#include "fmdriver/wav.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace fmdriver {

namespace {

// Writes 16-bit PCM to a WAV file whose header is kept in step with the data. open() obtains a
// checked descriptor, wraps it in a stream and writes a header for zero bytes. Each write()
// appends samples, adds to dataBytes_ and rewrites the two size fields, leaving the position at
// the end for the next append. close() writes the whole header once more.
void put16(uint8_t *at, uint32_t value) {
    at[0] = value & 0xFF;
    at[1] = (value >> 8) & 0xFF;
}

void put32(uint8_t *at, uint32_t value) {
    put16(at, value & 0xFFFF);
    put16(at + 2, value >> 16);
}

}  // namespace

namespace {

// A descriptor for writing PATH from its start, or -1 with PROBLEM set.
int openForWriting(const std::string &path, std::string &problem) {
    constexpr int flags = O_WRONLY | O_NOFOLLOW | O_NOCTTY | O_CLOEXEC;
    // O_EXCL tells a new file from an existing one; only the existing one needs the checks below.
    int fd = ::open(path.c_str(), flags | O_CREAT | O_EXCL, 0644);
    if (fd >= 0) return fd;
    // O_NONBLOCK keeps a FIFO at this path from holding up the open until a reader comes.
    if (errno == EEXIST) fd = ::open(path.c_str(), flags | O_NONBLOCK);
    if (fd < 0) {
        problem = errno == ELOOP ? "is a symbolic link" : std::strerror(errno);
        return -1;
    }
    struct stat st {};
    // Asks the open descriptor, not the path, so the file checked is the one that gets written.
    if (fstat(fd, &st) != 0) {
        problem = std::strerror(errno);
    } else if (!S_ISREG(st.st_mode)) {
        problem = "is not a regular file";
    } else if (st.st_uid != geteuid()) {
        problem = "belongs to another user";
    } else if (st.st_mode & S_IWOTH) {
        problem = "can be written by others";
    } else if (ftruncate(fd, 0) != 0) {
        problem = std::strerror(errno);
    } else {
        return fd;
    }
    ::close(fd);
    return -1;
}

}  // namespace

bool WavWriter::open(const std::string &path, int sampleRate, int channels) {
    // A writer can be reused: the earlier file is finished first.
    close();
    problem_.clear();
    int fd = openForWriting(path, problem_);
    if (fd < 0) return false;
    file_ = fdopen(fd, "wb");
    if (!file_) {
        problem_ = std::strerror(errno);
        ::close(fd);
        return false;
    }
    sampleRate_ = sampleRate;
    channels_ = channels;
    dataBytes_ = 0;
    return writeHeader();
}

bool WavWriter::writeHeader() {
    uint8_t header[44];
    std::memcpy(header, "RIFF", 4);
    // The RIFF size leaves out its own 8 bytes: 44 - 8 = 36, plus the data.
    put32(header + 4, 36 + dataBytes_);
    std::memcpy(header + 8, "WAVEfmt ", 8);
    put32(header + 16, 16);
    put16(header + 20, 1);  // PCM
    put16(header + 22, channels_);
    put32(header + 24, sampleRate_);
    put32(header + 28, sampleRate_ * channels_ * 2);
    put16(header + 32, channels_ * 2);
    put16(header + 34, 16);
    std::memcpy(header + 36, "data", 4);
    put32(header + 40, dataBytes_);
    return std::fseek(file_, 0, SEEK_SET) == 0 && std::fwrite(header, 1, 44, file_) == 44 &&
           std::fseek(file_, 0, SEEK_END) == 0;
}

// Samples go out little-endian in chunks: one fwrite per chunk, not per sample.
bool WavWriter::write(const int16_t *samples, size_t count) {
    if (!file_) return false;
    constexpr size_t chunk = 2048;
    uint8_t bytes[2 * chunk];
    for (size_t done = 0; done < count;) {
        size_t n = std::min(chunk, count - done);
        for (size_t i = 0; i < n; ++i)
            put16(bytes + 2 * i, static_cast<uint16_t>(samples[done + i]));
        if (std::fwrite(bytes, 1, 2 * n, file_) != 2 * n) return false;
        done += n;
    }
    dataBytes_ += static_cast<uint32_t>(count * 2);
    return updateSizes();
}

// The samples reach the file before the sizes that count them.
bool WavWriter::updateSizes() {
    uint8_t riffSize[4], dataSize[4];
    put32(riffSize, 36 + dataBytes_);
    put32(dataSize, dataBytes_);
    return std::fflush(file_) == 0 && std::fseek(file_, 4, SEEK_SET) == 0 &&
           std::fwrite(riffSize, 1, 4, file_) == 4 && std::fseek(file_, 40, SEEK_SET) == 0 &&
           std::fwrite(dataSize, 1, 4, file_) == 4 && std::fflush(file_) == 0 &&
           std::fseek(file_, 0, SEEK_END) == 0;
}

bool WavWriter::close() {
    if (!file_) return true;
    bool ok = writeHeader();
    // fclose stands first so that the file is closed even when the header failed.
    ok = std::fclose(file_) == 0 && ok;
    file_ = nullptr;
    return ok;
}

}  // namespace fmdriver
