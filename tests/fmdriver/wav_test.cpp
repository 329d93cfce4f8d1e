// The WAV writer: exact little-endian samples and sizes, across writes of
// any length (the writer converts in chunks).
#include "fmdriver/wav.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

// Writes samples through the WAV writer and reads the file back as raw bytes, so that header
// fields and data are checked independently of the writer. The header takes 44 bytes; the field at
// 40 holds the data size in bytes and the one at 4 holds that size plus 36, which is the file size
// less 8. One test checks the finished file, another looks after each write while the writer still
// has it open.
uint32_t read32(const std::vector<uint8_t> &b, size_t at) {
    return b[at] | b[at + 1] << 8 | b[at + 2] << 16 | uint32_t(b[at + 3]) << 24;
}

TEST(WavWriter, SamplesAndSizesSurviveWritesLongerThanAChunk) {
    std::vector<int16_t> samples(5001);
    // The values climb by 37 and wrap at 65536, so they start at -32768 and cover both signs.
    // Neighbours differ, which exposes lost or repeated samples.
    for (size_t i = 0; i < samples.size(); ++i)
        samples[i] = static_cast<int16_t>(i * 37 % 65536 - 32768);
    std::string path = testing::TempDir() + "/wav_writer.wav";
    fmdriver::WavWriter wav;
    ASSERT_TRUE(wav.open(path, 49716, 2));
    // The single sample shifts the long write off any round position, and the empty write must
    // succeed without adding data.
    const size_t pieces[] = {1, 4096, 0, 904};  // 5001 in all
    size_t at = 0;
    for (size_t n : pieces) {
        ASSERT_TRUE(wav.write(samples.data() + at, n));
        at += n;
    }
    ASSERT_TRUE(wav.close());

    std::ifstream in(path, std::ios::binary);
    std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), {});
    ASSERT_EQ(bytes.size(), 44 + 2 * samples.size());
    EXPECT_EQ(read32(bytes, 4), 36 + 2 * samples.size());
    EXPECT_EQ(read32(bytes, 40), 2 * samples.size());
    EXPECT_EQ(read32(bytes, 24), 49716u);
    for (size_t i = 0; i < samples.size(); ++i) {
        auto value = static_cast<int16_t>(bytes[44 + 2 * i] | bytes[45 + 2 * i] << 8);
        ASSERT_EQ(value, samples[i]) << "sample " << i;
    }
}

std::vector<uint8_t> fileBytes(const std::string &path) {
    std::ifstream in(path, std::ios::binary);
    return std::vector<uint8_t>((std::istreambuf_iterator<char>(in)), {});
}

// Read while still open, as a player of the recording or a kill would leave it.
TEST(WavWriter, TheFileOnDiskCountsEveryWrittenBlockBeforeClose) {
    std::string path = testing::TempDir() + "/wav_growing.wav";
    fmdriver::WavWriter wav;
    ASSERT_TRUE(wav.open(path, 48000, 2));
    std::vector<uint8_t> bytes = fileBytes(path);
    ASSERT_EQ(bytes.size(), 44u);
    EXPECT_EQ(read32(bytes, 40), 0u);
    // 1920 samples are 3840 bytes, so after the third block the data size is 11520 and the file
    // has 11564 bytes.
    std::vector<int16_t> block(1920, 1000);
    for (uint32_t blocks = 1; blocks <= 3; ++blocks) {
        ASSERT_TRUE(wav.write(block.data(), block.size()));
        bytes = fileBytes(path);
        uint32_t data = blocks * 2 * static_cast<uint32_t>(block.size());
        ASSERT_EQ(bytes.size(), 44 + data);
        EXPECT_EQ(read32(bytes, 4), 36 + data);
        EXPECT_EQ(read32(bytes, 40), data);
        // The last byte is the high half of 1000, which is 3; it shows that the data itself has
        // arrived and not just the sizes.
        EXPECT_EQ(bytes.back(), 1000 >> 8);
    }
}

TEST(WavWriter, WriteWithoutAnOpenFileFails) {
    fmdriver::WavWriter wav;
    int16_t sample = 1;
    EXPECT_FALSE(wav.write(&sample, 1));
}

}  // namespace
