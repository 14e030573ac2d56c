// The files of one bounced output: mono, stereo and split stereo, the
// declared length filled with silence, the peak, discarding, and a file
// that cannot be created.
#include "plugin/BounceOutBox.h"

#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <vector>

namespace {

using testsupport::TempDir;

std::string soxi(const std::string& option, const std::string& file)
{
    return testsupport::runCommand("soxi " + option + " " + testsupport::shellQuote(file)).output;
}

TEST(BounceOutBox, LayoutsLengthsAndPeaks)
{
    if (!testsupport::haveProgram("soxi"))
        GTEST_SKIP() << "sox is not installed";
    TempDir dir;
    const std::vector<float> left(100, 0.25f), right(100, -0.5f);
    struct Case
    {
        bool stereo, split;
        std::vector<std::pair<std::string, const char*>> files;   // name, channels
    };
    const Case cases[] = {
        {false, false, {{"x.wav", "1\n"}}},
        {false, true, {{"x.wav", "1\n"}}},
        {true, false, {{"x.wav", "2\n"}}},
        {true, true, {{"x.L.wav", "1\n"}, {"x.R.wav", "1\n"}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.stereo << c.split);
        TempDir target;
        BounceOutBox box;
        ASSERT_TRUE(box.open(target.file("x"), 16, 300, c.stereo, c.split, 44100));
        box.write(100, left.data(), right.data());
        EXPECT_EQ(box.framesWritten(), 100u);
        EXPECT_FLOAT_EQ(box.peak(), c.stereo ? 0.5f : 0.25f);
        box.close();
        EXPECT_FLOAT_EQ(box.peak(), c.stereo ? 0.5f : 0.25f);
        EXPECT_EQ(box.rightPath().empty(), !(c.stereo && c.split));
        for (const auto& [name, channels] : c.files) {
            EXPECT_EQ(soxi("-c", target.file(name)), channels) << name;
            // The declared 300 frames: 100 written, the rest silence.
            EXPECT_EQ(soxi("-s", target.file(name)), "300\n") << name;
        }
        box.discard();
        for (const auto& [name, channels] : c.files)
            EXPECT_FALSE(std::filesystem::exists(target.file(name))) << name;
    }
    // The right file of a split pair holds the right samples.
    TempDir target;
    BounceOutBox box;
    ASSERT_TRUE(box.open(target.file("y"), 32, 100, true, true, 48000));
    box.write(100, left.data(), right.data());
    box.close();
    const auto stat = testsupport::runCommand("sox " + testsupport::shellQuote(target.file("y.R.wav")) +
                                              " -n stat 2>&1");
    EXPECT_NE(stat.output.find("Minimum amplitude:    -0.500000"), std::string::npos) << stat.output;
}

TEST(BounceOutBox, AFileThatCannotBeCreatedFailsTheOpen)
{
    TempDir dir;
    BounceOutBox box;
    EXPECT_FALSE(box.open(dir.file("missing/x"), 24, 10, true, true, 44100));
    box.close();
    EXPECT_EQ(box.peak(), 0.0f);
    box.discard();   // nothing there: nothing happens
    EXPECT_FALSE(box.open(dir.file("x"), 12, 10, false, false, 44100));   // no such width
}

}  // namespace
