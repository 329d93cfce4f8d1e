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

    bool open(const std::string &path, int sampleRate, int channels);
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
};

}  // namespace fmdriver
