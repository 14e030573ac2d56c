/*
 * Checks sample files by writing them and then reading them back. What the streaming writer
 * produces is judged by outside readers, the sox tools and a small Python chunk walk, so a mistake
 * shared by the project's own writer and loader can't hide. The whole-file wave and packed writers
 * are checked through loadSampleFile instead, by comparing the floats bit for bit. A writer has to
 * be closed or destroyed before its file is read, which is why writers live in inner scopes. The
 * remaining tests cover a path that can't be opened and a write that fails halfway.
 */
#include "sampledata/Farray.h"
#include "sampledata/FarrayRef.h"
#include "sampledata/SampleFile.h"
#include "sampledata/WaveFileWriter.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "tests/Common/foundation/LogCapture.h"
#include "tests/support/TestSupport.h"

using testsupport::runCommand;
using testsupport::shellQuote;

namespace {

// Error output is dropped and trailing newlines and spaces are trimmed, so the result compares
// directly with a plain number; if soxi prints nothing, the empty string fails the comparison.
std::string soxi(const std::string& option, const std::string& path)
{
    auto r = runCommand("soxi " + option + " " + shellQuote(path) + " 2>/dev/null");
    while (!r.output.empty() && (r.output.back() == '\n' || r.output.back() == ' '))
        r.output.pop_back();
    return r.output;
}

// An independent RIFF walk (Python's struct module): every chunk with its
// size, the RIFF size against the file size, and the loop of a "smpl" chunk.
std::string riffReport(const std::string& path)
{
    // Offsets count from the chunk's tag, 8 bytes before its body. The last line of the loop skips
    // the pad byte after an odd-sized chunk: a 7-byte body advances by 8 + 7 + 1 = 16. Only the
    // first loop of a sampler chunk is read.
    const std::string script = R"(
import struct, sys
b = open(sys.argv[1], 'rb').read()
assert b[:4] == b'RIFF' and b[8:12] == b'WAVE'
out = ['riff=%d file=%d' % (struct.unpack('<I', b[4:8])[0], len(b))]
at = 12
while at + 8 <= len(b):
    tag, size = b[at:at+4].decode(), struct.unpack('<I', b[at+4:at+8])[0]
    out.append('%s:%d' % (tag, size))
    if tag == 'smpl':
        note, loops = struct.unpack('<I', b[at+20:at+24])[0], struct.unpack('<I', b[at+36:at+40])[0]
        start, end = struct.unpack('<II', b[at+52:at+60])
        out.append('note=%d loops=%d start=%d end=%d' % (note, loops, start, end))
    at += 8 + size + (size & 1)
print(' '.join(out))
)";
    return runCommand(std::string(testsupport::kPython) + " -c " + shellQuote(script) + " " + shellQuote(path)).output;
}

}  // namespace

TEST(WaveFileWriter, SoxReadsWhatWeWrite)
{
    if (!testsupport::haveProgram("soxi"))
        GTEST_SKIP() << "sox missing";
    testsupport::TempDir dir;
    struct Case
    {
        int bits;
        bool stereo;
        uint32_t rate;
        uint32_t frames;
        const char* encoding;
    };
    // The two mono cases have an odd number of data bytes (1001 x 1 and 999 x 3), so they also
    // need a pad byte. The shortest case has 500 frames, which the loop end of 500 still fits.
    const Case cases[] = {{8, false, 22050, 1001, "Unsigned"},
                          {16, true, 44100, 2000, "Signed"},
                          {24, false, 48000, 999, "Signed"},
                          {32, true, 96000, 500, "Floating"}};
    for (const auto& c : cases) {
        const std::string path = dir.file("w" + std::to_string(c.bits) + ".wav");
        std::vector<float> left(c.frames), right(c.frames);
        for (uint32_t i = 0; i < c.frames; ++i) {
            // At 0.05 radians a step, some sample lies within 0.025 of a crest, so the peak misses
            // 0.5 by less than 0.0002, well inside the 1e-3 allowed below.
            left[i] = float(0.5 * std::sin(i * 0.05));
            right[i] = -left[i];
        }
        {
            WaveFileWriter w(path.c_str(), c.bits, c.frames, c.stereo, c.rate, 10, 500, 60);
            ASSERT_NE(w.file, nullptr);
            // The buffers hold just c.frames samples, so a writer that took the request literally
            // would read past their ends.
            EXPECT_EQ(w.writeFrames(c.frames + 100, left.data(), right.data()), c.frames);   // at most expected
            EXPECT_EQ(w.framesExpected, 0u);
            EXPECT_NEAR(w.peak, 0.5f, 1e-3);
            EXPECT_TRUE(w.close());
        }
        EXPECT_EQ(soxi("-c", path), c.stereo ? "2" : "1") << c.bits;
        EXPECT_EQ(soxi("-r", path), std::to_string(c.rate)) << c.bits;
        EXPECT_EQ(soxi("-b", path), std::to_string(c.bits)) << c.bits;
        EXPECT_EQ(soxi("-s", path), std::to_string(c.frames)) << c.bits;
        EXPECT_NE(soxi("-e", path).find(c.encoding), std::string::npos) << soxi("-e", path);
        // sox prints its statistics to stderr, hence the redirection.
        const auto stat = runCommand("sox " + shellQuote(path) + " -n stat 2>&1").output;
        const auto at = stat.find("Maximum amplitude:");
        ASSERT_NE(at, std::string::npos) << stat;
        // 18 is the length of the label, and stod skips the blanks after it. The tolerance leaves
        // room for one 8-bit step, 1/128 or about 0.008.
        EXPECT_NEAR(std::stod(stat.substr(at + 18)), 0.5, 0.01) << c.bits;
    }
}

