// The game and its driver as another local user, or a hostile file, would
// meet them: links and others' files where the driver writes, FIFOs and huge
// files where the programs read, a runtime directory swapped or taken, a
// listener of another user, a driver stopped in its tracks, and two games
// sharing one driver.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/mman.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "fmdriver/client.h"
#include "fmdriver/protocol/protocol.h"
#include "platform/dos/dos.h"
#include "platform/dos/memory_internal.h"
#include "platform/dos/vectors_internal.h"
#include "support/driver_support.h"
#include "support/program_runner.h"

namespace {

namespace fs = std::filesystem;
namespace protocol = fmdriver::protocol;
using namespace std::chrono_literals;
using fmdriver::DriverConnection;
using support::longNote;
using support::StatusMemory;

const std::string song = std::string(VERBORA_GAME_DIR) + "/voc1.cmf";
constexpr uid_t otherUser = 65534;  // nobody

bool waitFor(const std::function<bool()> &condition, std::chrono::milliseconds limit = 5000ms) {
    auto end = std::chrono::steady_clock::now() + limit;
    while (std::chrono::steady_clock::now() < end) {
        if (condition()) return true;
        std::this_thread::sleep_for(10ms);
    }
    return condition();
}

bool contains(const std::string &text, const std::string &part) {
    return text.find(part) != std::string::npos;
}

// Sets or unsets an environment variable for the life of the object.
class Environment {
public:
    Environment(std::string name, const char *value) : name_(std::move(name)) {
        if (const char *old = std::getenv(name_.c_str())) old_ = old;
        if (value) {
            setenv(name_.c_str(), value, 1);
        } else {
            unsetenv(name_.c_str());
        }
    }
    ~Environment() {
        if (old_) {
            setenv(name_.c_str(), old_->c_str(), 1);
        } else {
            unsetenv(name_.c_str());
        }
    }
    Environment(const Environment &) = delete;
    Environment &operator=(const Environment &) = delete;

private:
    std::string name_;
    std::optional<std::string> old_;
};

// A directory of the test's own, removed afterwards.
class Scratch {
public:
    Scratch() {
        char pattern[] = "/tmp/hostile-XXXXXX";
        path_ = mkdtemp(pattern);
    }
    ~Scratch() {
        std::error_code ignored;
        fs::permissions(path_, fs::perms::owner_all, ignored);
        fs::remove_all(path_, ignored);
    }
    const fs::path &path() const { return path_; }

private:
    fs::path path_;
};

// A file that is not the player's: another user's where the test may make
// one (as root), else one others may write.
void makeForeign(const fs::path &file) {
    if (geteuid() == 0) {
        ASSERT_EQ(chown(file.c_str(), otherUser, otherUser), 0);
    } else {
        ASSERT_EQ(chmod(file.c_str(), 0666), 0);
    }
}

// ---- The WAV output.

enum class Target { symlink, foreignFile };

struct WavCase {
    const char *name;
    Target target;
    const char *problem;  // in the line the driver writes
};

class WavOutputTest : public ::testing::TestWithParam<WavCase> {};

// Neither the file a link points to nor a file of someone else is written;
// the program says why in one line.
TEST_P(WavOutputTest, RefusesWhatIsNotThePlayersOwnFile) {
    Scratch scratch;
    fs::path victim = scratch.path() / "victim";
    fs::path output = scratch.path() / "out.wav";
    const std::string original = "someone else's bytes\n";
    std::ofstream(victim) << original;
    if (GetParam().target == Target::symlink) {
        fs::create_symlink(victim, output);
    } else {
        std::ofstream(output) << original;
        makeForeign(output);
    }
    std::string errors;
    int status = support::commandOutput(
        "'" + support::driverProgram + "' --render '" + song + "' '" + output.string() + "' 2>&1",
        errors);
    EXPECT_EQ(status, 1) << errors;
    EXPECT_EQ(std::count(errors.begin(), errors.end(), '\n'), 1) << errors;
    EXPECT_TRUE(contains(errors, GetParam().problem)) << errors;
    EXPECT_EQ(support::fileText(victim), original);
    if (GetParam().target == Target::foreignFile) {
        EXPECT_EQ(support::fileText(output), original);
    }
}

// The resident driver's wav: output says it in one line too, and plays on
// silently.
TEST_P(WavOutputTest, TheResidentDriverSaysSoAndServesSilently) {
    Scratch scratch;
    fs::path victim = scratch.path() / "victim";
    fs::path output = scratch.path() / "out.wav";
    const std::string original = "someone else's bytes\n";
    std::ofstream(victim) << original;
    if (GetParam().target == Target::symlink) {
        fs::create_symlink(victim, output);
    } else {
        std::ofstream(output) << original;
        makeForeign(output);
    }
    fs::create_directory(scratch.path() / "run", scratch.path());
    fs::permissions(scratch.path() / "run", fs::perms::owner_all);
    Environment runtime("XDG_RUNTIME_DIR", (scratch.path() / "run").c_str());
    Environment wav("SBFMDRV_OUTPUT", ("wav:" + output.string()).c_str());
    std::string said;
    EXPECT_EQ(support::runDriver("", said), 0) << said;
    EXPECT_TRUE(contains(said, "FM music: " + output.string() + ": " + GetParam().problem +
                                   "; no music is written\n"))
        << said;
    auto driver = DriverConnection::open(
        protocol::vectorSocketPath(scratch.path() / "run" / "verbora", 0x80));
    ASSERT_TRUE(driver.has_value());
    EXPECT_EQ(driver->call(6, 0, 0, 0, longNote(1000)), 0);
    std::this_thread::sleep_for(100ms);
    EXPECT_EQ(support::runDriver("/u", said), 0) << said;
    EXPECT_EQ(support::fileText(victim), original);
}

INSTANTIATE_TEST_SUITE_P(Hostile, WavOutputTest,
                         ::testing::Values(WavCase{"Symlink", Target::symlink,
                                                   "is a symbolic link"},
                                           WavCase{"OthersFile", Target::foreignFile,
                                                   geteuid() == 0 ? "belongs to another user"
                                                                  : "can be written by others"}),
                         [](const auto &info) { return std::string(info.param.name); });

TEST(WavOutput, ThePlayersOwnFileIsWrittenAfresh) {
    Scratch scratch;
    fs::path output = scratch.path() / "out.wav";
    std::ofstream(output) << std::string(100000, 'x');
    std::string errors;
    ASSERT_EQ(support::commandOutput("'" + support::driverProgram + "' --render '" + song + "' '" +
                                         output.string() + "' 2>&1",
                                     errors),
              0)
        << errors;
    EXPECT_EQ(support::fileText(output).substr(0, 4), "RIFF");
}

// ---- Files that are not what they seem.

// A FIFO blocks a reader that waits for a writer; a sparse file is huge
// without using the disk.
enum class Odd { fifo, sparse };

void makeOdd(const fs::path &file, Odd kind) {
    if (kind == Odd::fifo) {
        ASSERT_EQ(mkfifo(file.c_str(), 0600), 0);
        return;
    }
    int fd = open(file.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(ftruncate(fd, off_t{2} << 30), 0);  // 2 GiB, no block written
    close(fd);
}

struct RenderCase {
    const char *name;
    Odd kind;
    const char *problem;
};

class RenderInputTest : public ::testing::TestWithParam<RenderCase> {};

TEST_P(RenderInputTest, IsRefusedAtOnceWithAClearError) {
    Scratch scratch;
    fs::path input = scratch.path() / "in.cmf";
    fs::path output = scratch.path() / "out.wav";
    makeOdd(input, GetParam().kind);
    std::string errors;
    auto start = std::chrono::steady_clock::now();
    int status = support::commandOutput("timeout 20 '" + support::driverProgram + "' --render '" +
                                            input.string() + "' '" + output.string() + "' 2>&1",
                                        errors);
    EXPECT_LT(std::chrono::steady_clock::now() - start, 5s);
    EXPECT_EQ(status, 1) << errors;
    EXPECT_EQ(errors,
              "sbfmdrv: " + input.string() + ": cannot be read (" + GetParam().problem + ")\n");
    EXPECT_FALSE(fs::exists(output));
}

INSTANTIATE_TEST_SUITE_P(Hostile, RenderInputTest,
                         ::testing::Values(RenderCase{"Fifo", Odd::fifo, "not a regular file"},
                                           RenderCase{"SparseTwoGigabytes", Odd::sparse,
                                                      "larger than 1 MiB"}),
                         [](const auto &info) { return std::string(info.param.name); });

class OddGameFileTest : public support::GameCopyTest {};

// A FIFO named like the menu's picture: the game reports the picture it
// cannot load and ends, instead of waiting for ever.
TEST_F(OddGameFileTest, AFifoPictureEndsTheGameWithItsReport) {
    fs::remove(dir / "voc0.pic");
    makeOdd(dir / "voc0.pic", Odd::fifo);
    support::Outcome outcome = run("key o\nwait 1\nclick 490 457\nwait 1\nkey x\n", {}, {"-"}, 20);
    EXPECT_EQ(outcome.status, 1) << outcome.console;
    EXPECT_TRUE(contains(outcome.console, "Can not load board, aborting ...")) << outcome.console;
}

struct ScriptCase {
    const char *name;
    Odd kind;
    const char *problem;
};

class OddScriptTest : public support::GameCopyTest,
                      public ::testing::WithParamInterface<ScriptCase> {};

TEST_P(OddScriptTest, IsRefusedAtOnce) {
    makeOdd(dir / "odd.script", GetParam().kind);
    support::Outcome outcome =
        run("", {{"VERBORA_SCRIPT", (dir / "odd.script").string()}}, {"-"}, 20);
    EXPECT_EQ(outcome.status, 64) << outcome.console;
    EXPECT_TRUE(contains(outcome.console, "script: cannot read \"" + (dir / "odd.script").string() +
                                              "\" (" + GetParam().problem + ")"))
        << outcome.console;
}

INSTANTIATE_TEST_SUITE_P(Hostile, OddScriptTest,
                         ::testing::Values(ScriptCase{"Fifo", Odd::fifo, "not a regular file"},
                                           ScriptCase{"SparseTwoGigabytes", Odd::sparse,
                                                      "larger than 16 MiB"}),
                         [](const auto &info) { return std::string(info.param.name); });

// ---- The runtime directory.

// A listener that greets like the driver, with MARK as its minor version, and
// notes whether anyone sent it anything.
class Listener {
public:
    explicit Listener(const std::string &path, uint8_t mark, uid_t listenAs = geteuid())
        : mark_(mark) {
        int ready[2];
        EXPECT_EQ(pipe(ready), 0);
        EXPECT_EQ(pipe(heard_), 0);
        child_ = fork();
        if (child_ == 0) serve(path, listenAs, ready[1]);
        close(ready[1]);
        close(heard_[1]);
        char byte = 0;
        EXPECT_EQ(read(ready[0], &byte, 1), 1);
        close(ready[0]);
    }
    ~Listener() {
        kill(child_, SIGKILL);
        waitpid(child_, nullptr, 0);
        close(heard_[0]);
    }
    // Whether a connection sent it a byte.
    bool heardAnything() {
        fcntl(heard_[0], F_SETFL, O_NONBLOCK);
        char byte;
        return read(heard_[0], &byte, 1) == 1;
    }

private:
    [[noreturn]] void serve(const std::string &path, uid_t listenAs, int readyFd) {
        int fd = socket(AF_UNIX, SOCK_STREAM, 0);
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        std::strncpy(address.sun_path, path.c_str(), sizeof address.sun_path - 1);
        unlink(path.c_str());
        if (bind(fd, reinterpret_cast<sockaddr *>(&address), sizeof address) != 0) _exit(1);
        // The listener's credentials are taken when it listens.
        if (listenAs != geteuid() && setuid(listenAs) != 0) _exit(1);
        if (listen(fd, 4) != 0) _exit(1);
        [[maybe_unused]] ssize_t w = write(readyFd, "r", 1);
        while (true) {
            int client = accept(fd, nullptr, nullptr);
            if (client < 0) continue;
            protocol::Greeting greeting{{'F', 'M', 'D', 'R', 'V'}, 1, mark_, 0x80};
            [[maybe_unused]] ssize_t sent = send(client, &greeting, sizeof greeting, MSG_NOSIGNAL);
            char byte;
            if (recv(client, &byte, 1, 0) == 1) {
                [[maybe_unused]] ssize_t h = write(heard_[1], "h", 1);
            }
            close(client);
        }
    }

    uint8_t mark_;
    pid_t child_ = -1;
    int heard_[2] = {-1, -1};
};

class RuntimeDirectoryTest : public ::testing::Test {
protected:
    void SetUp() override {
        // A runtime directory others can write, against the rule.
        ASSERT_EQ(chmod(scratch_.path().c_str(), 0777), 0);
        runtime_.emplace("XDG_RUNTIME_DIR", scratch_.path().c_str());
        ASSERT_FALSE(protocol::runtimeDirectory().empty());
    }
    fs::path ours() const { return scratch_.path() / "verbora"; }

    Scratch scratch_;
    std::optional<Environment> runtime_;
};

// Checked, then swapped for another directory before the connection is made:
// the connection still reaches the directory that was checked.
TEST_F(RuntimeDirectoryTest, ASwapAfterTheCheckIsNeverReached) {
    constexpr uint8_t genuine = 10, impostor = 99;
    Listener driver(protocol::vectorSocketPath(ours(), 0x80), genuine);
    protocol::RuntimeDirectory checked = protocol::RuntimeDirectory::open();
    ASSERT_TRUE(checked.valid());
    fs::rename(ours(), scratch_.path() / "moved");
    fs::create_directory(ours());
    fs::permissions(ours(), fs::perms::owner_all);
    Listener other(protocol::vectorSocketPath(ours(), 0x80), impostor);
    auto connection = DriverConnection::open(checked.socketPath(0x80));
    ASSERT_TRUE(connection.has_value());
    EXPECT_EQ(connection->greeting().versionMinor, genuine);
    connection.reset();
    EXPECT_TRUE(fs::exists(checked.socketPath(0x80)));
    EXPECT_FALSE(other.heardAnything());
}

// A directory put in the checked one's place that is not ours is refused.
TEST_F(RuntimeDirectoryTest, ASwappedInDirectoryOfAnotherUserIsRefused) {
    fs::rename(ours(), scratch_.path() / "moved");
    fs::create_directory(ours());
    if (geteuid() == 0) {
        ASSERT_EQ(chown(ours().c_str(), otherUser, otherUser), 0);
    } else {
        fs::permissions(ours(), fs::perms::all);
    }
    std::string reason;
    protocol::RuntimeDirectory swapped = protocol::RuntimeDirectory::openPath(ours(), &reason);
    EXPECT_FALSE(swapped.valid());
    EXPECT_TRUE(contains(reason, ours().string())) << reason;
}

// The game sends nothing to a listener of another user, even one in its own
// directory that greets like the driver.
TEST(PeerCheck, TheGameSendsNothingToAnotherUsersListener) {
    if (geteuid() != 0) GTEST_SKIP() << "needs a second user: run as root";
    Scratch scratch;
    Environment runtime("XDG_RUNTIME_DIR", scratch.path().c_str());
    std::string directory = protocol::runtimeDirectory();
    ASSERT_FALSE(directory.empty());
    Listener impostor(protocol::vectorSocketPath(directory, 0x80), protocol::driverVersionMinor,
                      otherUser);
    platform::detail::resetVectorsAndMemory();
    platform::FarPointer vector = platform::GetIntVec(0x80);
    EXPECT_EQ(vector.segment, 0);
    platform::Registers regs;
    regs.bx = 8;
    platform::Intr(0x80, regs);
    platform::detail::resetVectorsAndMemory();
    std::this_thread::sleep_for(50ms);
    EXPECT_FALSE(impostor.heardAnything());
}

// The memory handed to the driver cannot be shrunk or grown by whoever holds
// its descriptor.
TEST(MemoryArena, IsSealedAtItsSize) {
    uint16_t segment = 0;
    ASSERT_EQ(platform::AllocateBlock(16, segment), 0);
    int fd = platform::detail::memoryArenaFd();
    ASSERT_GE(fd, 0);
    int seals = fcntl(fd, F_GET_SEALS);
    EXPECT_EQ(seals & (F_SEAL_SHRINK | F_SEAL_GROW), F_SEAL_SHRINK | F_SEAL_GROW);
    struct stat before {};
    ASSERT_EQ(fstat(fd, &before), 0);
    EXPECT_NE(ftruncate(fd, 4096), 0);
    EXPECT_NE(ftruncate(fd, before.st_size * 2), 0);
    struct stat after {};
    ASSERT_EQ(fstat(fd, &after), 0);
    EXPECT_EQ(after.st_size, before.st_size);
    platform::FreeBlock(segment);
}

// ---- The fallback directory taken, and a stopped driver.

class DriverGameTest : public support::GameCopyTest {
protected:
    // Runs PROGRAM of the game copy with ENV; its output in the outcome.
    support::Outcome runTool(const std::string &program, std::map<std::string, std::string> env) {
        env.emplace("SBFMDRV_OUTPUT", "null");
        support::Launch launch{(dir / program).string(), {}, dir, env, dir / "tool.txt", {}};
        support::Outcome outcome;
        outcome.status = support::runProgram(launch, 30, "the tool did not end in time");
        outcome.console = support::fileText(dir / "tool.txt");
        return outcome;
    }
    // The question answered Yes, the OK box, the menu's "Quit" and a key.
    const std::string yesAndQuit = "key y\nwait 1\nkey o\nwait 1\nclick 490 457\nwait 1\nkey x\n";
};

// Another user's /tmp/verbora-UID (here: one others can write): the player
// gets a private directory of a random name, which the game and both tools
// find again, and one line that says why.
TEST_F(DriverGameTest, ASquattedFallbackGivesAPrivateDirectory) {
    Scratch tmp;
    fs::path squatted = tmp.path() / ("verbora-" + std::to_string(getuid()));
    fs::create_directory(squatted);
    ASSERT_EQ(chmod(squatted.c_str(), 0777), 0);
    std::map<std::string, std::string> env = {{"TMPDIR", tmp.path().string()},
                                              {"XDG_RUNTIME_DIR", ""}};
    support::Outcome load = runTool("drvload", env);
    EXPECT_EQ(load.status, 0) << load.console;
    const std::string why = "FM music: " + squatted.string() + " is writable by others; using " +
                            squatted.string() + "-";
    EXPECT_TRUE(contains(load.console, why)) << load.console;
    EXPECT_TRUE(contains(load.console, "loaded at interrupt 80h")) << load.console;
    std::vector<fs::path> privates;
    for (const auto &entry : fs::directory_iterator(tmp.path())) {
        if (entry.path().string().rfind(squatted.string() + "-", 0) == 0)
            privates.push_back(entry.path());
    }
    ASSERT_EQ(privates.size(), 1u);
    EXPECT_EQ(fs::status(privates[0]).permissions(), fs::perms::owner_all);
    EXPECT_TRUE(fs::is_socket(privates[0] / "int80"));

    support::Outcome game = run(yesAndQuit, env, {"+"});
    EXPECT_EQ(game.status, 0) << game.console;
    EXPECT_TRUE(contains(game.console, why)) << game.console;
    EXPECT_TRUE(contains(game.console, "already loaded at interrupt 80h")) << game.console;
    EXPECT_EQ(std::count(game.console.begin(), game.console.end(), '\n'), 2) << game.console;
    {
        // The game's own way to the driver: its vector shows the driver.
        Environment tmpdir("TMPDIR", tmp.path().c_str());
        Environment xdg("XDG_RUNTIME_DIR", nullptr);
        platform::detail::resetVectorsAndMemory();
        platform::FarPointer vector = platform::GetIntVec(0x80);
        char identification[5] = {};
        platform::ReadMemory({vector.segment, protocol::identificationOffset}, identification, 5);
        EXPECT_EQ(std::string(identification, 5), "FMDRV");
        platform::detail::resetVectorsAndMemory();
    }

    support::Outcome unload = runTool("drvunload", env);
    EXPECT_EQ(unload.status, 0) << unload.console;
    EXPECT_TRUE(contains(unload.console, "unloaded from interrupt 80h")) << unload.console;
    EXPECT_FALSE(fs::exists(privates[0] / "int80"));
}

// The driver program's process ids, found by its runtime directory.
std::vector<pid_t> driversIn(const fs::path &runtime) {
    std::vector<pid_t> pids;
    std::string wanted = "XDG_RUNTIME_DIR=" + runtime.string();
    for (const auto &entry : fs::directory_iterator("/proc")) {
        std::string name = entry.path().filename();
        if (name.find_first_not_of("0123456789") != std::string::npos) continue;
        std::error_code error;
        fs::path exe = fs::read_symlink(entry.path() / "exe", error);
        if (error || exe.filename() != "sbfmdrv.com") continue;
        std::string environ = support::fileText(entry.path() / "environ");
        std::replace(environ.begin(), environ.end(), '\0', '\n');
        if (contains(environ, wanted + "\n")) pids.push_back(std::stoi(name));
    }
    return pids;
}

// A driver stopped mid-song still holds its lock: the next load waits a
// while for it, then gives up without starting a second driver, and the game
// goes on silent.
TEST_F(DriverGameTest, AStoppedDriverIsWaitedForAndNeverJoinedByASecond) {
    Scratch runtime;
    std::map<std::string, std::string> env = {{"XDG_RUNTIME_DIR", runtime.path().string()}};
    ASSERT_EQ(runTool("drvload", env).status, 0);
    std::vector<pid_t> drivers = driversIn(runtime.path());
    ASSERT_EQ(drivers.size(), 1u);
    {
        auto driver =
            DriverConnection::open(protocol::vectorSocketPath(runtime.path() / "verbora", 0x80));
        ASSERT_TRUE(driver.has_value());
        ASSERT_EQ(driver->call(6, 0, 0, 0, longNote(100000)), 0);
    }
    ASSERT_EQ(kill(drivers[0], SIGSTOP), 0);

    auto start = std::chrono::steady_clock::now();
    support::Outcome load = runTool("drvload", env);
    auto loadTook = std::chrono::steady_clock::now() - start;
    EXPECT_TRUE(contains(load.console, "loaded but does not answer")) << load.console;
    EXPECT_LT(loadTook, 6s);

    start = std::chrono::steady_clock::now();
    support::Outcome game = run(yesAndQuit, env, {"+"});
    EXPECT_LT(std::chrono::steady_clock::now() - start, 15s);
    EXPECT_EQ(game.status, 0) << game.console;
    EXPECT_FALSE(contains(game.console, "Error #")) << game.console;
    EXPECT_EQ(driversIn(runtime.path()).size(), 1u);
    EXPECT_FALSE(fs::exists(runtime.path() / "verbora" / "int81"));

    kill(drivers[0], SIGCONT);
    support::Outcome unload = runTool("drvunload", env);
    EXPECT_TRUE(contains(unload.console, "unloaded from interrupt 80h")) << unload.console;
}

// ---- Two games on one driver.

// Each client has its own status byte: the last to start a song owns the
// chip, the other's byte reads 0 (its song stopped), and neither's stop or
// reset touches the other's song.
TEST(TwoClients, EachHasItsOwnStatusByteAndTheLastToStartOwnsTheChip) {
    Scratch runtime;
    Environment xdg("XDG_RUNTIME_DIR", runtime.path().c_str());
    Environment output("SBFMDRV_OUTPUT", "null");
    std::string said;
    ASSERT_EQ(support::runDriver("", said), 0) << said;
    std::string path = protocol::vectorSocketPath(runtime.path() / "verbora", 0x80);
    auto first = DriverConnection::open(path);
    auto second = DriverConnection::open(path);
    ASSERT_TRUE(first && second);
    StatusMemory firstStatus, secondStatus;
    ASSERT_EQ(first->call(1, 1, 0, 1, {}, firstStatus.fd, 3), 0);
    ASSERT_EQ(second->call(1, 1, 0, 1, {}, secondStatus.fd, 5), 0);

    ASSERT_EQ(first->call(6, 0, 0, 0, longNote(100000)), 0);
    EXPECT_TRUE(waitFor([&] { return firstStatus.at(3) != 0; }));
    EXPECT_EQ(secondStatus.at(5), 0);

    ASSERT_EQ(second->call(8), 0);  // the second game starts: its reset
    EXPECT_NE(firstStatus.at(3), 0) << "another's reset stopped the song";
    ASSERT_EQ(second->call(6, 0, 0, 0, longNote(100000)), 0);
    EXPECT_EQ(firstStatus.at(3), 0) << "the first song stopped";
    EXPECT_NE(secondStatus.at(5), 0);

    // The first game's stop and reset find nothing of its own playing.
    EXPECT_EQ(first->call(7), protocol::nothingPlaying);
    EXPECT_EQ(first->call(8), 0);
    EXPECT_NE(secondStatus.at(5), 0) << "another's stop or reset ended the song";

    // The first takes the chip back: now the second's byte reads 0.
    ASSERT_EQ(first->call(6, 0, 0, 0, longNote(100000)), 0);
    EXPECT_NE(firstStatus.at(3), 0);
    EXPECT_EQ(secondStatus.at(5), 0);
    EXPECT_EQ(second->call(7), protocol::nothingPlaying);
    EXPECT_EQ(first->call(7), 0);
    EXPECT_EQ(firstStatus.at(3), 0);
    first.reset();
    second.reset();
    support::runDriver("/u", said);
}

}  // namespace
