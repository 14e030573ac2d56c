/*
 * Checks that WAV files and a chunked packed form load with the sample values they were written
 * from, and that damaged ones yield no sample. Random integers become WAV bytes in memory,
 * loadSampleData turns these into Farrays, and the packed tests send such samples through
 * encodePackedWave and back. Samples are compared for equality, without a tolerance, since
 * integers of up to 24 bits divided by a power of two fit a float exactly. Damaged input is made
 * by editing copies of one good file. The last test takes the raw output of the sox program as its
 * reference.
 */
#include "sampledata/ByteOrder.h"
#include "sampledata/Farray.h"
#include "sampledata/FarrayRef.h"
#include "sampledata/SampleFile.h"
#include "sampledata/WaveFormat.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <random>

#include "tests/support/TestSupport.h"

using testsupport::runCommand;
using testsupport::shellQuote;

namespace {

// A WAV made from our header and integer frames, channel-interleaved.
std::vector<uint8_t> pcmWave(int bits, int channels, const std::vector<int32_t>& interleaved, int32_t loopStart = -1,
                             int32_t loopEnd = -1, int root = 60)
{
    // The number of values must be a multiple of the channel count: 2002 values on 2 channels make
    // 1001 frames.
    const uint32_t frames = uint32_t(interleaved.size() / channels);
    auto bytes = makeWaveHeader(bits, frames, channels, 44100, loopStart, loopEnd, root);
    for (int32_t v : interleaved) {
        // WAV keeps 8-bit samples unsigned around 128, so -128 is written as 0, 0 as 128 and 127
        // as 255. The wider formats are signed and need no offset.
        if (bits == 8)
            bytes.push_back(uint8_t(v + 128));
        else if (bits == 16)
            le::put16(bytes, uint16_t(v));
        else
            le::put24(bytes, v);
    }
    // RIFF chunks are padded to an even length. Three frames of 24-bit mono take 9 bytes, for
    // example, and get one byte more.
    if (bytes.size() & 1)
        bytes.push_back(0);
    return bytes;
}

// Values over the full signed range of the given width, the same for the same seed. The first two
// are overwritten with the largest and smallest value (32767 and -32768 for 16 bits), so that both
// ends of the range are in every set; n must therefore be at least 2.
std::vector<int32_t> randomInts(size_t n, int bits, uint32_t seed)
{
    std::mt19937 rng(seed);
    const int32_t hi = (1 << (bits - 1)) - 1;
    std::uniform_int_distribution<int32_t> d(-hi - 1, hi);
    std::vector<int32_t> v(n);
    for (auto& x : v)
        x = d(rng);
    v[0] = hi;
    v[1] = -hi - 1;
    return v;
}

}  // namespace

TEST(Wave, ReadsEveryIntegerWidthAndBothChannelsExactly)
{
    for (int bits : {8, 16, 24}) {
        const auto values = randomInts(2 * 1001, bits, uint32_t(bits));
        const auto bytes = pcmWave(bits, 2, values);
        Farray* right = nullptr;
        FarrayRef left(loadSampleData(bytes, "test", &right, 0, 7));
        // The second channel comes back as a raw pointer and needs a holder of its own beside the
        // first.
        FarrayRef rightRef(right);
        ASSERT_TRUE(left && right) << bits;
        ASSERT_EQ(left->frames(), 1001u);
        EXPECT_EQ(left->userValue, 7);
        // 1/128, 1/32768 or 1/8388608. Multiplying by a power of two does not round here, so -128
        // in 8 bits must read as exactly -1 and 127 as exactly 0.9921875.
        const float scale = 1.0f / float(1 << (bits - 1));
        for (uint32_t i = 0; i < 1001; ++i) {
            ASSERT_EQ(left->data()[i], float(values[2 * i]) * scale) << bits << " " << i;
            ASSERT_EQ(right->data()[i], float(values[2 * i + 1]) * scale) << bits << " " << i;
        }
    }
}

