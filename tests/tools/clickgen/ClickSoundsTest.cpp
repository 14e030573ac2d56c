// The metronome's click sounds as the build makes them: marovia-clickgen's
// 22 files read back by scipy (format, levels, decay, brightness, and eleven
// different sounds), the same bytes on every run, and the copy the build
// put beside the standalone program, which is where it looks for them.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "tools/clickgen/ClickSynth.h"
#include "tests/support/TestSupport.h"

namespace {

struct Read
{
    std::string name;
    int rate = 0, channels = 0, bits = 0, frames = 0;
    double peak = 0, head = 0, tail = 0, centroid = 0;
};

std::vector<Read> readFolder(const std::string& folder, double& distinct)
{
    const testsupport::CommandResult result = testsupport::runCommand(
        std::string(testsupport::kPython) + " " +
        testsupport::shellQuote(std::string(MAROVIA_TEST_DATA_DIR) + "/read_clicks.py") + " " +
        testsupport::shellQuote(folder) + " 2>&1");
    EXPECT_EQ(result.exitCode, 0) << result.output;
    std::vector<Read> sounds;
    std::istringstream lines(result.output);
    for (std::string line; std::getline(lines, line);) {
        std::istringstream words(line);
        Read r;
        words >> r.name;
        if (r.name == "distinct") {
            words >> distinct;
            continue;
        }
        words >> r.rate >> r.channels >> r.bits >> r.frames >> r.peak >> r.head >> r.tail >> r.centroid;
        sounds.push_back(r);
    }
    return sounds;
}

TEST(ClickSounds, ElevenSoundsEachHardAndSoftAsScipyReadsThem)
{
    testsupport::TempDir folder;
    ASSERT_EQ(testsupport::runCommand(std::string(MAROVIA_CLICKGEN) + " " + testsupport::shellQuote(folder.path()))
                  .exitCode,
              0);
    double distinct = 1.0;
    const std::vector<Read> sounds = readFolder(folder.path(), distinct);
    ASSERT_EQ(sounds.size(), 22u);
    for (size_t i = 0; i < sounds.size(); ++i) {
        const Read& r = sounds[i];
        const bool hard = i % 2 == 0;
        SCOPED_TRACE(r.name);
        EXPECT_EQ(r.name, clicks::clickName(int(i / 2) + 1, hard));
        EXPECT_EQ(r.rate, clicks::kSampleRate);
        EXPECT_EQ(r.channels, 1);
        EXPECT_EQ(r.bits, 16);
        EXPECT_GE(r.frames, clicks::kSampleRate / 100) << "at least 10 ms";
        EXPECT_LE(r.frames, clicks::kSampleRate / 2) << "over before the next beat at 120 BPM";
        EXPECT_NEAR(r.peak, hard ? clicks::kHardPeak : clicks::kSoftPeak, 2.0 / 32768);
        // A click: loud at its start, gone at its end.
        EXPECT_GT(r.head, 0.05 * r.peak);
        EXPECT_LT(r.tail, 0.35 * r.head);
        if (!hard) {
            const Read& h = sounds[i - 1];
            EXPECT_LE(r.centroid, h.centroid * 1.02) << "the soft form is no brighter than the hard one";
        }
    }
    EXPECT_LT(distinct, 0.9) << "two sounds are nearly the same";
}

TEST(ClickSounds, TheProgramsFindTheSameFilesBesideThem)
{
    testsupport::TempDir folder;
    ASSERT_EQ(testsupport::runCommand(std::string(MAROVIA_CLICKGEN) + " " + testsupport::shellQuote(folder.path()))
                  .exitCode,
              0);
    for (int number = 1; number <= clicks::kSoundCount; ++number)
        for (const bool hard : {true, false}) {
            const std::string name = clicks::clickName(number, hard) + ".wav";
            EXPECT_EQ(testsupport::readBytes(folder.file(name)),
                      testsupport::readBytes(std::string(MAROVIA_BUILT_CLICKS) + "/" + name))
                << name;
        }
}

}  // namespace
