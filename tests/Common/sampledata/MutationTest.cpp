// Randomised mutation of valid container, WAV, packed wave and statistics
// files, fed to their readers for a bounded time: no crash, no sanitizer
// report, and every answer is either a clean refusal or a usable result.
// MAROVIA_FUZZ_SECONDS sets the time per reader (default 8).
#include "sampledata/ByteOrder.h"
#include "sampledata/ContainerDirectory.h"
#include "tools/librarytool/ContainerWriter.h"
#include "sampledata/Farray.h"
#include "sampledata/FarrayRef.h"
#include "sampledata/SampleFile.h"
#include "sampledata/SoundArchive.h"
#include "sampledata/SoundStats.h"
#include "sampledata/WaveFormat.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <functional>
#include <random>

#include "tests/support/TestSupport.h"

namespace {

// The time applies to each call of fuzz, not to the whole program. Text that is not a number reads
// as 0: the deadline is then reached at once, and the minimum run counts checked by the tests
// fail.
double fuzzSeconds()
{
    const char* text = std::getenv("MAROVIA_FUZZ_SECONDS");
    return text != nullptr ? std::atof(text) : 8.0;
}

// Makes damaged copies of a valid file. The generator is seeded with a constant in each test, so
// the same seeds in the same order give the same sequence of mutations; the time limit only
// decides how far into it a run gets.
class Mutator
{
public:
    explicit Mutator(uint32_t seed) : rng_(seed) {}

    // Applies one to four random steps to a copy, each step working on the result of the one
    // before. The answer may be empty.
    std::vector<uint8_t> mutate(const std::vector<uint8_t>& seed)
    {
        std::vector<uint8_t> b = seed;
        const int steps = 1 + int(rng_() % 4);
        // A cut at position 0 empties the copy; the loop must then stop, since the next position
        // is drawn modulo the size.
        for (int s = 0; s < steps && !b.empty(); ++s) {
            const size_t at = rng_() % b.size();
            switch (rng_() % 7) {
            case 0:
                b[at] ^= uint8_t(1u << (rng_() % 8));
                break;
            case 1: {
                static const uint8_t interesting[] = {0, 1, 0x7f, 0x80, 0xff, 0xfe, 16, 32};
                b[at] = interesting[rng_() % sizeof interesting];
                break;
            }
            case 2:
                // A 32-bit value needs four bytes from here on. Closer to the end, the step
                // changes nothing.
                if (at + 4 <= b.size()) {
                    // The current size and the size plus one act as lengths or offsets that just
                    // reach the end of the data or just pass it; the others are limits of signed
                    // and unsigned 32-bit numbers and small values.
                    const uint32_t values[] = {0, 1, 0xffffffff, 0x80000000, uint32_t(b.size()),
                                               uint32_t(b.size() + 1), 4096, 0x7fffffff};
                    le::set32(&b[at], values[rng_() % 8]);
                }
                break;
            case 3:
                b.resize(at);
                break;
            case 4:
                b.insert(b.begin() + long(at), uint8_t(rng_()));
                break;
            case 5: {
                // Up to 63 bytes, clipped to what is left after the position, so the erased range
                // stays inside the vector.
                const size_t n = std::min<size_t>(rng_() % 64, b.size() - at);
                b.erase(b.begin() + long(at), b.begin() + long(at + n));
                break;
            }
            default: {
                const size_t from = rng_() % b.size();
                const size_t n = std::min<size_t>(rng_() % 32, b.size() - from);
                // The slice is copied out first, because a vector must not insert a range of its
                // own elements into itself.
                std::vector<uint8_t> slice(b.begin() + long(from), b.begin() + long(from + n));
                b.insert(b.begin() + long(at), slice.begin(), slice.end());
                break;
            }
            }
        }
        return b;
    }

private:
    std::mt19937 rng_;
};

// Runs `reader` on mutations of the seeds until the time is up.
size_t fuzz(const std::vector<std::vector<uint8_t>>& seeds, const std::function<void(const std::vector<uint8_t>&)>& reader,
            uint32_t seed)
{
    Mutator mutator(seed);
    const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(fuzzSeconds());
    size_t runs = 0;
    // The undamaged seeds go first and are not counted in the runs, so each reader meets valid
    // input even when the time is very short.
    for (const auto& s : seeds)
        reader(s);
    // The clock is read once per round over all seeds; a round that has begun is finished, so the
    // limit may be overrun by that much.
    while (std::chrono::steady_clock::now() < end) {
        for (const auto& s : seeds) {
            // The mutated bytes are a temporary that is gone after this call, so a reader must not
            // keep a reference to them.
            reader(mutator.mutate(s));
            ++runs;
        }
    }
    return runs;
}

// Uses a loaded sample the way callers do, so bad contents would show.
void exercise(Farray* f)
{
    // Null is the readers' answer for a refusal, which is as good a result as a sample.
    if (f == nullptr)
        return;
    float window[257];
    DecodePos pos;
    // Windows follow one another without gaps, so pos carries the decoder's place from each to the
    // next. The last one usually asks beyond the end: with 300 frames the second window covers 257
    // to 513.
    for (uint32_t at = 0; at < f->frames(); at += 257)
        f->decode(window, at, 257, &pos);
    f->peakLevel();
    // Gives up the reference that the loader handed out, so the pointer must not be used after
    // exercise returns.
    f->release();
}

// Thousands of refusals go to the scratch error log (LogEnvironment.cpp).
class Mutation : public ::testing::Test {};

std::vector<uint8_t> waveSeed(int bits, int channels, int32_t loopStart, int32_t loopEnd)
{
    auto b = makeWaveHeader(bits, 300, channels, 44100, loopStart, loopEnd, 40);
    for (int i = 0; i < 300 * channels; ++i) {
        uint8_t sample[4];
        encodeWaveSample(float(std::sin(i * 0.1) * 0.8), bits, sample);
        b.insert(b.end(), sample, sample + waveBytesPerSample(bits));
    }
    // RIFF pads a chunk of odd length with one byte.
    if (b.size() & 1)
        b.push_back(0);
    return b;
}

}  // namespace