TEST(Wave, SecondChannelOfAMonoFileIsACopyUnlessOnlyStereoIsAsked)
{
    const auto bytes = pcmWave(16, 1, randomInts(300, 16, 1));
    Farray* second = nullptr;
    FarrayRef first(loadSampleData(bytes, "mono", &second, 0, 0));
    FarrayRef secondRef(second);
    ASSERT_TRUE(first && second);
    // Equal content in two separate objects, not the same Farray handed out twice.
    EXPECT_NE(first.get(), second);
    EXPECT_EQ(std::memcmp(first->data(), second->data(), 300 * sizeof(float)), 0);

    // Starts as a non-null marker, so that the null expected below can only have been written by
    // the call. It must not be dereferenced or put into a FarrayRef.
    Farray* none = reinterpret_cast<Farray*>(1);
    FarrayRef again(loadSampleData(bytes, "mono", &none, kLoadSecondOnlyFromStereo, 0));
    EXPECT_TRUE(again);
    EXPECT_EQ(none, nullptr);
}

TEST(Wave, LoopAndRootNoteComeFromTheSamplerChunk)
{
    const auto bytes = pcmWave(24, 1, randomInts(500, 24, 2), 100, 400, 38);
    FarrayRef f(loadSampleData(bytes, "loop", nullptr, 0, 0));
    ASSERT_TRUE(f);
    EXPECT_EQ(f->loopStart, 100);
    EXPECT_EQ(f->loopEnd, 400);
    EXPECT_EQ(f->rootNote, 38);

    // A loop over every frame is no loop: no sampler chunk is written.
    const auto whole = pcmWave(16, 1, randomInts(500, 16, 2), 0, 500, 38);
    // 44 header bytes and 500 frames of 2 bytes; a sampler chunk would make the file longer. The
    // loop from 0 to 500 covers all 500 frames because its end is one past the last looped frame.
    EXPECT_EQ(whole.size(), 44u + 1000u);
}

TEST(Wave, StorageSettingsPackTheSampleLosslesslyFromInteger)
{
    const auto values = randomInts(9000, 16, 5);
    const auto bytes = pcmWave(16, 1, values);
    for (int packing : {1, 2}) {
        for (bool sixteen : {false, true}) {
            FarrayRef f(loadSampleData(bytes, "p", nullptr, 0, 0, SampleStorage{packing, sixteen}));
            ASSERT_TRUE(f && f->isPacked());
            // The packed width follows the storage setting and not the file: this 16-bit source is
            // held as 24 bits unless 16 are asked for. Its values fit both widths, so decoding
            // must return them exactly either way.
            EXPECT_EQ(f->packed().bits(), sixteen ? 16 : 24);
            std::vector<float> out(9000);
            f->decode(out.data(), 0, 9000);
            for (uint32_t i = 0; i < 9000; ++i)
                ASSERT_EQ(out[i], float(values[i]) / 32768.0f);
        }
    }
}

