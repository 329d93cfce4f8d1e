// A 16-bit PCM WAV file written as it grows. The header's sizes are brought
// up to date after every write, so the file on disk is a valid WAV at every
// moment: a reader sees what has been played, and a killed writer leaves a
// playable file.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>

namespace fmdriver {

class WavWriter {
public:
    WavWriter() = default;
    WavWriter(const WavWriter &) = delete;
    WavWriter &operator=(const WavWriter &) = delete;
    ~WavWriter() { close(); }

    // Creates PATH, or takes over an existing file there when it is the
    // user's own regular file that others cannot write (emptied first); a
    // final symbolic link is never followed. False (problem() says why)
    // otherwise.
    bool open(const std::string &path, int sampleRate, int channels);
    const std::string &problem() const { return problem_; }
    bool write(const int16_t *samples, size_t count);
    bool close();
    bool isOpen() const { return file_ != nullptr; }

private:
    bool writeHeader();
    bool updateSizes();

    std::FILE *file_ = nullptr;
    int sampleRate_ = 0;
    int channels_ = 0;
    uint32_t dataBytes_ = 0;
    std::string problem_;
};

}  // namespace fmdriver
