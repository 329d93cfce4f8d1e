// The settings-file step: defaults without "xvoc.ini", the file's settings
// with it, broken files, and the settings written back.
#include "setup/settings_file.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <linux/fs.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>

#include "game/state.h"
#include "setup/settings_format.h"

namespace {

namespace fs = std::filesystem;
using game::gameSettings;

std::string textOf(const fs::path &file) {
    std::ifstream in(file, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

void write(const fs::path &file, const std::string &text) {
    std::ofstream(file, std::ios::binary) << text;
}

class SettingsFile : public ::testing::Test {
protected:
    void SetUp() override {
        original_ = fs::current_path();
        // A parameterised test's name holds a "/": one directory all the same.
        std::string name = ::testing::UnitTest::GetInstance()->current_test_info()->name();
        std::replace(name.begin(), name.end(), '/', '-');
        dir_ = fs::temp_directory_path() /
               ("verbora-setup-" + std::to_string(::getpid()) + "-" + name);
        fs::remove_all(dir_);
        fs::create_directories(dir_ / "elsewhere");
        fs::current_path(dir_);
        setup::initBoardSettings();  // no file: the next one found is read afresh
        // Settings a previous game left behind.
        gameSettings.soundOn = false;
        gameSettings.trueOrFalse = true;
        gameSettings.playerCount = 3;
        for (int p = 1; p <= 4; ++p) gameSettings.playerNames[p] = "Named " + std::to_string(p);
        gameSettings.slotCategory = {0, 8, 7, 6, 5, 4};
    }
    void TearDown() override {
        fs::current_path(original_);
        fs::permissions(dir_, fs::perms::owner_all);
        fs::remove_all(dir_);
    }

    void expectDefaults() {
        EXPECT_TRUE(gameSettings.soundOn);
        EXPECT_FALSE(gameSettings.trueOrFalse);
        EXPECT_EQ(gameSettings.playerCount, 0);
        for (int p = 1; p <= 4; ++p) {
            EXPECT_EQ(gameSettings.playerNames[p].view(), "Player " + std::to_string(p));
        }
    }

    // The board game starts (reading the file), the players change what
    // CHANGE changes, and the game ends.
    template <typename Change>
    void playAndSave(Change change) {
        setup::initBoardSettings();
        setup::noteBoardStart();
        change();
        setup::saveBoardSettings();
    }

    fs::path original_;
    fs::path dir_;
};

TEST_F(SettingsFile, AbsentFileGivesTheDefaults) {
    setup::initBoardSettings();
    expectDefaults();
    const std::array<uint8_t, 6> categories = {0, 8, 7, 6, 5, 4};
    EXPECT_EQ(gameSettings.slotCategory, categories);  // not part of the defaults
}

TEST_F(SettingsFile, FileOnlyOnThePathCountsAsAbsent) {
    write("elsewhere/xvoc.ini", "[board]\nplayers = 2\n");
    const char *oldPath = std::getenv("PATH");
    std::string saved = oldPath ? oldPath : "";
    ::setenv("PATH", ((dir_ / "elsewhere").string() + ":" + saved).c_str(), 1);
    setup::initBoardSettings();
    ::setenv("PATH", saved.c_str(), 1);
    expectDefaults();
}

TEST_F(SettingsFile, PresentFileGivesItsSettings) {
    write("xvoc.ini",
          "[board]\nsound = off\nquestions = true-or-false\nplayers = 2\n"
          "name1 = Ann\nname3 = Cy\n");
    setup::initBoardSettings();
    EXPECT_FALSE(gameSettings.soundOn);
    EXPECT_TRUE(gameSettings.trueOrFalse);
    EXPECT_EQ(gameSettings.playerCount, 2);
    EXPECT_EQ(gameSettings.playerNames[1].view(), "Ann");
    EXPECT_EQ(gameSettings.playerNames[2].view(), "Player 2");  // missing: the default
    EXPECT_EQ(gameSettings.playerNames[3].view(), "Cy");
}

// At program start every name is empty; an empty file must not leave them so.
TEST_F(SettingsFile, EmptyFileAtProgramStartGivesTheDefaultsNotEmptyNames) {
    write("xvoc.ini", "");
    gameSettings = game::GameSettings{};
    setup::initBoardSettings();
    expectDefaults();
}

TEST_F(SettingsFile, LaterBoardGamesOfTheRunKeepTheirSettings) {
    write("xvoc.ini", "[board]\nname1 = Ann\n");
    setup::initBoardSettings();
    gameSettings.playerNames[1] = "Changed";
    gameSettings.soundOn = false;
    write("xvoc.ini", "[board]\nname1 = Other\n");
    setup::initBoardSettings();  // the next board game
    EXPECT_EQ(gameSettings.playerNames[1].view(), "Changed");
    EXPECT_FALSE(gameSettings.soundOn);
    fs::remove("xvoc.ini");
    setup::initBoardSettings();  // gone: defaults
    expectDefaults();
    write("xvoc.ini", "[board]\nname1 = Back\n");
    setup::initBoardSettings();  // back: read again
    EXPECT_EQ(gameSettings.playerNames[1].view(), "Back");
}

enum class Broken { directory, fifo, tooLarge, danglingLink };

struct BrokenCase {
    const char *name;
    Broken kind;
};

class BrokenFile : public SettingsFile, public ::testing::WithParamInterface<BrokenCase> {};

// Each gives the defaults at once and says so in one line on standard error.
TEST_P(BrokenFile, GivesTheDefaultsAndOneLine) {
    switch (GetParam().kind) {
        case Broken::directory:
            fs::create_directory("xvoc.ini");
            break;
        case Broken::fifo:
            ASSERT_EQ(::mkfifo("xvoc.ini", 0600), 0);
            break;
        case Broken::tooLarge:
            write("xvoc.ini",
                  "[board]\nname1 = Ann\n" + std::string(setup::settingsFileLimit, '#'));
            break;
        case Broken::danglingLink:
            fs::create_symlink("nowhere.ini", "xvoc.ini");
            break;
    }
    ::testing::internal::CaptureStderr();
    setup::initBoardSettings();
    std::string err = ::testing::internal::GetCapturedStderr();
    expectDefaults();
    EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << err;
    EXPECT_EQ(err.rfind("xvoc.ini: ", 0), 0u) << err;
    // Nothing is written to it either.
    gameSettings.playerNames[1] = "Ann";
    setup::saveBoardSettings();
    EXPECT_FALSE(fs::exists("nowhere.ini"));
    if (fs::is_regular_file("xvoc.ini")) {
        EXPECT_EQ(fs::file_size("xvoc.ini"), setup::settingsFileLimit + 20);
    }
}

INSTANTIATE_TEST_SUITE_P(Settings, BrokenFile,
                         ::testing::Values(BrokenCase{"Directory", Broken::directory},
                                           BrokenCase{"Fifo", Broken::fifo},
                                           BrokenCase{"TooLarge", Broken::tooLarge},
                                           BrokenCase{"DanglingLink", Broken::danglingLink}),
                         [](const auto &info) { return std::string(info.param.name); });

TEST_F(SettingsFile, ExactlyTheLimitIsRead) {
    std::string text = "[board]\nname1 = Ann\n";
    write("xvoc.ini", text + std::string(setup::settingsFileLimit - text.size(), '#'));
    setup::initBoardSettings();
    EXPECT_EQ(gameSettings.playerNames[1].view(), "Ann");
}

// Opening a FIFO for reading waits for a writer unless told not to.
TEST_F(SettingsFile, ReadingAFifoNeitherHangsNorReads) {
    ASSERT_EQ(::mkfifo("pipe", 0600), 0);
    std::string text = "left over";
    EXPECT_EQ(setup::detail::readSettingsFile("pipe", text), "not a regular file");
    EXPECT_TRUE(text.empty());
}

TEST_F(SettingsFile, UnreadableFileGivesTheDefaults) {
    if (::geteuid() == 0) GTEST_SKIP() << "root reads every file";
    write("xvoc.ini", "[board]\nname1 = Ann\n");
    fs::permissions("xvoc.ini", fs::perms::none);
    ::testing::internal::CaptureStderr();
    setup::initBoardSettings();
    std::string err = ::testing::internal::GetCapturedStderr();
    expectDefaults();
    EXPECT_NE(err.find("xvoc.ini: "), std::string::npos);
}

TEST_F(SettingsFile, AbsentFileIsNeverCreated) {
    playAndSave([] {
        gameSettings.playerNames[1] = "Ann";
        gameSettings.soundOn = false;
    });
    EXPECT_FALSE(fs::exists("xvoc.ini"));
    EXPECT_TRUE(fs::is_empty(dir_ / "elsewhere"));
    EXPECT_EQ(std::distance(fs::directory_iterator(dir_), fs::directory_iterator()), 1);
}

TEST_F(SettingsFile, ChangesAreWrittenAndTheRestKept) {
    write("xvoc.ini",
          "# mine\r\n[board]\r\nsound = on ; speaker\r\nname1 = Ann\r\nvolume = 11\r\n");
    fs::permissions("xvoc.ini",
                    fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
    playAndSave([] {
        gameSettings.soundOn = false;
        gameSettings.playerNames[2] = "Bob";
    });
    EXPECT_EQ(textOf("xvoc.ini"),
              "# mine\r\n[board]\r\nsound = off ; speaker\r\nname1 = Ann\r\nvolume = 11\r\n"
              "questions = multiple-choice\r\nplayers = 0\r\nname2 = Bob\r\n"
              "name3 = Player 3\r\nname4 = Player 4\r\n");
    EXPECT_EQ(fs::status("xvoc.ini").permissions(),
              fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
    // The next run reads them back; no temporary file is left behind.
    fs::rename("xvoc.ini", "saved.ini");
    setup::initBoardSettings();
    fs::rename("saved.ini", "xvoc.ini");
    setup::initBoardSettings();
    EXPECT_FALSE(gameSettings.soundOn);
    EXPECT_EQ(gameSettings.playerNames[2].view(), "Bob");
    EXPECT_EQ(std::distance(fs::directory_iterator(dir_), fs::directory_iterator()), 2);
}

// What the command line set at the start is not the players' choice.
TEST_F(SettingsFile, OnlyWhatChangedAfterTheStartIsWritten) {
    write("xvoc.ini", "[board]\nsound = on\nplayers = 2\n");
    setup::initBoardSettings();
    gameSettings.soundOn = false;  // "o" on the command line
    gameSettings.playerCount = 4;  // "4"
    setup::noteBoardStart();
    gameSettings.playerNames[1] = "Ann";
    setup::saveBoardSettings();
    setup::StoredSettings saved = setup::parseSettings(textOf("xvoc.ini"));
    EXPECT_TRUE(saved.soundOn);
    EXPECT_EQ(saved.playerCount, 2);
    EXPECT_EQ(saved.playerNames[1].view(), "Ann");
}

TEST_F(SettingsFile, NothingChangedLeavesACompleteFileAlone) {
    const std::string text =
        "[board]\nsound = on\nquestions = multiple-choice\nplayers = 0\n"
        "name1 = A\nname2 = B\nname3 = C\nname4 = D\n";
    write("xvoc.ini", text);
    auto inode = [] {
        struct stat s {};
        ::stat("xvoc.ini", &s);
        return s.st_ino;
    };
    auto before = inode();
    playAndSave([] {});
    EXPECT_EQ(inode(), before) << "replaced";
    EXPECT_EQ(textOf("xvoc.ini"), text);
}

TEST_F(SettingsFile, ALinkStaysALinkToTheUpdatedFile) {
    write("elsewhere/real.ini", "[board]\n");
    fs::create_symlink(dir_ / "elsewhere" / "real.ini", "xvoc.ini");
    playAndSave([] { gameSettings.playerNames[4] = "Di"; });
    EXPECT_TRUE(fs::is_symlink("xvoc.ini"));
    EXPECT_EQ(setup::parseSettings(textOf("elsewhere/real.ini")).playerNames[4].view(), "Di");
    EXPECT_EQ(std::distance(fs::directory_iterator(dir_ / "elsewhere"), fs::directory_iterator()),
              1);
}

TEST_F(SettingsFile, AFileThatWouldPassTheLimitIsNotWritten) {
    std::string text = "[board]\n" + std::string(setup::settingsFileLimit - 20, '#') + "\n";
    write("xvoc.ini", text);
    ::testing::internal::CaptureStderr();
    playAndSave([] { gameSettings.playerNames[1] = "Ann"; });
    std::string err = ::testing::internal::GetCapturedStderr();
    EXPECT_EQ(textOf("xvoc.ini"), text);
    EXPECT_NE(err.find("not saved"), std::string::npos) << err;
}

TEST_F(SettingsFile, AnUnwritableDirectoryLeavesTheFileAsItWas) {
    if (::geteuid() == 0) GTEST_SKIP() << "root writes every directory";
    write("xvoc.ini", "[board]\n");
    fs::permissions(dir_, fs::perms::owner_read | fs::perms::owner_exec);
    ::testing::internal::CaptureStderr();
    playAndSave([] { gameSettings.playerNames[1] = "Ann"; });
    std::string err = ::testing::internal::GetCapturedStderr();
    EXPECT_EQ(textOf("xvoc.ini"), "[board]\n");
    EXPECT_NE(err.find("cannot be written"), std::string::npos) << err;
}

// A change saved, then taken back: the second save writes it back too.
TEST_F(SettingsFile, AChangeTakenBackIsSavedAsWell) {
    write("xvoc.ini", "[board]\nsound = on\n");
    setup::initBoardSettings();
    setup::noteBoardStart();
    gameSettings.soundOn = false;  // Setup: None, OK
    setup::saveBoardSettings();
    EXPECT_FALSE(setup::parseSettings(textOf("xvoc.ini")).soundOn);
    gameSettings.soundOn = true;  // Setup: Sound, OK
    setup::saveBoardSettings();
    EXPECT_TRUE(setup::parseSettings(textOf("xvoc.ini")).soundOn) << textOf("xvoc.ini");
    gameSettings.soundOn = false;  // and off again, at the end of the game
    setup::saveBoardSettings();
    EXPECT_FALSE(setup::parseSettings(textOf("xvoc.ini")).soundOn) << textOf("xvoc.ini");
}

// Another game saves while this one does: this one waits for the other's
// read, change and rename, then makes its own change on what the other
// wrote, so neither change is lost.
TEST_F(SettingsFile, TwoSavesAtOnceKeepBothChanges) {
    write("xvoc.ini", "[board]\n");
    // This game, half-way through its save: the lock held, the file read.
    int lock = ::open(".xvoc.ini.lock", O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    ASSERT_GE(lock, 0);
    ASSERT_EQ(::flock(lock, LOCK_EX), 0);
    std::string read = textOf("xvoc.ini");
    // The other game saves meanwhile.
    pid_t other = ::fork();
    if (other == 0) {
        ::close(lock);
        setup::initBoardSettings();
        setup::noteBoardStart();
        gameSettings.playerNames[2] = "Bob";
        setup::saveBoardSettings();
        ::_exit(0);
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    // This game's change goes in as it read the file.
    setup::StoredSettings mine = setup::parseSettings(read);
    mine.playerNames[1] = "Ann";
    setup::SettingsKeys changed;
    changed.set(setup::bit(setup::SettingsKey::name1));
    ASSERT_EQ(
        setup::detail::replaceSettingsFile("xvoc.ini", setup::rewriteSettings(read, mine, changed)),
        "");
    ::unlink(".xvoc.ini.lock");
    ::close(lock);
    int status = 0;
    ASSERT_EQ(::waitpid(other, &status, 0), other);
    setup::StoredSettings saved = setup::parseSettings(textOf("xvoc.ini"));
    EXPECT_EQ(saved.playerNames[1].view(), "Ann") << textOf("xvoc.ini");
    EXPECT_EQ(saved.playerNames[2].view(), "Bob") << textOf("xvoc.ini");
    EXPECT_FALSE(fs::exists(".xvoc.ini.lock"));
}

// Older Notepad puts a byte-order mark first: it is read past and kept.
TEST_F(SettingsFile, AByteOrderMarkIsReadPastAndKept) {
    const std::string mark = "\xEF\xBB\xBF";
    write("xvoc.ini", mark + "[board]\r\nname1 = Ann\r\n");
    setup::initBoardSettings();
    EXPECT_EQ(gameSettings.playerNames[1].view(), "Ann");
    setup::noteBoardStart();
    gameSettings.playerNames[2] = "Bob";
    setup::saveBoardSettings();
    std::string text = textOf("xvoc.ini");
    EXPECT_EQ(text.rfind(mark + "[board]\r\nname1 = Ann\r\n", 0), 0u) << text;
    EXPECT_EQ(text.find("[board]"), text.rfind("[board]")) << "a second section: " << text;
    EXPECT_EQ(setup::parseSettings(text.substr(mark.size())).playerNames[2].view(), "Bob");
}

enum class Unwritable { readOnly, otherOwner, immutable };

// Sets or clears the immutable flag of FILE; false where the file system or
// the user cannot.
bool setImmutable(const char *file, bool on) {
    int fd = ::open(file, O_RDONLY | O_CLOEXEC);
    int flags = 0;
    bool done = fd >= 0 && ::ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0;
    if (done) {
        flags = on ? flags | FS_IMMUTABLE_FL : flags & ~FS_IMMUTABLE_FL;
        done = ::ioctl(fd, FS_IOC_SETFLAGS, &flags) == 0;
    }
    if (fd >= 0) ::close(fd);
    return done;
}

// Clears the flag again however the test ends, so that the file can go.
struct ImmutableUntilTheEnd {
    ~ImmutableUntilTheEnd() {
        if (set) setImmutable("xvoc.ini", false);
    }
    bool set = false;
};

struct UnwritableCase {
    const char *name;
    Unwritable kind;
    const char *problem;
};

class UnwritableFile : public SettingsFile, public ::testing::WithParamInterface<UnwritableCase> {};

// A file we may not write is left as it is, with its links; one line says
// so however often the game saves, and the game goes on with its settings.
TEST_P(UnwritableFile, IsLeftAsItIsWithOneLine) {
    const std::string text = "[board]\nname1 = Ann\n";
    write("xvoc.ini", text);
    fs::create_hard_link("xvoc.ini", "elsewhere/link.ini");
    if (GetParam().kind == Unwritable::readOnly) {
        fs::permissions("xvoc.ini",
                        fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
    } else if (GetParam().kind == Unwritable::otherOwner) {
        if (::geteuid() != 0) GTEST_SKIP() << "needs a second user: run as root";
        ASSERT_EQ(::chown("xvoc.ini", 65534, 65534), 0);
    }
    ImmutableUntilTheEnd immutable;
    if (GetParam().kind == Unwritable::immutable) {
        immutable.set = setImmutable("xvoc.ini", true);
        if (!immutable.set) GTEST_SKIP() << "cannot make a file immutable here";
    }
    struct stat before {};
    ASSERT_EQ(::stat("xvoc.ini", &before), 0);
    ::testing::internal::CaptureStderr();
    setup::initBoardSettings();
    setup::noteBoardStart();
    gameSettings.playerNames[1] = "Cy";
    setup::saveBoardSettings();
    gameSettings.soundOn = false;
    setup::saveBoardSettings();
    std::string err = ::testing::internal::GetCapturedStderr();
    EXPECT_EQ(err, std::string("xvoc.ini: cannot be written (") + GetParam().problem +
                       "); the settings are not saved\n");
    struct stat after {};
    ASSERT_EQ(::stat("xvoc.ini", &after), 0);
    EXPECT_EQ(after.st_ino, before.st_ino);
    EXPECT_EQ(after.st_nlink, 2u);
    EXPECT_EQ(textOf("xvoc.ini"), text);
    EXPECT_EQ(gameSettings.playerNames[1].view(), "Cy");
    EXPECT_FALSE(gameSettings.soundOn);
    EXPECT_EQ(std::distance(fs::directory_iterator(dir_), fs::directory_iterator()), 2);
}

INSTANTIATE_TEST_SUITE_P(
    Settings, UnwritableFile,
    ::testing::Values(UnwritableCase{"ReadOnly", Unwritable::readOnly, "it is read-only"},
                      UnwritableCase{"OtherOwner", Unwritable::otherOwner,
                                     "it belongs to another user"},
                      UnwritableCase{"Immutable", Unwritable::immutable, "it is immutable"}),
    [](const auto &info) { return std::string(info.param.name); });

// A save killed half-way leaves its temporary file; the next save removes it,
// and nothing else.
TEST_F(SettingsFile, ALeftoverTemporaryFileGoesAtTheNextSave) {
    write("xvoc.ini", "[board]\n");
    write(".xvoc.ini.a1B2c3", "[board]\nname1 = half");
    write(".xvoc.ini.keep", "not ours");
    write(".xvoc.ini.abc-12", "not ours either");
    playAndSave([] { gameSettings.playerNames[1] = "Ann"; });
    EXPECT_FALSE(fs::exists(".xvoc.ini.a1B2c3"));
    EXPECT_TRUE(fs::exists(".xvoc.ini.keep"));
    EXPECT_TRUE(fs::exists(".xvoc.ini.abc-12"));
    EXPECT_EQ(setup::parseSettings(textOf("xvoc.ini")).playerNames[1].view(), "Ann");
}

}  // namespace