TEST(Wave, UnreadableFilesGiveNoSample)
{
    const auto good = pcmWave(16, 2, randomInts(200, 16, 3));
    struct Damage
    {
        const char* what;
        std::function<void(std::vector<uint8_t>&)> apply;
    };
    // The edits rely on the 44-byte header that a file without a loop has: format tag at 20,
    // channels at 22, rate at 24, frame size at 32, bits per sample at 34, data size at 40. The
    // 12-bit case writes two fields at once, frame size 4 in the low half and 12 bits in the high
    // half. Cutting 10 bytes leaves 390 of the 400 that the data chunk still declares.
    const Damage damages[] = {
        {"not RIFF", [](auto& b) { b[0] = 'X'; }},
        {"not WAVE", [](auto& b) { b[8] = 'X'; }},
        {"data cut short", [](auto& b) { b.resize(b.size() - 10); }},
        {"12-bit samples", [](auto& b) { le::set32(b.data() + 32, 2 * 2 | (12u << 16)); }},
        {"frame size mismatch", [](auto& b) { b[32] = 3; }},
        {"no channels", [](auto& b) { b[22] = 0; }},
        {"rate 0", [](auto& b) { le::set32(b.data() + 24, 0); }},
        // Found by fuzzing: a float cannot hold it, and the sample's packed
        // form then declared rate 0.
        {"rate 4294967168 Hz", [](auto& b) { le::set32(b.data() + 24, 0xFFFFFF80u); }},
        {"rate above 1536 kHz", [](auto& b) { le::set32(b.data() + 24, 1536001u); }},
        {"format tag 2", [](auto& b) { b[20] = 2; }},
        {"format chunk missing", [](auto& b) { std::memcpy(b.data() + 12, "junk", 4); }},
        {"no frames", [](auto& b) { b.resize(44); le::set32(b.data() + 40, 0); }},
        {"empty", [](auto& b) { b.clear(); }},
    };
    for (const auto& damage : damages) {
        // A fresh copy each time, so that every case carries a single kind of damage.
        auto bytes = good;
        damage.apply(bytes);
        Farray* second = nullptr;
        Farray* f = loadSampleData(bytes, damage.what, &second, 0, 0);
        EXPECT_EQ(f, nullptr) << damage.what;
        // A failed load must not hand out a second channel either; nothing here would take it
        // over.
        EXPECT_EQ(second, nullptr) << damage.what;
    }
}

TEST(PackedWave, RoundTripIsBitExactForIntegerSamplesInEveryMode)
{
    for (int bits : {16, 24}) {
        const auto values = randomInts(2 * 10000, bits, 9);
        const auto wav = pcmWave(bits, 2, values, 10, 9000, 42);
        Farray* right = nullptr;
        FarrayRef left(loadSampleData(wav, "src", &right, 0, 0));
        FarrayRef rightRef(right);
        // All three modes encode the same loaded pair and are compared with it afterwards, so
        // encoding must leave its source unchanged.
        for (int mode : {0, 1, 2}) {
            const auto packed = encodePackedWave(*left, right, bits, mode);
            ASSERT_FALSE(packed.empty());
            EXPECT_TRUE(isPackedWave(packed));
            Farray* r2 = nullptr;
            FarrayRef l2(loadSampleData(packed, "packed", &r2, 0, 0));
            FarrayRef r2Ref(r2);
            ASSERT_TRUE(l2 && r2) << bits << " " << mode;
            EXPECT_EQ(l2->loopStart, 10);
            EXPECT_EQ(l2->loopEnd, 9000);
            EXPECT_EQ(l2->rootNote, 42);
            EXPECT_EQ(l2->sampleRate, 44100.0f);
            // Comparing bytes is stricter than comparing floats, as it also tells 0 from -0.
            EXPECT_EQ(std::memcmp(l2->data(), left->data(), 10000 * sizeof(float)), 0) << bits << " " << mode;
            EXPECT_EQ(std::memcmp(r2->data(), right->data(), 10000 * sizeof(float)), 0) << bits << " " << mode;
        }
    }
}

TEST(PackedWave, FloatSamplesAreStoredPlainAndUnchanged)
{
    FarrayRef f(Farray::create(5000));
    for (uint32_t i = 0; i < 5000; ++i)
        f->data()[i] = float(std::sin(i * 0.1) * 1.5);   // beyond full scale stays
    // Width 32 stands for float samples. Although mode 2 is asked for, the values must come back
    // bit for bit, including peaks near 1.5 that integers scaled to full scale could not hold.
    const auto packed = encodePackedWave(*f, nullptr, 32, 2);
    FarrayRef back(decodePackedWave(packed.data(), packed.size(), 0));
    ASSERT_TRUE(back);
    EXPECT_EQ(std::memcmp(back->data(), f->data(), 5000 * sizeof(float)), 0);
}

