// One-shot rendering of a song.
#include "fmdriver/render.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <vector>

#include "fmdriver/cmf.h"
#include "fmdriver/synth.h"
#include "fmdriver/wav.h"

namespace fmdriver {

namespace {

constexpr int maxSeconds = 30 * 60;  // a file that never ends is cut off here
constexpr std::size_t maxSongBytes = 1u << 20;

bool fail(std::string *reason, const std::string &text) {
    if (reason) *reason = text;
    return false;
}

// Reads the song at PATH: a regular file (opened without blocking, so that a
// FIFO in its place cannot hold the program) of at most 1 MiB, the most
// music the driver plays. Answers why it could not, or an empty text.
std::string readSongFile(const std::string &path, std::vector<uint8_t> &file) {
    int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) return std::strerror(errno);
    std::string problem;
    struct stat st {};
    if (::fstat(fd, &st) != 0) {
        problem = std::strerror(errno);
    } else if (!S_ISREG(st.st_mode)) {
        problem = "not a regular file";
    } else if (static_cast<unsigned long long>(st.st_size) > maxSongBytes) {
        problem = "larger than 1 MiB";
    } else {
        file.resize(maxSongBytes + 1);
        std::size_t got = 0;
        while (got < file.size()) {
            ssize_t n = ::read(fd, file.data() + got, file.size() - got);
            if (n < 0 && errno == EINTR) continue;
            if (n < 0) problem = std::strerror(errno);
            if (n <= 0) break;
            got += static_cast<std::size_t>(n);
        }
        if (got > maxSongBytes) problem = "larger than 1 MiB";
        file.resize(got);
    }
    ::close(fd);
    return problem;
}

}  // namespace

bool renderCmfToWav(const std::string &input, const std::string &output, std::string *reason,
                    OplEmulator emulator) {
    std::vector<uint8_t> file;
    if (std::string problem = readSongFile(input, file); !problem.empty()) {
        return fail(reason, input + ": cannot be read (" + problem + ")");
    }
    CmfHeader header;
    if (!parseCmfHeader(file, header)) return fail(reason, input + ": not a CMF file");
    if (header.instrumentCount > 128) return fail(reason, input + ": too many instruments");

    Synth synth(oplSampleRate, emulator);
    Sequencer &sequencer = synth.sequencer();
    uint16_t ticks = header.ticksPerSecond ? header.ticksPerSecond : 96;
    synth.setClockDivisor(static_cast<uint16_t>(timerFrequency / ticks));
    sequencer.setInstruments(file.data() + header.instrumentOffset, header.instrumentCount);
    sequencer.start(std::vector<uint8_t>(file.begin() + header.musicOffset, file.end()));

    WavWriter wav;
    if (!wav.open(output, oplSampleRate, 2)) {
        return fail(reason, output + ": cannot be written (" + wav.problem() + ")");
    }
    constexpr int block = 512;
    std::vector<int16_t> buffer(block * 2);
    int64_t limit = int64_t{maxSeconds} * oplSampleRate;
    for (int64_t done = 0; sequencer.playing() && done < limit; done += block) {
        std::fill(buffer.begin(), buffer.end(), 0);
        synth.render(buffer.data(), block);
        if (!wav.write(buffer.data(), buffer.size()))
            return fail(reason, output + ": write failed");
    }
    if (!wav.close()) return fail(reason, output + ": write failed");
    return true;
}

}  // namespace fmdriver