TEST(WaveFileWriter, SizesFollowTheBytesWrittenInEveryMode)
{
    testsupport::TempDir dir;
    const float ramp[7] = {0, 0.1f, 0.2f, 0.3f, 0.4f, 0.5f, 0.6f};
    struct Case
    {
        const char* name;
        uint32_t declared;
        uint32_t written;
        bool pad;
        const char* expected;
    };
    // 8-bit mono: 7 frames give 7 data bytes and a pad byte; a one-loop
    // sampler chunk is 60 bytes of body (68 with its header).
    const Case cases[] = {
        {"declared", 7, 7, false, "riff=112 file=120 fmt :16 smpl:60 note=60 loops=1 start=1 end=4 data:7\n"},
        {"open", 0, 7, false, "riff=112 file=120 fmt :16 smpl:60 note=60 loops=1 start=1 end=4 data:7\n"},
        {"short", 10, 7, false, "riff=112 file=120 fmt :16 smpl:60 note=60 loops=1 start=1 end=4 data:7\n"},
        {"padded", 10, 7, true, "riff=114 file=122 fmt :16 smpl:60 note=60 loops=1 start=1 end=4 data:10\n"},
    };
    for (const auto& c : cases) {
        const std::string path = dir.file(std::string(c.name) + ".wav");
        {
            // The loop end passed here is exclusive and the one in the sampler chunk inclusive: 5
            // becomes end=4 in the report.
            WaveFileWriter w(path.c_str(), 8, c.declared, false, 8000, 1, 5, 60);
            ASSERT_NE(w.file, nullptr);
            w.writeFrames(4, ramp, nullptr);
            // A second call has to continue where the first stopped: 4 frames, then 3.
            w.writeFrames(c.written - 4, ramp + 4, nullptr);
            if (c.pad)
                w.padToLength();
            ASSERT_TRUE(w.close());
        }
        // The RIFF size adds up as 4 for the WAVE tag, 24 for the format chunk, 68 for the sampler
        // chunk and 8 + 7 + 1 for the data, 112 in all. Padding to 10 frames makes the data even,
        // so it is 8 + 10 and the sum 114.
        EXPECT_EQ(riffReport(path), c.expected) << c.name;
    }
    // No sampler chunk for a loop over everything, and none without a loop.
    const std::string plain = dir.file("plain.wav");
    {
        // There is no close() here: the destructor alone must leave correct sizes, 4 + 24 + 8 + 14
        // = 50.
        WaveFileWriter w(plain.c_str(), 16, 7, false, 8000, 0, 7, 60);
        w.writeFrames(7, ramp, nullptr);
    }
    EXPECT_EQ(riffReport(plain), "riff=50 file=58 fmt :16 data:14\n");
}

TEST(WaveFileWriter, FailsCleanlyOnAnUnwritablePath)
{
    WaveFileWriter w("/nonexistent-folder/x.wav", 16, 10, false, 44100, -1, -1, 60);
    EXPECT_EQ(w.file, nullptr);
    const float x[4] = {};
    // With no file open, the writer still has to accept calls, reporting 0 frames and then a
    // failed close.
    EXPECT_EQ(w.writeFrames(4, x, nullptr), 0u);
    EXPECT_FALSE(w.close());
}

