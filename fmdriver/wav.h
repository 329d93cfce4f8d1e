// A 16-bit PCM WAV file written as it grows; the sizes are fixed up on close.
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

    std::FILE *file_ = nullptr;
    int sampleRate_ = 0;
    int channels_ = 0;
    uint32_t dataBytes_ = 0;
};

}  // namespace fmdriver
