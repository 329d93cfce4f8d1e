// FM music: the songs are Creative Music Files handed to the resident FM
// driver, which is found through the interrupt vectors 0x80-0xBF and called
// with its function number in BX.
#include "sound/music.h"

#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstdio>
#include <cstring>

#include "files/regular_file.h"
#include "platform/dos/console.h"

namespace sound {

uint16_t musicError = 0;
bool driverFound = false;
uint16_t driverInterrupt = 0;
platform::Text<255> songFileName;

namespace {

constexpr uint8_t firstDriverVector = 0x80;
constexpr uint8_t lastDriverVector = 0xBF;
constexpr uint16_t identificationOffset = 0x103;
constexpr char driverIdentification[5] = {'F', 'M', 'D', 'R', 'V'};
constexpr char cmfSignature[4] = {'C', 'T', 'M', 'F'};
constexpr uint32_t timerFrequency = 1193180;
constexpr uint16_t maxInstruments = 128;

// Offsets of the CMF header fields used.
constexpr std::size_t instrumentBlockField = 6;
constexpr std::size_t musicBlockField = 8;
constexpr std::size_t ticksPerSecondField = 12;
constexpr std::size_t instrumentCountField = 36;

// Driver function numbers.
enum DriverFunction : uint16_t {
    setStatusAddress = 1,
    setInstrumentTable = 2,
    setClockRate = 4,
    setTranspose = 5,
    playMusicData = 6,
    stopMusicData = 7,
    resetDriver = 8,
};

SongBlock songBlock;
uint16_t statusSegment = 0;  // the 1-paragraph block the driver writes the status into
bool statusHeld = false;

uint16_t callDriver(uint16_t function, uint16_t ax = 0, uint16_t cx = 0, uint16_t dx = 0) {
    platform::Registers regs;
    regs.bx = function;
    regs.ax = ax;
    regs.cx = cx;
    regs.dx = dx;
    platform::Intr(static_cast<uint8_t>(driverInterrupt), regs);
    return regs.ax;
}

// A 16-bit header field of the song; 0 where the file is too short to hold it.
uint16_t songWord(const SongBlock &block, std::size_t offset) {
    const uint8_t *bytes = platform::BlockPointer(block.segment);
    if (!bytes || offset + 2 > platform::BlockSize(block.segment)) return 0;
    return static_cast<uint16_t>(bytes[offset] | bytes[offset + 1] << 8);
}

bool vectorHoldsDriver(uint8_t vector) {
    platform::FarPointer address = platform::GetIntVec(vector);
    address.offset = static_cast<uint16_t>(address.offset + identificationOffset);
    std::array<char, sizeof driverIdentification> found{};
    platform::ReadMemory(address, found.data(), found.size());
    return std::memcmp(found.data(), driverIdentification, found.size()) == 0;
}

// The run-time library's number for a failed open.
int openErrorCode() {
    return errno == EACCES ? 5 : 2;
}

bool readSongFile(std::FILE *file, const SongBlock &block, std::size_t size) {
    uint8_t *bytes = platform::BlockPointer(block.segment);
    return bytes && std::fread(bytes, 1, size, file) == size;
}

bool hasSignature(const SongBlock &block, std::size_t size) {
    const uint8_t *bytes = platform::BlockPointer(block.segment);
    return bytes && size >= sizeof cmfSignature &&
           std::memcmp(bytes, cmfSignature, sizeof cmfSignature) == 0;
}

// Size of an open file, or -1.
long fileSize(std::FILE *file) {
    if (std::fseek(file, 0, SEEK_END) != 0) return -1;
    long size = std::ftell(file);
    if (size < 0 || std::fseek(file, 0, SEEK_SET) != 0) return -1;
    return size;
}

constexpr const char *songNames[] = {"voc1.cmf", "voc2.cmf", "voc3.cmf"};

struct ErrorMessage {
    uint16_t number;
    const char *text;
};

// Error 110 (a failed driver reset) has no message.
constexpr ErrorMessage errorMessages[] = {
    {100, " SBFMDRV sound driver not found "},   {200, " CMF file not found "},
    {210, " No memory free for CMF file "},      {220, " File not in CMF format "},
    {300, " Memory allocation error occurred "}, {400, " Too many instruments defined "},
    {500, " CMF data could not be played "},     {510, " CMF data could not be stopped "},
    {520, " CMF data could not be paused "},     {530, " CMF data could not be continued "},
};

}  // namespace

uint8_t musicStatus() {
    if (!statusHeld) return 0;
    volatile const uint8_t *status = platform::BlockPointer(statusSegment);
    return status ? *status : 0;
}

void initMusic() {
    // The exit procedures run last-added first, so whatever was installed
    // before runs after this one: the previous exit handler is handed on to.
    platform::AddExitProc(musicExitHandler);
    musicError = 0;
    songBlock = {};
    statusHeld = platform::AllocateBlock(16, statusSegment) == 0;
    driverFound = findDriver();
    if (!driverFound) return;
    if (!statusHeld) {
        // Without memory for the status byte there is no telling when a
        // song ends: the game goes without music.
        musicError = 210;
        driverFound = false;
        return;
    }
    *static_cast<volatile uint8_t *>(platform::BlockPointer(statusSegment)) = 0;
    registerStatusByte();
}

bool findDriver() {
    for (int v = firstDriverVector; v <= lastDriverVector; ++v) {
        if (!vectorHoldsDriver(static_cast<uint8_t>(v))) {
            musicError = 100;
            continue;
        }
        driverInterrupt = static_cast<uint16_t>(v);
        if (callDriver(resetDriver) == 0) return true;
        musicError = 110;
        return false;
    }
    return false;
}

void registerStatusByte() {
    callDriver(setStatusAddress, 0, 0, statusSegment);
}

namespace {

// NAME opened for reading when it is a regular file (without blocking, so
// that a FIFO of that name cannot hold the game). Null otherwise.
std::FILE *openRegularFile(std::string_view name) {
    int fd = files::openRegularFile(std::string(name));
    if (fd < 0) return nullptr;
    std::FILE *file = ::fdopen(fd, "rb");
    if (!file) ::close(fd);
    return file;
}

}  // namespace

// A file that opens for reading: a directory of that name opens too under
// Linux, so only a regular file counts.
bool fileExists(std::string_view name) {
    if (name.empty()) return false;
    std::FILE *file = openRegularFile(name);
    if (!file) return false;
    std::fclose(file);
    return true;
}

bool loadSong(std::string_view name, SongBlock &block) {
    if (!fileExists(name)) {
        musicError = 200;
        return false;
    }
    std::FILE *file = openRegularFile(name);
    if (!file) platform::RunError(openErrorCode());
    long size = fileSize(file);
    if (size < 0) {
        std::fclose(file);
        platform::RunError(100);
    }
    block = allocateSongBlock(static_cast<uint32_t>(size));
    if (!block.held) {
        std::fclose(file);
        musicError = 210;
        return false;
    }
    bool complete = readSongFile(file, block, static_cast<std::size_t>(size));
    std::fclose(file);
    if (!complete) platform::RunError(100);
    if (hasSignature(block, static_cast<std::size_t>(size))) {
        musicError = 0;
        return true;
    }
    musicError = 220;
    return false;
}

SongBlock allocateSongBlock(uint32_t size) {
    SongBlock block;
    if (size > 0xFFFF0) return block;  // more than DOS memory can hold
    // An empty file still gets a paragraph, so the block is a real one.
    uint32_t bytes = size == 0 ? 16 : size;
    block.held = platform::AllocateBlock(bytes, block.segment) == 0;
    return block;
}

bool freeSongBlock(SongBlock &block) {
    int answer = platform::FreeBlock(block.segment);
    if (answer == 7 || answer == 9) {
        musicError = 300;
        return false;
    }
    return true;
}

bool setInstruments(const SongBlock &block) {
    uint16_t count = songWord(block, instrumentCountField);
    if (count > maxInstruments) {
        musicError = 400;
        return false;
    }
    callDriver(setInstrumentTable, songWord(block, instrumentBlockField), count, block.segment);
    return true;
}

void setClock(uint16_t ticksPerSecond) {
    // Below 19 ticks a second the divisor no longer fits 16 bits; the
    // slowest rate the timer takes stands in (a 0 in the file included).
    uint32_t divisor = ticksPerSecond == 0 ? 0xFFFF : timerFrequency / ticksPerSecond;
    if (divisor > 0xFFFF) divisor = 0xFFFF;
    callDriver(setClockRate, static_cast<uint16_t>(divisor));
}

void transpose(int16_t semitones) {
    callDriver(setTranspose, static_cast<uint16_t>(semitones));
}

// A driver that refused a call is still there; one that has ended (its
// program was removed or upgraded, its user logged out) no longer holds its
// vector. Then the game carries on without music instead of failing.
bool driverHasLeft() {
    if (vectorHoldsDriver(static_cast<uint8_t>(driverInterrupt))) return false;
    driverFound = false;
    musicError = 0;
    return true;
}

bool playMusic(const SongBlock &block) {
    setClock(songWord(block, ticksPerSecondField));
    if (!setInstruments(block)) return false;
    if (callDriver(playMusicData, songWord(block, musicBlockField), 0, block.segment) == 0) {
        return true;
    }
    if (driverHasLeft()) return true;
    musicError = 500;
    return false;
}

bool stopMusic() {
    if (callDriver(stopMusicData) == 0 || driverHasLeft()) return true;
    musicError = 510;
    return false;
}

namespace {

// The driver refuses to stop when nothing plays; a song that ended between
// the status check and the stop call is stopped all the same.
bool songEndedMeanwhile() {
    if (musicStatus() != 0) return false;
    musicError = 0;
    return true;
}

}  // namespace

bool resetFmDriver() {
    if (callDriver(resetDriver) == 0 || (driverFound && driverHasLeft())) return true;
    musicError = 110;
    return false;
}

void startSong(int songNumber) {
    if (!driverFound || songNumber < 1 || songNumber > 3) return;
    songFileName = songNames[songNumber - 1];
    // A song started over one still held gives the old block back first; the
    // driver keeps its own copy of the music, so nothing refers to it.
    if (songBlock.held) {
        songBlock.held = false;
        if (!freeSongBlock(songBlock)) raiseMusicError();
    }
    if (!loadSong(songFileName, songBlock)) raiseMusicError();
    transpose(0);
    if (!playMusic(songBlock)) raiseMusicError();
}

void continueSong() {
    if (!driverFound || !songBlock.held || musicStatus() != 0) return;
    if (!playMusic(songBlock)) raiseMusicError();
}

void stopSong() {
    if (!driverFound) return;
    if (musicStatus() != 0) {
        if (!stopMusic() && !songEndedMeanwhile()) raiseMusicError();
        if (!resetFmDriver()) raiseMusicError();
    }
    if (!songBlock.held) return;
    songBlock.held = false;
    if (!freeSongBlock(songBlock)) raiseMusicError();
}

void musicExitHandler() {
    if (driverFound) callDriver(setStatusAddress, 0, 0, 0);
}

std::string_view musicErrorText(uint16_t errorNumber) {
    for (const ErrorMessage &error : errorMessages) {
        if (error.number == errorNumber) return error.text;
    }
    return "";
}

void raiseMusicError() {
    char number[8];
    std::snprintf(number, sizeof number, "%3u", static_cast<unsigned>(musicError % 1000));
    std::string line = std::string(" Error #") + number + ": ";
    line += musicErrorText(musicError);
    platform::WriteLn(line);
    platform::Halt(musicError & 0xFF);
}

}  // namespace sound
