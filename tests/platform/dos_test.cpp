// DOS services: FSearch, FExpand, Exec with DosError, memory blocks.
#include "platform/dos/dos.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "platform/boot/testing.h"
#include "platform/dos/memory_internal.h"

namespace {

namespace fs = std::filesystem;

// Builds a directory tree of its own for each test, with cwd as the current directory and one and
// two as places to search.
class DosFiles : public ::testing::Test {
protected:
    void SetUp() override {
        // The process number keeps test programs running at the same time out of each other's
        // tree; the removal below clears what an aborted run may have left under the same number.
        root_ = fs::temp_directory_path() / ("verbora-dos-" + std::to_string(getpid()));
        fs::remove_all(root_);
        fs::create_directories(root_ / "cwd");
        fs::create_directories(root_ / "one");
        fs::create_directories(root_ / "two");
        previous_ = fs::current_path();
        fs::current_path(root_ / "cwd");
    }
    void TearDown() override {
        // The current directory lies inside the tree, so it is changed back before the tree is
        // removed.
        fs::current_path(previous_);
        fs::remove_all(root_);
    }
    std::string dir(const char *name) { return (root_ / name).string(); }
    // The temporary stream closes at the end of the statement, so the file is complete before the
    // caller goes on. Exec needs this, since Linux refuses to run a file still open for writing.
    void touch(const fs::path &path, const char *text = "x") { std::ofstream(path) << text; }