TEST(PackedWave, KeepsStoredBlocksWhenTheStorageMatches)
{
    const auto values = randomInts(10000, 16, 4);
    const auto wav = pcmWave(16, 1, values);
    FarrayRef src(loadSampleData(wav, "src", nullptr, 0, 0));
    const auto packed = encodePackedWave(*src, nullptr, 16, 2);
    // Asks for the same mode and width that the file was written with, 2 and 16 bits.
    FarrayRef kept(loadSampleData(packed, "kept", nullptr, 0, 0, SampleStorage{2, true}));
    ASSERT_TRUE(kept && kept->isPacked());
    std::vector<float> out(10000);
    kept->decode(out.data(), 0, 10000);
    EXPECT_EQ(std::memcmp(out.data(), src->data(), 10000 * sizeof(float)), 0);
    // Packed in the file and in memory alike: much smaller than the floats.
    EXPECT_LT(kept->memorySize(), 10000u * 4u);
}

TEST(PackedWave, CorruptFilesGiveNoSample)
{
    const auto values = randomInts(9000, 24, 6);
    FarrayRef src(loadSampleData(pcmWave(24, 1, values), "src", nullptr, 0, 0));
    const auto good = encodePackedWave(*src, nullptr, 24, 1);
    // The undamaged file has to decode, or the failures below would prove nothing about the
    // damage.
    ASSERT_TRUE(FarrayRef(decodePackedWave(good.data(), good.size(), 0)));
    struct Damage
    {
        const char* what;
        std::function<void(std::vector<uint8_t>&)> apply;
    };
    // Gives the offset of a chunk's tag, so its content starts 8 bytes further on. The walk begins
    // after the 12-byte RIFF header and steps over tag, size, content and padding: a chunk with 3
    // bytes of content takes 8 + 3 + 1 = 12. An absent tag gives 0, the start of the file.
    auto chunkAt = [](const std::vector<uint8_t>& b, const char* tag) {
        for (size_t at = 12; at + 8 <= b.size(); at += 8 + le::u32(&b[at + 4]) + (le::u32(&b[at + 4]) & 1))
            if (std::memcmp(&b[at], tag, 4) == 0)
                return at;
        return size_t(0);
    };
    // Offsets count from the chunk's tag, so + 8 is the first byte of its content. The lambdas
    // hold chunkAt by reference and must not outlive it.
    const Damage damages[] = {
        {"truncated", [](auto& b) { b.resize(b.size() / 2); }},
        {"frames beyond the index", [&](auto& b) { le::set32(&b[chunkAt(b, "bwpk") + 16], 90000); }},
        {"block size", [&](auto& b) { le::set32(&b[chunkAt(b, "bwpk") + 12], 1024); }},
        {"16-bit flag against 24 bits", [&](auto& b) { le::set32(&b[chunkAt(b, "bwpk") + 20], 1); }},
        {"block offset past the data", [&](auto& b) { le::set32(&b[chunkAt(b, "bwix") + 8], 0x7fffffff); }},
        {"block width", [&](auto& b) { b[chunkAt(b, "bwdt") + 8] = 40; }},
        {"index missing", [&](auto& b) { std::memcpy(&b[chunkAt(b, "bwix")], "xxxx", 4); }},
    };
    for (const auto& damage : damages) {
        auto bytes = good;
        damage.apply(bytes);
        EXPECT_EQ(decodePackedWave(bytes.data(), bytes.size(), 0), nullptr) << damage.what;
    }
}