TEST_F(Mutation, ContainerDirectoryReader)
{
    testsupport::TempDir dir;
    std::vector<std::vector<uint8_t>> seeds;
    for (int variant = 0; variant < 2; ++variant) {
        const std::string path = dir.file("seed" + std::to_string(variant) + ".bwfs");
        const uint8_t header[] = {'M', 'I', 'D', 'I', 0, 1};
        ContainerWriter w(path, variant ? std::span<const uint8_t>(header) : std::span<const uint8_t>());
        const std::string data = "0123456789abcdef";
        std::span<const uint8_t> bytes(reinterpret_cast<const uint8_t*>(data.data()), data.size());
        w.addFile("Configs/uberconfig", bytes);
        w.addFile("Sounds/Kick/OH/KickA1.wav", bytes.subspan(3));
        w.addFolder("Empty/Deeper");
        w.addFile("Aversion", bytes.subspan(0, 5));
        ASSERT_TRUE(w.finish());
        // The file is read back only after finish has succeeded, so the seed is a complete
        // container.
        seeds.push_back(testsupport::readBytes(path));
    }
    size_t accepted = 0;
    const size_t runs = fuzz(seeds, [&accepted](const std::vector<uint8_t>& bytes) {
        MemoryByteSource source(bytes);
        ContainerDirectory directory;
        std::string reason;
        if (!directory.read(source, reason))
            return;
        ++accepted;
        // Every accepted entry lies inside the file and names a folder parent.
        for (uint32_t i = 1; i < directory.entryCount(); ++i) {
            const ContainerEntry& e = directory.entry(i);
            // A parent always comes before its children, so following parents upwards ends and
            // cannot run in a circle. A failed assertion here leaves only the lambda; the fuzz
            // loop goes on.
            ASSERT_LT(e.parent, i);
            ASSERT_TRUE(ContainerDirectory::isValidName(e.name));
            ASSERT_LE(e.offset + e.size, bytes.size());
        }
        // The results are not checked, as a mutation may have changed the names; the lookups only
        // have to get through any accepted directory.
        directory.findPath("Sounds/Kick/OH/KickA1.wav");
        directory.findPath("configs/UBERCONFIG");
    }, 1);
    EXPECT_GT(runs, 100u);
    // The unchanged seeds are among the inputs, so a reader that refuses everything fails here.
    EXPECT_GT(accepted, 0u);
}

TEST_F(Mutation, WaveReader)
{
    std::vector<std::vector<uint8_t>> seeds{waveSeed(8, 1, -1, -1), waveSeed(16, 2, 10, 200),
                                            waveSeed(24, 2, -1, -1), waveSeed(32, 1, 5, 100)};
    // An extensible 24-bit seed: the format chunk rewritten to WAVE_FORMAT_EXTENSIBLE.
    auto ext = waveSeed(24, 1, -1, -1);
    std::vector<uint8_t> fmt = {0xfe, 0xff, 1, 0, 0x44, 0xac, 0, 0, 0x8c, 0x0a, 0x02, 0, 3, 0, 24, 0, 22, 0, 24, 0,
                                4, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0x10, 0, 0x80, 0, 0, 0xaa, 0, 0x38, 0x9b, 0x71};
    // Keeps bytes 0 to 15, up to the format chunk's name. The new length 40 and the 40 bytes above
    // then replace the old length and its 16-byte format, and the rest of the file follows from
    // byte 36.
    std::vector<uint8_t> extSeed(ext.begin(), ext.begin() + 16);
    le::put32(extSeed, 40);
    extSeed.insert(extSeed.end(), fmt.begin(), fmt.end());
    extSeed.insert(extSeed.end(), ext.begin() + 36, ext.end());
    // The RIFF length leaves out the first 8 bytes of the file and has to follow the longer format
    // chunk.
    le::set32(extSeed.data() + 4, uint32_t(extSeed.size() - 8));
    seeds.push_back(extSeed);
    // Proves that the rebuilt seed loads; otherwise its mutations might exercise nothing but
    // refusals.
    FarrayRef check(loadSampleData(extSeed, "extensible seed", nullptr, 0, 0));
    ASSERT_TRUE(check);

    int variant = 0;
    const size_t runs = fuzz(seeds, [&variant](const std::vector<uint8_t>& bytes) {
        Farray* second = nullptr;
        // The settings repeat every 24 calls and there are five seeds. As 5 and 24 share no
        // factor, each seed meets each setting within 120 calls.
        const SampleStorage storage{variant % 3, variant % 2 == 0};
        Farray* first = loadSampleData(bytes, "fuzz", &second, (variant & 4) ? kLoadSecondOnlyFromStereo : 0, 0, storage);
        // Counted before the early return, so refused input moves on to the next setting too.
        ++variant;
        if (first == nullptr) {
            // A refusal must not leave a second sample behind, because nobody would release it.
            ASSERT_EQ(second, nullptr);
            return;
        }
        exercise(first);
        exercise(second);
    }, 2);
    EXPECT_GT(runs, 100u);
}

