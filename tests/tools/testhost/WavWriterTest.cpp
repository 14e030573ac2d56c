// The test host's WAV files, read back by tools that did not write them.
#include "tools/testhost/WavWriter.h"

#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

using testsupport::kPython;
using testsupport::runCommand;
using testsupport::shellQuote;

// Channel c holds sin(0.01 * i * (c + 1)) / (c + 1), so each has its own pitch and level and a
// swapped or wrongly interleaved channel cannot compare equal. The Python script below rebuilds
// the same formula; change both together.
std::vector<std::vector<float>> channelsOf(size_t count, size_t frames)
{
    std::vector<std::vector<float>> channels(count, std::vector<float>(frames));
    for (size_t c = 0; c < count; ++c)
        for (size_t i = 0; i < frames; ++i)
            channels[c][i] = static_cast<float>(std::sin(0.01 * static_cast<double>(i) * static_cast<double>(c + 1))
                                                / static_cast<double>(c + 1));
    return channels;
}

TEST(WavWriter, FilesReadBackExactlyWithScipyAndSox)
{
    testsupport::TempDir dir;
    // One channel is a case of its own: scipy then returns a flat array, which the script's
    // reshape turns into a single column.
    for (size_t count : {1u, 2u, 5u}) {
        SCOPED_TRACE(count);
        const std::string path = dir.file("out" + std::to_string(count) + ".wav");
        const auto channels = channelsOf(count, 1000);
        std::string error;
        ASSERT_TRUE(testhost::writeWavFile(path, channels, 48000.0, error)) << error;

        // scipy reads the samples; print rate, shape and the largest difference.
        std::string script = "import numpy as np; from scipy.io import wavfile\n"
                             "rate, data = wavfile.read(" + shellQuote(path) + ")\n"
                             "data = data.reshape(len(data), -1)\n"
                             "i = np.arange(1000)\n"
                             "want = np.stack([(np.sin(0.01 * i * (c + 1)) / (c + 1)).astype(np.float32) for c in range(data.shape[1])], axis=1)\n"
                             "print(rate, data.dtype, data.shape[0], data.shape[1], np.max(np.abs(data - want)))\n";
        auto python = runCommand(std::string(kPython) + " -c " + shellQuote(script));
        ASSERT_EQ(python.exitCode, 0) << python.output;
        // The difference must print as exactly 0.0, so the samples have to survive as float32 with
        // no rescaling or rounding.
        EXPECT_EQ(python.output, "48000 float32 1000 " + std::to_string(count) + " 0.0\n");

        if (testsupport::haveProgram("soxi")) {
            std::string seen;
            // One soxi call per field, each answer ending in a newline, so the expected text
            // follows the order of this list. The length is in frames per channel: 1000 for five
            // channels too.
            for (const char* field : {"-c", "-r", "-s", "-e"})
                seen += runCommand(std::string("soxi ") + field + " " + shellQuote(path) + " 2>&1").output;
            EXPECT_EQ(seen, std::to_string(count) + "\n48000\n1000\nFloating Point PCM\n");
        }
    }
}

TEST(WavWriter, RefusesWhatItCannotWrite)
{
    testsupport::TempDir dir;
    std::string error;
    // In turn: no channels, channels of unequal length, a rate of zero, a missing folder.
    EXPECT_FALSE(testhost::writeWavFile(dir.file("none.wav"), {}, 48000.0, error));
    EXPECT_FALSE(testhost::writeWavFile(dir.file("ragged.wav"), {{0.0f, 1.0f}, {0.0f}}, 48000.0, error));
    EXPECT_FALSE(testhost::writeWavFile(dir.file("rate.wav"), {{0.0f}}, 0.0, error));
    EXPECT_FALSE(testhost::writeWavFile(dir.file("no/such/folder.wav"), {{0.0f}}, 48000.0, error));
    // Only the last call's message is checked; its samples and rate are valid, which leaves the
    // path as the reason for the refusal.
    EXPECT_NE(error.find("cannot create"), std::string::npos) << error;
}

}  // namespace