    fs::path root_, previous_;
};

TEST_F(DosFiles, FSearchTriesTheCurrentDirectoryFirst) {
    touch(root_ / "cwd" / "sbfmdrv.com");
    touch(root_ / "one" / "sbfmdrv.com");
    // A hit in the current directory comes back as the bare name, without a path in front.
    EXPECT_EQ(platform::FSearch("sbfmdrv.com", dir("one")), "sbfmdrv.com");
}

TEST_F(DosFiles, FSearchFindsInALaterDirectoryWithoutADoubledSlash) {
    touch(root_ / "two" / "sbfmdrv.com");
    // The second directory already ends in a slash and must not get another. The next search shows
    // that a colon separates directories as well as a semicolon.
    std::string list = dir("one") + ";" + dir("two") + "/";
    EXPECT_EQ(platform::FSearch("sbfmdrv.com", list), dir("two") + "/sbfmdrv.com");
    EXPECT_EQ(platform::FSearch("sbfmdrv.com", dir("one") + ":" + dir("two")),
              dir("two") + "/sbfmdrv.com");
}

TEST_F(DosFiles, FSearchSkipsDirectoriesAndAnswersEmpty) {
    // Directories that carry the wanted name stand in the first two places searched and must be
    // passed over for the real file in the third.
    fs::create_directories(root_ / "cwd" / "sbfmdrv.com");
    fs::create_directories(root_ / "one" / "sbfmdrv.com");
    touch(root_ / "two" / "sbfmdrv.com");
    EXPECT_EQ(platform::FSearch("sbfmdrv.com", dir("one") + ";" + dir("two")),
              dir("two") + "/sbfmdrv.com");
    // With an empty list only the current directory is searched, and there the name belongs to a
    // directory.
    EXPECT_EQ(platform::FSearch("sbfmdrv.com", ""), "");
    EXPECT_EQ(platform::FSearch("sbfmdrv.com", platform::GetEnv("VERBORA_NO_SUCH_VARIABLE")), "");
    EXPECT_EQ(platform::FSearch("missing.com", dir("one") + ";;" + dir("two")), "");
}

TEST_F(DosFiles, FExpandGivesAnAbsolutePath) {
    EXPECT_EQ(platform::FExpand("sbfmdrv.com"), dir("cwd") + "/sbfmdrv.com");
    // The dots are resolved from cwd, and no file x exists, so the path need not name anything
    // real.
    EXPECT_EQ(platform::FExpand("../two/./x"), dir("two") + "/x");
    EXPECT_EQ(platform::FExpand("/a/b"), "/a/b");
}

TEST_F(DosFiles, ExecReportsMissingAndNonExecutablePrograms) {
    // The codes tell the cases apart: 2 for no such file, 5 for a plain file without execute
    // permission or a directory, 11 for an executable file whose contents cannot be run.
    platform::Exec(dir("cwd") + "/nothing.com", "");
    EXPECT_EQ(platform::DosError, 2);
    touch(root_ / "cwd" / "plain.com");
    platform::Exec(dir("cwd") + "/plain.com", " /u");
    EXPECT_EQ(platform::DosError, 5);
    platform::Exec(dir("one"), "");
    EXPECT_EQ(platform::DosError, 5);
    touch(root_ / "cwd" / "garbage.com", "\x01\x02\x03\x04 not a program");
    // Execute permission is granted so that the failure comes from the contents and not from the
    // file mode.
    fs::permissions(root_ / "cwd" / "garbage.com", fs::perms::owner_all);
    platform::Exec(dir("cwd") + "/garbage.com", "");
    EXPECT_EQ(platform::DosError, 11);
}

TEST_F(DosFiles, ExecPassesWordsAndGivesTheExitCode) {
    touch(root_ / "cwd" / "probe.sh",
          "#!/bin/sh\n[ \"$1\" = /u ] && [ $# = 2 ] && exit 7\nexit 1\n");
    fs::permissions(root_ / "cwd" / "probe.sh", fs::perms::owner_all);
    // The leading and doubled blanks must not make empty words, and the semicolon must arrive as
    // plain text. A shell would end the command there and pass one word.
    platform::Exec(dir("cwd") + "/probe.sh", " /u  ;rm");
    // DosError tells only whether the program could be started; its own result is read separately.
    EXPECT_EQ(platform::DosError, 0);
    EXPECT_EQ(platform::DosExitCode(), 7);
}

TEST(DosMemory, BlocksAllocateFreeAndMapToTheArena) {
    platform::testing::startScript("");
    uint16_t first = 0, second = 0;
    ASSERT_EQ(platform::AllocateBlock(100, first), 0);
    ASSERT_EQ(platform::AllocateBlock(16, second), 0);
    EXPECT_NE(first, 0);
    EXPECT_NE(first, second);
    EXPECT_EQ(second, first + 7);  // 100 bytes take 7 paragraphs
    // The size is rounded up to whole paragraphs of 16 bytes, 7 * 16 = 112, and the second block
    // follows without a gap.
    EXPECT_EQ(platform::BlockSize(first), 112u);
    ASSERT_NE(platform::BlockPointer(first), nullptr);
    platform::BlockPointer(first)[5] = 0x5A;

    std::size_t offset = 0;
    // The byte written through the pointer is read back through the arena's descriptor, so both
    // must reach the same memory.
    ASSERT_TRUE(platform::detail::arenaOffset({first, 5}, offset));
    EXPECT_GE(platform::detail::memoryArenaFd(), 0);
    uint8_t byte = 0;
    ASSERT_EQ(pread(platform::detail::memoryArenaFd(), &byte, 1, static_cast<off_t>(offset)), 1);
    EXPECT_EQ(byte, 0x5A);
    // The second block is a single paragraph, so the segment after it belongs to no block and has
    // no offset.
    EXPECT_FALSE(platform::detail::arenaOffset({static_cast<uint16_t>(second + 1), 0}, offset));

    EXPECT_EQ(platform::FreeBlock(first), 0);
    // Freeing a block twice gives the same error 9 as a segment that was never handed out.
    EXPECT_EQ(platform::FreeBlock(first), 9);
    EXPECT_EQ(platform::BlockPointer(first), nullptr);
    EXPECT_EQ(platform::FreeBlock(0xA000), 9);
    uint16_t again = 0;
    // 50 bytes take 4 paragraphs and fit into the 7 freed in front of the second block.
    ASSERT_EQ(platform::AllocateBlock(50, again), 0);
    EXPECT_EQ(again, first);  // first fit reuses the gap
    uint16_t huge = 0;
    EXPECT_EQ(platform::AllocateBlock(0xFFFFFFFFu, huge), 8);
}

TEST(DosMemory, SegmentsStayBelowVideoMemory) {
    platform::testing::startScript("");
    uint16_t segment = 0, last = 0;
    while (platform::AllocateBlock(65536, segment) == 0) last = segment;
    EXPECT_GT(last, 0x1000);
    // A block of 65536 bytes spans 0x1000 paragraphs, so the last one may end exactly at 0xA000
    // but not beyond it.
    EXPECT_LT(last + 0x1000, 0xA000 + 1);
}

}  // namespace