TEST_F(Mutation, PackedWaveReader)
{
    std::vector<std::vector<uint8_t>> seeds;
    FarrayRef left(Farray::create(5000)), right(Farray::create(5000));
    for (uint32_t i = 0; i < 5000; ++i) {
        left->data()[i] = float(std::sin(i * 0.05) * 0.9);
        right->data()[i] = float((i % 100) / 100.0 - 0.5);
    }
    left->loopStart = 100;
    left->loopEnd = 4000;
    // Six seeds, one for each pair of mode and bit depth; mode 1 also carries the right channel,
    // so the readers meet files with a partner sample as well.
    for (int mode : {0, 1, 2})
        for (int bits : {16, 24})
            seeds.push_back(encodePackedWave(*left, mode == 1 ? right.get() : nullptr, bits, mode));
    seeds.push_back(encodePackedWave(*left, nullptr, 32, 0));
    int variant = 0;
    const size_t runs = fuzz(seeds, [&variant](const std::vector<uint8_t>& bytes) {
        Farray* second = nullptr;
        const SampleStorage storage{variant % 3, variant % 2 == 1};
        ++variant;
        exercise(loadSampleData(bytes, "fuzz", &second, 0, 0, storage));
        exercise(second);
        // The same bytes also go straight to the packed decoder, without the loader in front of
        // it.
        exercise(decodePackedWave(bytes.data(), bytes.size(), 0));
    }, 3);
    EXPECT_GT(runs, 50u);
}

TEST_F(Mutation, StatisticsReader)
{
    SoundStatsSet set(3);
    for (int take = 1; take <= 3; ++take) {
        set.add("Kick", take, 'A')->peak = 0.5f;
        set.add("Snare_", take, 'B');
    }
    const std::vector<std::vector<uint8_t>> seeds{set.write()};
    const size_t runs = fuzz(seeds, [](const std::vector<uint8_t>& bytes) {
        SoundStatsSet read;
        if (read.read(bytes, 2, "fuzz")) {
            // Each name that an accepted file lists must also be found by lookup, so the list and
            // the lookup cannot disagree.
            for (const auto& name : read.patterns())
                ASSERT_NE(read.find(name), nullptr);
        }
    }, 4);
    EXPECT_GT(runs, 100u);
}

TEST_F(Mutation, SoundArchiveReader)
{
    testsupport::TempDir dir;
    SoundStatsSet stats(2);
    std::vector<SoundArchive::Entry> entries;
    FarrayRef tone(Farray::create(300));
    for (uint32_t i = 0; i < 300; ++i)
        tone->data()[i] = float(std::sin(i * 0.2) * 0.5);
    for (int take = 1; take <= 2; ++take) {
        stats.add("Kick", take, 'A');
        // The take number doubles as the coding mode, so takes 1 and 2 cover two modes. The entry
        // after it carries a partner sample.
        entries.push_back({"Kick", 'A', take, 0, encodePackedWave(*tone, nullptr, 16, take)});
        entries.push_back({"Kick", 'A', take, 1, encodePackedWave(*tone, tone.get(), 24, 2)});
    }
    const std::vector<std::vector<uint8_t>> seeds{SoundArchive::build(44100, 2, stats, entries)};
    const std::string path = dir.file("a.bwbw");
    const size_t runs = fuzz(seeds, [&path, &dir](const std::vector<uint8_t>& bytes) {
        // The archive is opened by folder and name, so every mutation goes through the same
        // scratch file. The archive object ends with each call, before the file is written again.
        testsupport::writeBytes(path, bytes);
        SoundArchive archive;
        if (!archive.open(dir.path(), "a.bwbw", 2))
            return;
        // Starts as null so that exercise can take it even when the load fails without setting it.
        Farray* partner = nullptr;
        exercise(archive.loadSample("Kick", 'A', 1, 1, SampleStorage{}, &partner));
        exercise(partner);
        exercise(archive.loadSample("Kick", 'A', 2, 0, SampleStorage{2, true}, nullptr));
    }, 5);
    EXPECT_GT(runs, 50u);
}