// Files that sox writes: 16-bit, 24-bit (sox writes WAVE_FORMAT_EXTENSIBLE and
// a "fact" chunk), 32-bit float (an 18-byte format chunk and "fact"), and one
// with further chunks in front of the data. Each must read exactly as sox's own
// raw output of the same file.
TEST(Wave, ReadsFilesWrittenBySoxExactly)
{
    if (!testsupport::haveProgram("sox"))
        GTEST_SKIP() << "sox missing";
    testsupport::TempDir dir;
    struct Case
    {
        const char* options;
        const char* rawType;   // sox raw type whose values map exactly onto ours
        double rawScale;
    };
    // The scale brings sox's raw integers to the range -1 to 1. In "s32" a 24-bit value sits in
    // the upper bits, so a 1 appears as 256, and 256 / 2147483648 is the same as 1 / 8388608.
    const Case cases[] = {
        {"-b 16 -c 2", "s16", 32768.0},
        {"-b 24 -c 2", "s32", 2147483648.0},
        {"-e floating-point -b 32 -c 1", "f32", 1.0},
        {"-b 8 -c 1", "s8", 128.0},
    };
    for (const auto& c : cases) {
        const std::string wav = dir.file("in.wav");
        const std::string raw = dir.file("in.raw");
        // 0.05 seconds at 48000 Hz are 2400 frames. Stereo files get a different tone on each
        // channel, so swapped channels would show.
        ASSERT_EQ(runCommand("sox -n -r 48000 " + std::string(c.options) + " " + shellQuote(wav) +
                             " synth 0.05 sine 440 sine 1234 gain -1")
                      .exitCode,
                  0);
        // Converted from the finished WAV and not synthesised again, so any rounding or dither in
        // that file is part of the reference too.
        ASSERT_EQ(runCommand("sox " + shellQuote(wav) + " -t " + c.rawType + " " + shellQuote(raw)).exitCode, 0);
        auto bytes = testsupport::readBytes(wav);
        const auto rawBytes = testsupport::readBytes(raw);

        // The plain file has to come first, because the second pass inserts the chunks into the
        // same bytes.
        for (bool extraChunks : {false, true}) {
            if (extraChunks) {
                // A LIST chunk and an odd-sized chunk (padded) before "data".
                const std::string list = std::string("LIST\x0c\0\0\0INFOICMT\0\0\0\0", 20);
                // The explicit lengths keep the zero bytes inside the literals; without them the
                // string would end at the first one. This chunk declares 3 bytes and carries one
                // of padding, 12 in all.
                const std::string odd = std::string("junk\x03\0\0\0abc\0", 12);
                const auto data = std::search(bytes.begin(), bytes.end(), "data", "data" + 4);
                bytes.insert(data, odd.begin(), odd.end());
                // The insertion can move the vector's memory and invalidates the old position, so
                // the tag is searched again. The order becomes junk, LIST, data.
                const auto data2 = std::search(bytes.begin(), bytes.end(), "data", "data" + 4);
                bytes.insert(data2, list.begin(), list.end());
                // The RIFF size counts everything after its own 8 bytes and has to grow with the
                // 32 inserted.
                le::set32(bytes.data() + 4, uint32_t(bytes.size() - 8));
            }
            Farray* second = nullptr;
            FarrayRef first(loadSampleData(bytes, c.options, &second, kLoadSecondOnlyFromStereo, 0));
            FarrayRef secondRef(second);
            ASSERT_TRUE(first) << c.options;
            EXPECT_EQ(first->sampleRate, 48000.0f);
            // With the stereo-only flag a mono file leaves second null, which makes it usable as
            // the channel count.
            const int channels = second ? 2 : 1;
            const size_t width = std::string(c.rawType) == "s8" ? 1 : std::string(c.rawType) == "s16" ? 2 : 4;
            // Catches lost or extra frames before the loop indexes the raw bytes: 2400 frames of
            // 16-bit stereo must give 9600 bytes.
            ASSERT_EQ(size_t(first->frames()) * channels * width, rawBytes.size()) << c.options;
            for (uint32_t i = 0; i < first->frames(); ++i) {
                for (int ch = 0; ch < channels; ++ch) {
                    const uint8_t* p = rawBytes.data() + (size_t(i) * channels + ch) * width;
                    // Width 4 stands for both "f32" and "s32", so the type name has to decide
                    // between them.
                    double expected = width == 1   ? double(int8_t(p[0]))
                                      : width == 2 ? double(le::i16(p))
                                      : std::string(c.rawType) == "f32" ? double(le::f32(p))
                                                                         : double(le::i32(p));
                    expected /= c.rawScale;
                    const float got = (ch == 0 ? first : secondRef)->data()[i];
                    ASSERT_EQ(got, float(expected)) << c.options << " frame " << i << " ch " << ch;
                }
            }
        }
    }
}