TEST(SampleFiles, WaveAndPackedRoundTripsAreBitExactForIntegerPcm)
{
    testsupport::TempDir dir;
    std::mt19937 rng(3);
    for (int bits : {8, 16, 24}) {
        // For 8 bits hi is 127, so values run from -128 to 127 and are divided by 128. Even 24-bit
        // integers over a power of two fit a float exactly, which is what makes a bitwise
        // comparison fair.
        const int32_t hi = (1 << (bits - 1)) - 1;
        std::uniform_int_distribution<int32_t> d(-hi - 1, hi);
        FarrayRef left(Farray::create(5000)), right(Farray::create(5000));
        for (uint32_t i = 0; i < 5000; ++i) {
            left->data()[i] = float(d(rng)) / float(hi + 1);
            right->data()[i] = float(d(rng)) / float(hi + 1);
        }
        // Both ends of the range are forced in, since random values may miss them. The -1.0 also
        // fixes the expected peak at exactly 1.0, as the largest positive value stays just below
        // it.
        left->data()[0] = -1.0f;
        left->data()[1] = float(hi) / float(hi + 1);
        left->sampleRate = 32000;
        left->loopStart = 5;
        left->loopEnd = 4000;
        left->rootNote = 36;
        const std::string wav = dir.file("rt" + std::to_string(bits) + ".wav");
        float peak = 0;
        ASSERT_TRUE(writeSampleWaveFile(wav.c_str(), bits, left.get(), right.get(), &peak));
        EXPECT_EQ(peak, 1.0f);
        Farray* r2 = nullptr;
        FarrayRef l2(loadSampleFile(wav.c_str(), &r2, 0, 0));
        // The right channel comes back as a raw pointer through the second argument and gets a ref
        // of its own, like the left.
        FarrayRef r2Ref(r2);
        ASSERT_TRUE(l2 && r2);
        EXPECT_EQ(std::memcmp(l2->data(), left->data(), 5000 * 4), 0) << bits;
        EXPECT_EQ(std::memcmp(r2->data(), right->data(), 5000 * 4), 0) << bits;
        EXPECT_EQ(l2->sampleRate, 32000.0f);
        EXPECT_EQ(l2->loopStart, 5);
        EXPECT_EQ(l2->loopEnd, 4000);
        EXPECT_EQ(l2->rootNote, 36);

        if (bits == 8)
            continue;
        for (int mode : {0, 1, 2}) {
            const std::string packed = dir.file("rt.bwpw");
            // The packed file is written from the loaded wave but compared with the original
            // arrays, so a loss in either step shows. Each mode overwrites the same file.
            ASSERT_TRUE(writePackedSampleFile(packed.c_str(), bits, mode, l2.get(), r2));
            Farray* r3 = nullptr;
            FarrayRef l3(loadSampleFile(packed.c_str(), &r3, 0, 0));
            FarrayRef r3Ref(r3);
            ASSERT_TRUE(l3 && r3);
            EXPECT_EQ(std::memcmp(l3->data(), left->data(), 5000 * 4), 0) << bits << " mode " << mode;
            EXPECT_EQ(std::memcmp(r3->data(), right->data(), 5000 * 4), 0) << bits << " mode " << mode;
            EXPECT_EQ(l3->loopEnd, 4000);
        }
    }
    EXPECT_EQ(loadSampleFile(dir.file("missing.wav").c_str(), nullptr, 0, 0), nullptr);
}

// Writers of sample files on a full disk (here a file-size limit): the file
// that was there before stays whole, nothing is left beside it, and the
// failure is reported.
TEST(SampleFiles, AWriteThatFailsLeavesTheOldFileWhole)
{
    testsupport::TempDir dir;
    FarrayRef small(Farray::create(100)), big(Farray::create(200000));
    // At 24 bits the big sample needs 600000 bytes as a wave, far over the 65536 allowed below,
    // while the small one needs only 300 bytes of data.
    for (uint32_t i = 0; i < 200000; ++i)
        big->data()[i] = float(i % 200) / 400.0f;
    struct Writer
    {
        const char* name;
        bool (*write)(const char* path, const Farray* sample);
    };
    const Writer writers[] = {
        {"wave.wav", [](const char* p, const Farray* s) { return writeSampleWaveFile(p, 24, s, nullptr, nullptr); }},
        {"packed.bwpw", [](const char* p, const Farray* s) { return writePackedSampleFile(p, 24, 0, s, nullptr); }},
    };
    for (const Writer& w : writers)
    {
        SCOPED_TRACE(w.name);
        const std::string path = dir.file(w.name);
        ASSERT_TRUE(w.write(path.c_str(), small.get()));
        const std::vector<uint8_t> before = testsupport::readBytes(path);
        LogCapture log;
        {
            // The limit covers only the failing write; it must be lifted before the next writer in
            // the list stores its first file.
            testsupport::FileSizeLimit full(64 * 1024);
            EXPECT_FALSE(w.write(path.c_str(), big.get()));
        }
        EXPECT_EQ(testsupport::readBytes(path), before);
        EXPECT_NE(log.errors(), "");
        FarrayRef back(loadSampleFile(path.c_str(), nullptr, 0, 0));
        ASSERT_TRUE(back);
        EXPECT_EQ(back->frames(), 100u);
    }
    // A temporary file left behind by a failed write would appear as an extra name here.
    EXPECT_EQ(testsupport::listFolder(dir.path()), (std::vector<std::string>{"packed.bwpw", "wave.wav"}));
}

