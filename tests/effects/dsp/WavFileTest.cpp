// WavFile: written files as soxi and sox see them, sox-made files read to
// the byte, the header fields and offsets, and a table of files it refuses.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <sstream>
#include <string>
#include <vector>

#include "tests/support/PythonReference.h"
#include "tests/support/TestSupport.h"
#include "effects/dsp/WavFile.h"

namespace {

using dsp::WavFile;
using testsupport::TempDir;

// Tests WavFile in both directions: what openWrite, writeFrames and close leave on disk, and what
// openRead makes of files from sox or built byte by byte. The small helpers write little-endian
// fields, a WaveSpec describes one file, and makeWave turns it into bytes that a test stores in a
// temporary folder and opens. A default WaveSpec is a file the reader accepts, so a test changes
// the fields it is about. Calls report success as 0 and refusal as -1, except readFrames, which
// gives 1 or 0, and seekFrame, which gives a byte offset. Tests that need sox or soxi are skipped
// where the program is not installed.
uint32_t u32At(const std::vector<uint8_t>& b, size_t at)
{
    // Each byte is widened before its shift: a plain uint8_t would become a signed int, and a top
    // byte of 0x80 or more would reach the sign bit.
    return uint32_t(b[at]) | uint32_t(b[at + 1]) << 8 | uint32_t(b[at + 2]) << 16 |
           uint32_t(b[at + 3]) << 24;
}

// Low byte first. Bits above the sixteenth are dropped, so callers can pass the 32-bit fields of
// WaveSpec as they are.
void put16(std::vector<uint8_t>& b, uint32_t v)
{
    b.push_back(uint8_t(v));
    b.push_back(uint8_t(v >> 8));
}

// Low half first, so that with put16 the whole value is little-endian: 48000 is 0xBB80 and becomes
// 80 BB 00 00.
void put32(std::vector<uint8_t>& b, uint32_t v)
{
    put16(b, v & 0xFFFF);
    put16(b, v >> 16);
}

// Copies exactly four characters and no terminator. The tag must have four, which is why "fmt "
// and "AVI " carry a trailing space.
void putTag(std::vector<uint8_t>& b, const char* tag)
{
    b.insert(b.end(), tag, tag + 4);
}

// A RIFF WAVE by hand: a format chunk of `formatSize` bytes (extra bytes
// zero), optional chunks before "data", and `dataBytes` bytes of data.
struct WaveSpec
{
    // The WAVE format code: 1 is integer PCM, 3 is float, 2 is ADPCM, and 0xFFFE is the extensible
    // form, which needs a formatSize of at least 40 to get its extension.
    uint32_t tag = 1;
    uint32_t channels = 1;
    uint32_t rate = 48000;
    uint32_t bits = 16;
    // The size written into the chunk. The sixteen bytes from tag to bits are written even when
    // this is smaller, so a value of 12 leaves the last four outside the declared chunk.
    uint32_t formatSize = 16;
    std::vector<std::pair<std::string, uint32_t>> chunksBefore;  // id, size
    bool withData = true;
    uint32_t dataBytes = 64;
    // 0xFFFFFFFF means "use dataBytes", so that one value cannot itself be declared.
    uint32_t declaredData = 0xFFFFFFFF;  // the data chunk's size field, when not dataBytes
    const char* waveTag = "WAVE";
};

// Builds the file front to back and fills in the RIFF size last. The default spec gives 12 + 8 +
// 16 + 8 + 64 = 108 bytes with the data at offset 44.
std::vector<uint8_t> makeWave(const WaveSpec& s)
{
    std::vector<uint8_t> b;
    putTag(b, "RIFF");
    put32(b, 0);
    putTag(b, s.waveTag);
    putTag(b, "fmt ");
    put32(b, s.formatSize);
    // First byte after the format chunk's size field. The padding and the extension below are
    // placed relative to it.
    const size_t fmt = b.size();
    put16(b, s.tag);
    put16(b, s.channels);
    put32(b, s.rate);
    put32(b, s.rate * s.channels * s.bits / 8);
    put16(b, s.channels * s.bits / 8);
    put16(b, s.bits);
    while (b.size() < fmt + s.formatSize)
        b.push_back(0);
    // The extension ends at byte 24 + 16 = 40 of the chunk. The padding loop has already created
    // those bytes, so they can be assigned by index; the channel mask keeps its zeros.
    if (s.tag == 0xFFFE && s.formatSize >= 40) {
        // cbSize 22, valid bits, channel mask, then the PCM or float subformat.
        b[fmt + 16] = 22;
        b[fmt + 18] = uint8_t(s.bits);
        const uint8_t guid[16] = {1, 0, 0, 0, 0x00, 0x00, 0x10, 0x00,
                                  0x80, 0x00, 0x00, 0xaa, 0x00, 0x38, 0x9b, 0x71};
        std::memcpy(&b[fmt + 24], guid, 16);
    }
    for (const auto& [id, size] : s.chunksBefore) {
        putTag(b, id.c_str());
        put32(b, size);
        // RIFF chunks start at even offsets. The size field keeps the odd number while the body
        // gets one more byte: size 5 writes 6 bytes.
        b.insert(b.end(), size + (size & 1), 0x55);
    }
    if (s.withData) {
        putTag(b, "data");
        // The declared size may differ from the bytes that follow, which is how a file cut short
        // is made.
        put32(b, s.declaredData != 0xFFFFFFFF ? s.declaredData : s.dataBytes);
        for (uint32_t i = 0; i < s.dataBytes; ++i)
            b.push_back(uint8_t(i * 7 + 1));
    }
    // The RIFF size counts what follows the tag and the size field itself, hence 8 less than the
    // file: 100 for the 108-byte default.
    const uint32_t riff = uint32_t(b.size() - 8);
    std::memcpy(&b[4], &riff, 4);
    return b;
}

// Every layout, floats too, gets the fixed 44-byte header; sox and scipy
// read the files (libsndfile does too, the reader of Ardour's import).
TEST(WavFileTest, WrittenFilesHaveTheFixedHeaderThatSoxAndScipyRead)
{
    if (!testsupport::haveProgram("soxi"))
        GTEST_SKIP() << "soxi is not installed";
    TempDir dir;
    struct Case
    {
        int channels, bytes, rate, frames;
        const char* encoding;  // as soxi names it
    };
    // The rates include both ends of the accepted range, 8000 and 192000. The 24-bit mono case has
    // 101 · 3 = 303 data bytes, an odd number that needs the pad byte.
    const Case cases[] = {{2, 2, 44100, 100, "Signed Integer PCM"},
                          {1, 3, 96000, 101, "Signed Integer PCM"},
                          {2, 4, 8000, 33, "Floating Point PCM"},
                          {1, 2, 192000, 1, "Signed Integer PCM"}};
    for (const Case& c : cases) {
        // The name depends on the sample width alone, so the last case writes over the first
        // case's file. Its 46 bytes replace 444, and the size check below would show any left-over
        // tail.
        const std::string path = dir.file("w" + std::to_string(c.bytes) + ".wav");
        WavFile wav;
        // The last argument is 0 although frames follow. The size checks after close show that the
        // header ends up with the count really written.
        ASSERT_EQ(wav.openWrite(path.c_str(), c.rate, c.channels, c.bytes, 0), 0);
        // A full-scale first sample and a half-scale ramp after it.
        std::vector<uint8_t> frames(size_t(c.frames * c.channels * c.bytes), 0);
        // s counts samples across all channels, not frames. The ramp stays below half scale, so
        // the maximum sox reports can come from the first sample alone.
        for (int s = 0; s < c.frames * c.channels; ++s) {
            uint8_t* p = &frames[size_t(s * c.bytes)];
            if (c.bytes == 4) {
                const float v = s == 0 ? 1.0f : 0.5f * float(s) / float(c.frames * c.channels);
                std::memcpy(p, &v, 4);
            } else {
                // 32767 for two bytes, 8388607 for three. Four-byte samples take the float branch,
                // so the shift stays within an int.
                const int32_t full = (1 << (8 * c.bytes - 1)) - 1;
                // The leading 0.5 makes the whole product a double, so full * s is not formed as
                // an int.
                const int32_t v = s == 0 ? full : int32_t(0.5 * full * s / (c.frames * c.channels));
                for (int k = 0; k < c.bytes; ++k)
                    p[k] = uint8_t(v >> (8 * k));
            }
        }
        wav.writeFrames(frames.data(), c.frames);
        EXPECT_EQ(wav.framesWritten, c.frames);
        ASSERT_EQ(wav.close(), 0);

        const auto bytes = testsupport::readBytes(path);
        EXPECT_EQ(bytes.size() % 2, 0u) << "pad byte after odd data";
        const size_t data = size_t(c.frames * c.channels * c.bytes);
        // The pad byte is in the file but not in the data chunk's size: 303 data bytes give a file
        // of 44 + 303 + 1 = 348 while the size field says 303.
        EXPECT_EQ(bytes.size(), 44 + data + data % 2);
        // Stops here on a short file, since the checks below index bytes up to offset 43.
        ASSERT_GE(bytes.size(), 44u);
        EXPECT_EQ(std::string(bytes.begin() + 36, bytes.begin() + 40), "data");
        EXPECT_EQ(u32At(bytes, 16), 16u);
        EXPECT_EQ(u32At(bytes, 40), uint32_t(data));
        // Tested apart from soxi, so a machine without scipy still runs the remaining checks.
        if (testsupport::havePythonModules("scipy.io.wavfile")) {
            // Errors and warnings are merged into the output, so a warning from scipy would fail
            // the exact comparison too. A mono file gives a one-dimensional array, printed as 1
            // channel.
            const std::string scipy = testsupport::runCommand(
                "/usr/bin/python3 -c \"import sys; from scipy.io import wavfile; r, x = wavfile.read(sys.argv[1]); "
                "print(r, x.shape[0], x.shape[1] if x.ndim > 1 else 1)\" " + testsupport::shellQuote(path) + " 2>&1").output;
            EXPECT_EQ(scipy, std::to_string(c.rate) + " " + std::to_string(c.frames) + " " +
                             std::to_string(c.channels) + "\n");
        }
        // sox notes that a float file's format chunk has no extension size
        // (the 44-byte header), on stderr, and reads it.
        auto soxi = [&](const char* flag) {
            // The output goes to stoi below, so the note on stderr has to be kept out of it.
            return testsupport::runCommand("soxi " + std::string(flag) + " " +
                                           testsupport::shellQuote(path) + " 2>/dev/null")
                .output;
        };
        EXPECT_EQ(std::stoi(soxi("-c")), c.channels);
        EXPECT_EQ(std::stoi(soxi("-r")), c.rate);
        EXPECT_EQ(std::stoi(soxi("-b")), 8 * c.bytes);
        EXPECT_EQ(std::stoi(soxi("-s")), c.frames);
        EXPECT_NE(soxi("-e").find(c.encoding), std::string::npos) << soxi("-e");
        // sox reads every sample: the full-scale first sample is the maximum.
        const std::string stat = testsupport::runCommand(
            "sox " + testsupport::shellQuote(path) + " -n stat 2>&1").output;
        // The label is 18 characters long, and stod skips the spaces after it. The tolerance
        // leaves room for integer full scale, which is just under one: 32767/32768 is 0.99997.
        const size_t at = stat.find("Maximum amplitude:");
        ASSERT_NE(at, std::string::npos) << stat;
        EXPECT_NEAR(std::stod(stat.substr(at + 18)), 1.0, 1e-4) << stat;
    }
}

TEST(WavFileTest, SixteenBitStereoHeaderHoldsTheSizes)
{
    TempDir dir;
    const std::string path = dir.file("a.wav");
    WavFile wav;
    // 100 frames of 2 channels and 2 bytes are 400 bytes, so the file has 444 and its RIFF size is
    // 436.
    ASSERT_EQ(wav.openWrite(path.c_str(), 44100, 2, 2, 100), 0);
    std::vector<uint8_t> frames(400, 3);
    wav.writeFrames(frames.data(), 100);
    EXPECT_EQ(wav.close(), 0);
    // A second close finds nothing open and says so.
    EXPECT_EQ(wav.close(), -1);
    const auto bytes = testsupport::readBytes(path);
    ASSERT_EQ(bytes.size(), 444u);
    EXPECT_EQ(u32At(bytes, 4), 436u);
    EXPECT_EQ(u32At(bytes, 40), 400u);
    EXPECT_EQ(u32At(bytes, 16), 16u);

    // setFrameCount rewrites the sizes and keeps the file open.
    WavFile again;
    // The same path again with another layout, mono 24-bit, and no frames declared yet.
    ASSERT_EQ(again.openWrite(path.c_str(), 44100, 1, 3, 0), 0);
    EXPECT_EQ(again.setFrameCount(10), 0);
    EXPECT_TRUE(again.isOpen);
    // Read while the file is still open and before a frame is written: the new size, 10 · 3 = 30
    // bytes, must already be on disk.
    const auto declared = testsupport::readBytes(path);
    EXPECT_EQ(u32At(declared, 40), 30u);
    again.writeFrames(frames.data(), 10);
    again.close();
    // Without an open file there is no header to rewrite.
    EXPECT_EQ(again.setFrameCount(10), -1);
}

TEST(WavFileTest, SoxMadeFilesReadToTheByte)
{
    if (!testsupport::haveProgram("sox"))
        GTEST_SKIP() << "sox is not installed";
    TempDir dir;
    struct Case
    {
        const char* options;  // sox output options
        int channels, bytes, rate;
    };
    const Case cases[] = {
        {"-r 44100 -c 1 -b 16 -e signed-integer", 1, 2, 44100},
        // sox writes this one as WAVE_FORMAT_EXTENSIBLE.
        {"-r 48000 -c 2 -b 24 -e signed-integer", 2, 3, 48000},
        {"-r 96000 -c 2 -b 32 -e floating-point", 2, 4, 96000},
        {"-r 8000 -c 1 -b 24 -e signed-integer", 1, 3, 8000},
    };
    int i = 0;
    for (const Case& c : cases) {
        const std::string wavPath = dir.file("s" + std::to_string(i) + ".wav");
        const std::string rawPath = dir.file("s" + std::to_string(i) + ".raw");
        ++i;
        // The raw file is converted from the finished WAV, not synthesised again, so it holds that
        // file's own samples without the header and can be compared byte by byte.
        const std::string make = "sox -n " + std::string(c.options) + " " +
                                 testsupport::shellQuote(wavPath) +
                                 " synth 0.0501 sine 441 sine 1000 gain -1 && sox " +
                                 testsupport::shellQuote(wavPath) + " -t raw " +
                                 testsupport::shellQuote(rawPath);
        ASSERT_EQ(testsupport::runCommand(make).exitCode, 0) << make;
        const auto raw = testsupport::readBytes(rawPath);

        WavFile wav;
        ASSERT_EQ(wav.openRead(wavPath.c_str()), 0) << c.options;
        EXPECT_EQ(wav.channels, c.channels);
        EXPECT_EQ(wav.bytesPerSample, c.bytes);
        EXPECT_EQ(wav.sampleRate, c.rate);
        // Must hold before the read: the buffer is sized from the raw file, while readFrames fills
        // frameCount frames.
        ASSERT_EQ(size_t(wav.frameCount) * size_t(c.channels * c.bytes), raw.size());
        std::vector<uint8_t> read(raw.size());
        EXPECT_EQ(wav.readFrames(read.data(), wav.frameCount), 1);
        EXPECT_EQ(read, raw) << c.options;
        // Past the end: 0, and zeros where no frame was.
        std::vector<uint8_t> more(size_t(c.channels * c.bytes), 0xAA);
        // The buffer starts as 0xAA, so the zeros compared next must have been put there by
        // readFrames.
        EXPECT_EQ(wav.readFrames(more.data(), 1), 0);
        EXPECT_EQ(more, std::vector<uint8_t>(more.size(), 0));
        // Seeking back reads the same frames again.
        const int32_t frameBytes = c.channels * c.bytes;
        // seekFrame takes a frame index but returns the byte position in the file. Frame 5 of
        // 24-bit stereo lies 5 · 6 = 30 bytes after the data offset. It also has to work after the
        // read past the end.
        EXPECT_EQ(wav.seekFrame(5), wav.dataOffset + 5 * frameBytes);
        std::vector<uint8_t> fifth(size_t(frameBytes), 0);
        EXPECT_EQ(wav.readFrames(fifth.data(), 1), 1);
        EXPECT_TRUE(std::equal(fifth.begin(), fifth.end(), raw.begin() + 5 * frameBytes));
        EXPECT_EQ(wav.close(), 0);
    }
}

TEST(WavFileTest, ChunksBeforeTheDataMoveTheDataOffset)
{
    TempDir dir;
    struct Case
    {
        WaveSpec spec;
        int32_t dataOffset;
        int32_t frames;
    };
    WaveSpec plain;
    plain.tag = 3;
    plain.bits = 32;
    plain.dataBytes = 4000;
    WaveSpec list;
    list.chunksBefore = {{"LIST", 26}};
    WaveSpec odd;  // an odd chunk is followed by its pad byte
    odd.chunksBefore = {{"junk", 5}, {"LIST", 26}};
    WaveSpec longFormat;  // a format chunk of 100 bytes: its first fields count
    longFormat.formatSize = 100;
    WaveSpec extensible;
    extensible.tag = 0xFFFE;
    extensible.formatSize = 40;
    extensible.bits = 24;
    extensible.channels = 2;
    extensible.dataBytes = 60;
    WaveSpec partialFrame;  // a data size that is not whole frames
    partialFrame.channels = 2;
    partialFrame.dataBytes = 11;
    // The plain offset is 12 + 8 + 16 + 8 = 44. LIST adds 8 + 26 to give 78, junk adds 8 + 5 + 1
    // more to give 92, a 100-byte format chunk adds 84, and a 40-byte one adds 24. Frames are data
    // bytes over frame size, rounded down: 11 bytes of 4-byte frames give 2.
    const Case cases[] = {
        {plain, 44, 1000},         {list, 78, 32},       {odd, 92, 32},
        {longFormat, 128, 32},     {extensible, 68, 10}, {partialFrame, 44, 2},
    };
    int i = 0;
    for (const Case& c : cases) {
        // i moves on here, so the failure messages below count the cases from 1 while the file
        // names count from 0.
        const std::string path = dir.file("c" + std::to_string(i++) + ".wav");
        testsupport::writeBytes(path, makeWave(c.spec));
        WavFile wav;
        ASSERT_EQ(wav.openRead(path.c_str()), 0) << i;
        EXPECT_EQ(wav.dataOffset, c.dataOffset) << i;
        // position is a byte offset in the file, not a frame number, and starts at the first data
        // byte.
        EXPECT_EQ(wav.position, c.dataOffset) << i;
        EXPECT_EQ(wav.frameCount, c.frames) << i;
        std::vector<uint8_t> first(size_t(wav.channels * wav.bytesPerSample));
        EXPECT_EQ(wav.readFrames(first.data(), 1), 1);
        EXPECT_EQ(first[0], 1) << i;  // the data's first byte
        // Opening again while open: refused, the open file stays as it is.
        EXPECT_EQ(wav.openRead(path.c_str()), -1);
        EXPECT_TRUE(wav.isOpen);
        // One frame further on, for the frame read above; the refused open moved nothing.
        EXPECT_EQ(wav.position, c.dataOffset + int32_t(first.size()));
    }
}

TEST(WavFileTest, FilesOutsideTheFormatAreRefused)
{
    TempDir dir;
    struct Case
    {
        const char* what;
        WaveSpec spec;
    };
    std::vector<Case> cases;
    // Each case starts from the default spec, which opens without error at the end of this test,
    // so the named change is what causes the refusal.
    auto add = [&](const char* what, auto change) {
        WaveSpec s;
        change(s);
        cases.push_back({what, s});
    };
    add("8-bit", [](WaveSpec& s) { s.bits = 8; });
    add("3 channels", [](WaveSpec& s) { s.channels = 3; });
    add("7999 Hz", [](WaveSpec& s) { s.rate = 7999; });
    add("192001 Hz", [](WaveSpec& s) { s.rate = 192001; });
    add("empty data", [](WaveSpec& s) { s.dataBytes = 0; });
    add("no data chunk", [](WaveSpec& s) { s.withData = false; });
    // The search for "data" has to step over LIST and then end at the end of the file.
    add("no data after a chunk", [](WaveSpec& s) {
        s.withData = false;
        s.chunksBefore = {{"LIST", 26}};
    });
    // 1000 bytes are declared and 64 are there.
    add("data cut short", [](WaveSpec& s) { s.declaredData = 1000; });
    // The width alone does not decide: 32 bits open as floats, as in the test above, but not as
    // integers, and 16 bits the other way round.
    add("32-bit integers", [](WaveSpec& s) { s.bits = 32; });
    add("16-bit floats", [](WaveSpec& s) { s.tag = 3; });
    add("64-bit floats", [](WaveSpec& s) {
        s.tag = 3;
        s.bits = 64;
    });
    add("ADPCM", [](WaveSpec& s) { s.tag = 2; });
    add("not WAVE", [](WaveSpec& s) { s.waveTag = "AVI "; });
    // Twelve bytes end before the bits field, so the sample width lies outside the declared chunk.
    add("format chunk cut short", [](WaveSpec& s) { s.formatSize = 12; });
    int i = 0;
    for (const Case& c : cases) {
        const std::string path = dir.file("r" + std::to_string(i++) + ".wav");
        testsupport::writeBytes(path, makeWave(c.spec));
        WavFile wav;
        EXPECT_EQ(wav.openRead(path.c_str()), -1) << c.what;
        EXPECT_FALSE(wav.isOpen) << c.what;
        // A refused file is not left open, so there is nothing for close to do.
        EXPECT_EQ(wav.close(), -1) << c.what;
    }
    // Files that are no WAV at all, or not there.
    const std::string tiny = dir.file("tiny.wav");
    // Four bytes, too short for a RIFF header.
    testsupport::writeBytes(tiny, {'R', 'I', 'F', 'F'});
    WavFile wav;
    EXPECT_EQ(wav.openRead(tiny.c_str()), -1);
    EXPECT_EQ(wav.openRead(dir.file("missing.wav").c_str()), -1);
    // The object stays usable after a refusal.
    const std::string good = dir.file("good.wav");
    testsupport::writeBytes(good, makeWave(WaveSpec{}));
    EXPECT_EQ(wav.openRead(good.c_str()), 0);
    // Writing formats the reader would refuse is refused too.
    WavFile writer;
    // Three channels, one byte per sample and 7000 Hz, one refusal for each argument.
    EXPECT_EQ(writer.openWrite(dir.file("w.wav").c_str(), 44100, 3, 2, 0), -1);
    EXPECT_EQ(writer.openWrite(dir.file("w.wav").c_str(), 44100, 1, 1, 0), -1);
    EXPECT_EQ(writer.openWrite(dir.file("w.wav").c_str(), 7000, 1, 2, 0), -1);
    // openWrite does not create the folders of a path.
    EXPECT_EQ(writer.openWrite((dir.path() + "/no/such/folder.wav").c_str(), 44100, 1, 2, 0), -1);
}

}  // namespace
