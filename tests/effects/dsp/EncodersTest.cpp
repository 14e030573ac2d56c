// Base64 and MD5 against coreutils' base64 and md5sum, MD5 streamed in
// uneven pieces and past 512 MiB (where a 32-bit bit count would wrap); the
// small system services.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "effects/dsp/Encoders.h"
#include "effects/dsp/SharedRandom.h"
#include "effects/dsp/SystemUtilities.h"
#include "tests/support/TestSupport.h"

namespace {

using testsupport::TempDir;

// Equal seeds give equal bytes, so a failing length can be reproduced. The top byte is taken
// because the low bits of such generators tend to repeat after short periods.
std::vector<uint8_t> randomBytes(uint32_t seed, size_t count)
{
    std::vector<uint8_t> b(count);
    for (uint8_t& v : b) {
        seed = dsp::lcgStep(seed);
        v = uint8_t(seed >> 24);
    }
    return b;
}

// The digest words as md5sum prints them: the bytes of A, B, C, D in order.
std::string hex(const uint32_t words[4])
{
    std::string text;
    char pair[3];
    for (int i = 0; i < 4; ++i)
        for (int k = 0; k < 4; ++k) {
            // Lowest byte first: the word 0xd98c1dd4 prints as d41d8cd9.
            std::snprintf(pair, sizeof pair, "%02x", unsigned(words[i] >> (8 * k)) & 0xFFu);
            text += pair;
        }
    return text;
}

// Covers all remainders modulo 3 for Base64 and the padding borders of MD5. MD5 appends at least 9
// bytes, so 55 still fits one 64-byte block and 56 needs a second; 119 and 120 are the same border
// one block later.
const size_t kLengths[] = {0, 1, 2, 3, 55, 56, 57, 63, 64, 65, 119, 120, 1000, 100003};

TEST(EncodersTest, Base64EqualsCoreutils)
{
    if (!testsupport::haveProgram("base64"))
        GTEST_SKIP() << "base64 is not installed";
    TempDir dir;
    for (size_t length : kLengths) {
        const std::vector<uint8_t> data = randomBytes(uint32_t(length) + 1, length);
        const std::string path = dir.file("b.bin");
        testsupport::writeBytes(path, data);
        // -w0 turns off line wrapping, so the output is one unbroken string like the encoder's.
        const std::string expected =
            testsupport::runCommand("base64 -w0 " + testsupport::shellQuote(path)).output;
        // Four characters per started group of three bytes plus the terminator: 55 bytes need 4 ·
        // 19 + 1 = 77. The '#' fill is outside the Base64 alphabet and not zero, so the terminator
        // has to come from the encoder.
        std::vector<char> text(4 * ((length + 2) / 3) + 1, '#');
        const int32_t written = dsp::base64Encode(text.data(), data.data(), int32_t(length));
        // The returned count includes the terminating zero.
        EXPECT_EQ(written, int32_t(expected.size()) + 1) << length;
        EXPECT_EQ(std::string(text.data()), expected) << length;
    }
    // The sizes of the edge cases: 3 bytes → 4 characters, 2 → 3 and "=".
    char out[8];
    const uint8_t abc[3] = {'a', 'b', 'c'};
    EXPECT_EQ(dsp::base64Encode(out, abc, 3), 5);
    EXPECT_STREQ(out, "YWJj");
    EXPECT_EQ(dsp::base64Encode(out, abc, 2), 5);
    EXPECT_STREQ(out, "YWI=");
    // Empty input still writes the terminator and counts it.
    EXPECT_EQ(dsp::base64Encode(out, abc, 0), 1);
    EXPECT_STREQ(out, "");
}

TEST(EncodersTest, Md5EqualsMd5sumWholeAndStreamed)
{
    if (!testsupport::haveProgram("md5sum"))
        GTEST_SKIP() << "md5sum is not installed";
    TempDir dir;
    for (size_t length : kLengths) {
        const std::vector<uint8_t> data = randomBytes(uint32_t(length) * 3 + 7, length);
        const std::string path = dir.file("m.bin");
        testsupport::writeBytes(path, data);
        // md5sum prints the file name after the digest; the first 32 characters are the digest.
        const std::string expected =
            testsupport::runCommand("md5sum " + testsupport::shellQuote(path)).output.substr(0, 32);
        uint32_t whole[4];
        dsp::md5Digest(whole, data.data(), int32_t(length));
        EXPECT_EQ(hex(whole), expected) << length;
        // Pieces of 1, 2, 3 … bytes.
        dsp::Md5 md5;
        size_t at = 0;
        // Pieces end at 1, 3, 6, 10 … bytes, so they fall across block borders: the eleventh runs
        // from 55 to 66, over the border at 64. The last piece is cut to what is left. For length
        // 0 the loop does not run and finish() works without any update.
        for (size_t piece = 1; at < length; ++piece) {
            const size_t n = std::min(piece, length - at);
            md5.update(data.data() + at, n);
            at += n;
        }
        uint32_t streamed[4];
        ASSERT_TRUE(md5.finish(streamed));
        EXPECT_EQ(hex(streamed), expected) << length;
    }
    uint32_t empty[4];
    // A null pointer is accepted together with length 0.
    dsp::md5Digest(empty, nullptr, 0);
    EXPECT_EQ(hex(empty), "d41d8cd98f00b204e9800998ecf8427e");
    EXPECT_EQ(empty[0], 0xd98c1dd4u);  // A: the digest's first four bytes, little-endian
}

// The message has 5033164800 bits. A count that wrapped at 2^32 would hold 738197504 and end in a
// different digest, though every data block was hashed correctly.
TEST(EncodersTest, Md5CountsMessagesPast512MiB)
{
    if (!testsupport::haveProgram("md5sum"))
        GTEST_SKIP() << "md5sum is not installed";
    // 600 MiB of zeros: 5.03·10^9 bits, more than 32 bits can count.
    constexpr size_t kMiB = 1 << 20;
    constexpr size_t kCount = 600;
    const std::string expected =
        testsupport::runCommand("head -c " + std::to_string(kCount * kMiB) + " /dev/zero | md5sum")
            .output.substr(0, 32);
    // Stops here if the pipeline gave no digest, before the long hash runs.
    ASSERT_EQ(expected.size(), 32u);
    const std::vector<uint8_t> zeros(kMiB, 0);
    dsp::Md5 md5;
    // The same 1 MiB buffer is fed 600 times, so the whole message is not held in memory.
    for (size_t i = 0; i < kCount; ++i)
        md5.update(zeros.data(), zeros.size());
    uint32_t digest[4];
    ASSERT_TRUE(md5.finish(digest));
    EXPECT_EQ(hex(digest), expected);
}

TEST(SystemUtilitiesTest, HeapBlocksAreZeroed)
{
    auto* p = static_cast<uint8_t*>(dsp::heapAllocZeroed(4096));
    ASSERT_NE(p, nullptr);
    for (int i = 0; i < 4096; ++i)
        ASSERT_EQ(p[i], 0);
    EXPECT_TRUE(dsp::heapFree(p));
    // Zero and negative sizes yield null instead of an empty block.
    EXPECT_EQ(dsp::heapAllocZeroed(0), nullptr);
    EXPECT_EQ(dsp::heapAllocZeroed(-5), nullptr);
}

TEST(SystemUtilitiesTest, LockedBufferGrowsButNeverShrinks)
{
    dsp::LockedBuffer buffer;
    EXPECT_EQ(buffer.address, nullptr);
    // reserve() answers 0 on success.
    ASSERT_EQ(buffer.reserve(65536), 0);
    ASSERT_NE(buffer.address, nullptr);
    EXPECT_EQ(buffer.size, 65536u);
    auto* bytes = static_cast<uint8_t*>(buffer.lock());
    ASSERT_EQ(static_cast<void*>(bytes), buffer.address);
    // Marks the first and last byte of the reserved range; the last one shows below that the
    // smaller request kept the contents.
    bytes[0] = 1;
    bytes[65535] = 2;
    // Smaller: the same pages.
    EXPECT_EQ(buffer.reserve(1000), 0);
    EXPECT_EQ(static_cast<void*>(bytes), buffer.address);
    EXPECT_EQ(bytes[65535], 2);
    // Larger: new, zeroed pages.
    ASSERT_EQ(buffer.reserve(1 << 20), 0);
    EXPECT_EQ(buffer.size, size_t(1) << 20);
    // Read through buffer.address, because the old pointer belongs to the pages before the growth.
    EXPECT_EQ(static_cast<uint8_t*>(buffer.address)[0], 0);
    buffer.lock();
    buffer.unlock();
}

TEST(SystemUtilitiesTest, ClockMemoryAndSleep)
{
    int64_t frequency = 0;
    dsp::performanceFrequency(frequency);
    // Ticks are nanoseconds.
    EXPECT_EQ(frequency, 1000000000);
    dsp::Stopwatch watch;
    watch.start();
    dsp::sleepMs(20);
    const float seconds = watch.elapsedSeconds();
    // The lower bound leaves 1 ms for timer rounding; the wide upper bound tolerates a loaded
    // machine.
    EXPECT_GE(seconds, 0.019f);
    EXPECT_LT(seconds, 5.0f);
    const size_t available = dsp::availablePhysicalMemory();
    EXPECT_GT(available, size_t(1) << 20);
}

}  // namespace
