// Console services: keyboard buffer, delays, the speaker, random numbers, the
// command line, console lines, Halt with its exit procedures, run-time errors.
#include "platform/dos/console.h"

#include <dlfcn.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <vector>

#include "platform/backend/backend.h"
#include "platform/dos/dos_internal.h"
#include "platform/dos/machine.h"
#include "platform/dos/test_hooks.h"

namespace platform {

uint32_t RandSeed = 0;

namespace {

struct ConsoleState {
    // Entry 0 is the program name, which is why ParamCount subtracts one.
    std::vector<std::string> args{"verbora"};
    std::vector<std::function<void()>> exitProcs;
    std::vector<std::string> lines;
    std::vector<testing::SoundEvent> sounds;
    unsigned speakerHz = 0;
    int ioResult = 0;
    bool haltThrows = false;
};

ConsoleState &state() {
    static ConsoleState current;
    return current;
}

// Last added runs first. Each procedure leaves the list before it is called, so one that calls
// Halt or adds another procedure carries on with the rest and none runs twice.
void runExitProcs() {
    auto &procs = state().exitProcs;
    while (!procs.empty()) {
        std::function<void()> procedure = std::move(procs.back());
        procs.pop_back();
        if (procedure) procedure();
    }
}

// Covers a process that exits without Halt; after Halt the list is already empty and this does
// nothing.
void runExitProcsAtExit() {
    runExitProcs();
}

void logSound(uint64_t ms, unsigned hertz) {
    state().sounds.push_back({ms, hertz});
    const std::string &path = detail::settings().soundLog;
    if (path.empty()) return;
    if (std::FILE *log = std::fopen(path.c_str(), "a")) {
        std::fprintf(log, "%llu %u\n", static_cast<unsigned long long>(ms), hertz);
        std::fclose(log);
    }
}

// Only changes of frequency reach the log and the backend, so repeating a tone or a NoSound
// records nothing.
void setSpeaker(unsigned hertz) {
    auto &current = state();
    if (current.speakerHz == hertz) return;
    current.speakerHz = hertz;
    logSound(ClockMs(), hertz);
    detail::backend().speaker(hertz);
}

// Unsigned arithmetic wraps modulo 2^32, which the sequence relies on: from seed 0 it gives 1,
// then 134775814.
uint32_t nextRandom() {
    RandSeed = RandSeed * 134775813u + 1u;
    return RandSeed;
}

// The shifts fold the high bits into the low ones, so the truncation to 32 bits still depends on
// the whole value.
uint32_t mix(uint64_t value) {
    value ^= value >> 33;
    value *= 0xff51afd7ed558ccdULL;
    value ^= value >> 33;
    value *= 0xc4ceb9fe1a85ec53ULL;
    value ^= value >> 33;
    return static_cast<uint32_t>(value);
}

uint64_t hashText(std::string_view text) {
    uint64_t hash = 14695981039346656037ULL;
    // The cast keeps bytes above 127 from being sign-extended where char is signed, which would
    // change the hash.
    for (char c : text) hash = (hash ^ static_cast<uint8_t>(c)) * 1099511628211ULL;
    return hash;
}

// A location in segment:offset form: the caller's offset in the program image.
unsigned errorLocation(void *returnAddress) {
    Dl_info info{};
    uintptr_t address = reinterpret_cast<uintptr_t>(returnAddress);
    if (dladdr(returnAddress, &info) && info.dli_fbase)
        address -= reinterpret_cast<uintptr_t>(info.dli_fbase);
    // With the load base subtracted, the location does not vary with where the image was loaded.
    // Only 16 bits remain: offset 0x12345 is reported as 2345.
    return static_cast<unsigned>(address & 0xFFFF);
}

}  // namespace

namespace {

// Pumps input; answers whether a key was waiting, idling when none was.
bool keyBeforeIdle(detail::Backend &backend) {
    backend.beginPoll();
    if (!detail::keyBuffer().empty()) {
        backend.foundInput();
        return true;
    }
    backend.emptyPoll();
    return false;
}

}  // namespace

bool KeyPressed() {
    // The idle wait may itself bring in a key, so the buffer is tested again afterwards.
    // KeyPressedBeforeIdle leaves that test out and reports such a key on its next call.
    return keyBeforeIdle(detail::backend()) || !detail::keyBuffer().empty();
}

bool KeyPressedBeforeIdle() {
    return keyBeforeIdle(detail::backend());
}

char ReadKey() {
    // The loop needs no pause of its own, because each failed KeyPressed has already idled in the
    // backend's emptyPoll.
    while (!KeyPressed()) {
    }
    auto &buffer = detail::keyBuffer();
    char key = static_cast<char>(buffer.front());
    buffer.pop_front();
    return key;
}

void Delay(unsigned milliseconds) {
    detail::backend().delay(milliseconds);
}

void TextWanted(bool wanted) {
    detail::backend().textWanted(wanted);
}

void Sound(unsigned hertz) {
    setSpeaker(hertz);
}

void NoSound() {
    setSpeaker(0);
}

void Randomize() {
    const std::string &seed = detail::settings().seed;
    uint64_t clock = 0;
    // Under virtual time the clock is the script's, so a run repeats exactly. In real time a
    // configured seed leaves the clock at 0 and alone decides the sequence; without one the system
    // time does.
    if (detail::backend().virtualTime()) {
        clock = ClockMs();
    } else if (seed.empty()) {
        clock = static_cast<uint64_t>(std::chrono::system_clock::now().time_since_epoch().count());
    }
    RandSeed = mix(clock ^ hashText(seed));
}

// Uniform over 0 .. range - 1: the high half of a 64-bit product, redrawn in
// the rare case that would favour some values.
int Random(int range) {
    // No number is drawn here, so RandSeed stays as it was.
    if (range <= 0) return 0;
    uint32_t n = static_cast<uint32_t>(range);
    uint64_t product = static_cast<uint64_t>(nextRandom()) * n;
    uint32_t low = static_cast<uint32_t>(product);
    if (low < n) {
        // This is 2^32 modulo n, the count of low halves to reject. For range 10 it is 6, so a low
        // half of 0 to 5 is redrawn. The outer test spares most calls the division, since the
        // threshold is always below n.
        uint32_t threshold = (0u - n) % n;
        while (low < threshold) {
            product = static_cast<uint64_t>(nextRandom()) * n;
            low = static_cast<uint32_t>(product);
        }
    }
    return static_cast<int>(product >> 32);
}

int ParamCount() {
    return static_cast<int>(state().args.size()) - 1;
}

std::string ParamStr(int index) {
    const auto &args = state().args;
    if (index < 0 || index >= static_cast<int>(args.size())) return "";
    return args[index];
}

uint64_t ClockMs() {
    return detail::backend().clockMs();
}

void WriteLn(std::string_view line) {
    // The precision bounds the output because a string_view need not end in a zero byte.
    std::fprintf(stderr, "%.*s\n", static_cast<int>(line.size()), line.data());
    std::fflush(stderr);
    state().lines.emplace_back(line);
    detail::backend().consoleLine(line);
}

void AddExitProc(std::function<void()> procedure) {
    state().exitProcs.push_back(std::move(procedure));
}

// Exit procedures run first, while the backend still works for them. The throw comes before the
// shutdown, so a test goes on with its backend intact. A nonzero code is reported through failed()
// before the backend closes.
void Halt(int exitCode) {
    runExitProcs();
    if (state().haltThrows) throw testing::HaltCalled{exitCode};
    if (exitCode != 0) detail::backend().failed();
    detail::backend().shutdown();
    std::fflush(nullptr);
    std::exit(exitCode);
}

void RunError(int errorCode) {
    // Taken here, in RunError itself, so that the address is that of its caller and not of a
    // helper.
    unsigned location = errorLocation(__builtin_return_address(0));
    // Run ahead of the message so that it comes after anything they print; Halt then finds the
    // list empty.
    runExitProcs();
    char line[64];
    std::snprintf(line, sizeof line, "Runtime error %03d at 0000:%04X.", errorCode & 0xFFFF,
                  location);
    WriteLn(line);
    Halt(errorCode);
}

int IOResult() {
    int result = state().ioResult;
    // Reading clears the code: a second call returns 0 until SetIOResult stores another.
    state().ioResult = 0;
    return result;
}

void SetIOResult(int result) {
    state().ioResult = result;
}

}  // namespace platform

namespace platform::detail {

// Pending exit procedures are dropped without being run. The choice between throwing and exiting
// survives, so a test can set it before the reset.
void resetConsole(const std::vector<std::string> &args) {
    auto &current = state();
    bool throws = current.haltThrows;
    current = ConsoleState{};
    current.haltThrows = throws;
    current.args.insert(current.args.end(), args.begin(), args.end());
    RandSeed = 0;
}

void startConsole(int argc, char **argv) {
    static bool exitHookInstalled = false;
    // Registered once, however often the console is started.
    if (!exitHookInstalled) std::atexit(runExitProcsAtExit);
    exitHookInstalled = true;
    state().args.assign(argv, argv + argc);
    if (state().args.empty()) state().args.push_back("verbora");
    readSettings();
}

}  // namespace platform::detail

namespace platform::testing {

void setHaltThrows(bool throws) {
    state().haltThrows = throws;
}

const std::vector<std::string> &consoleLines() {
    return state().lines;
}

const std::vector<SoundEvent> &soundEvents() {
    return state().sounds;
}

}  // namespace platform::testing
