// The wire protocol between a program and the resident FM driver. Each
// interrupt vector 0x80-0xBF is a Unix stream socket "intXX" (two upper-case
// hex digits) in the per-user runtime directory. Connecting reads the vector:
// the driver first sends a Greeting. Then the client sends Requests, each
// answered by one Reply. All integers are little-endian.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <utility>

namespace fmdriver::protocol {

constexpr uint8_t firstVector = 0x80;
constexpr uint8_t lastVector = 0xBF;

// "FMDRV" is what a program finds at offset 0x103 of the driver's segment.
constexpr char identification[5] = {'F', 'M', 'D', 'R', 'V'};
constexpr uint16_t identificationOffset = 0x103;

struct Greeting {
    char identification[5];  // "FMDRV"
    uint8_t versionMajor;    // driver version answered by function 0 as AX = major << 8 | minor
    uint8_t versionMinor;
    uint8_t vector;  // the vector this driver holds
};
static_assert(sizeof(Greeting) == 8);

// The driver functions (BX) a resident driver serves.
enum Function : uint16_t {
    getVersion = 0,
    setStatusAddress = 1,
    setInstrumentTable = 2,
    setSystemClock = 3,
    setDriverClock = 4,
    transposeMusic = 5,
    playMusic = 6,
    stopMusic = 7,
    resetDriver = 8,
    pauseMusic = 9,
    continueMusic = 10,
};

// The version function 0 answers, as AX = major << 8 | minor.
constexpr uint8_t driverVersionMajor = 1;
constexpr uint8_t driverVersionMinor = 10;

// Creative's driver answers 1 from "stop" when no music is active; a caller
// that stops only while its status byte is non-zero does not see it.
constexpr uint16_t nothingPlaying = 1;

constexpr uint32_t requestMagic = 0x51524D46;  // "FMRQ"
constexpr uint32_t replyMagic = 0x53524D46;    // "FMRS"

// A driver call: function number in BX, inputs in AX, CX, DX. Functions that
// take an address send the bytes behind it as the payload: function 2 the
// instrument table (CX x 16 bytes), function 6 the music data. Function 1
// (status byte address) sends no payload; when DX:AX is not 0:0 it passes,
// with SCM_RIGHTS on the request's first byte, a memfd and in AX/DX nothing
// else: `statusOffset` gives the byte's offset inside that memfd.
struct Request {
    uint32_t magic;
    uint16_t bx, ax, cx, dx;
    uint32_t payloadLength;
    uint32_t statusOffset;
};
static_assert(sizeof(Request) == 20);

struct Reply {
    uint32_t magic;
    uint16_t ax;
    uint16_t reserved;
};
static_assert(sizeof(Reply) == 8);

constexpr uint32_t maxInstrumentPayload = 256 * 16;
constexpr uint32_t maxMusicPayload = 1u << 20;
constexpr uint16_t errorAnswer = 0xFFFF;  // AX for an unknown function or a bad request

// Private function of the driver program: the resident copy answers 0, then
// closes its vector and ends ("sbfmdrv.com /u").
constexpr uint16_t unloadFunction = 0xFF00;

// The per-user runtime directory: $XDG_RUNTIME_DIR/verbora, else (also when
// that is too long for a socket path) ${TMPDIR:-/tmp}/verbora-UID; created
// with mode 0700. A directory that belongs to another user or that others
// can write is refused; then a private directory of a random name beside the
// fallback, ${TMPDIR:-/tmp}/verbora-UID-XXXXXX (made once, found again by
// every program of the user), takes its place.
class RuntimeDirectory {
public:
    RuntimeDirectory() = default;
    RuntimeDirectory(RuntimeDirectory &&other) noexcept;
    RuntimeDirectory &operator=(RuntimeDirectory &&other) noexcept;
    RuntimeDirectory(const RuntimeDirectory &) = delete;
    RuntimeDirectory &operator=(const RuntimeDirectory &) = delete;
    ~RuntimeDirectory();

    // Opens and checks the directory through its descriptor (no final
    // symlink followed, owner and mode read from what was opened). Not valid
    // when none can be had: REASON then says why. NOTICE, when not empty
    // afterwards, is the one line that says why the private directory is used.
    static RuntimeDirectory open(std::string *reason = nullptr, std::string *notice = nullptr);
    // The directory at PATH, opened and checked the same way (it is not made).
    static RuntimeDirectory openPath(const std::string &path, std::string *reason = nullptr);

    bool valid() const { return fd_ >= 0; }
    int fd() const { return fd_; }
    // The directory's name, for messages and for watching it.
    const std::string &path() const { return path_; }
    // NAME in the directory, by a path through the held descriptor
    // (/proc/self/fd/N/NAME), so that a directory put in its place after the
    // check is never reached; by the name itself where /proc is missing.
    std::string entry(const std::string &name) const;
    // The socket of VECTOR, reached the same way.
    std::string socketPath(uint8_t vector) const;

private:
    void held(int fd, const std::string &path);

    int fd_ = -1;
    std::string path_;
    std::string viaDescriptor_;  // "/proc/self/fd/N", or the path
};

// The name of the runtime directory, checked as RuntimeDirectory::open does;
// empty (REASON set) when there is none.
std::string runtimeDirectory(std::string *reason = nullptr);
std::string vectorSocketPath(const std::string &directory, uint8_t vector);
// The socket name of VECTOR: "intXX".
std::string vectorSocketName(uint8_t vector);

// The lock file the resident driver holds (flock) for as long as it runs: a
// driver that holds it is there, whether or not it answers.
constexpr const char *driverLockName = "sbfmdrv.lock";

// One sendmsg of SIZE bytes at DATA on SOCKETFD, with PASSEDFD attached
// (SCM_RIGHTS) unless it is negative; never raises SIGPIPE. Answers what
// sendmsg answers: the bytes sent, or -1 with errno set.
long sendMessage(int socketFd, const void *data, std::size_t size, int passedFd);
// The same for one REQUEST.
long sendRequest(int socketFd, const Request &request, int passedFd);

}  // namespace fmdriver::protocol
